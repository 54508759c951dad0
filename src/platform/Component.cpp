#include "platform/Component.h"

#include <algorithm>

namespace tessmoor {

Component::~Component() { StopAllSequences(); }

SequenceRef Component::Start(Co sequence) {
    if (sequence.Done())
        return {};
    auto root = std::make_shared<SequenceRoot>(this, std::move(sequence));
    sequences_.push_back(root);
    SequenceRef ref(root);
    root->Resume(root->TopFrame());
    return ref;
}

void Component::StopAllSequences() {
    auto sequences = std::move(sequences_);
    sequences_.clear();
    for (auto& root : sequences)
        root->Cancel();
}

std::size_t Component::RunningSequenceCount() const { return sequences_.size(); }

void Component::ForgetSequence(SequenceRoot* root) {
    auto it = std::find_if(sequences_.begin(), sequences_.end(),
                           [root](const std::shared_ptr<SequenceRoot>& r) { return r.get() == root; });
    if (it != sequences_.end())
        sequences_.erase(it);
}

} // namespace tessmoor
