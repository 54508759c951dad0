/*
 * Keeps a component's sequences alive while they run: Start lists each one before running it, and
 * stopping ends the whole group before any waiter resumes.
 */
#include "platform/Component.h"

#include <algorithm>

#include "platform/Engine.h"

namespace tessmoor {

Component::~Component() {
    // The derived part is gone: nothing may start or resume in it from here on.
    destroyed_ = true;
    StopAllSequences();
}

void Component::ResumeUpdates() {
    updatesPaused_ = false;
    // A component not yet started joins when the engine starts it; one still in the update list is
    // not added twice.
    if (started_ && Engine::Exists())
        Engine::Get().JoinUpdates(this);
}

SequenceRef Component::Start(Co sequence) {
    if (destroyed_ || sequence.Done())
        return {};
    auto root = std::make_shared<SequenceRoot>(this, std::move(sequence));
    // Listed before it runs, so that a stop during its first stretch reaches it too.
    sequences_.push_back(root);
    SequenceRef ref(root);
    root->Resume(root->TopFrame());
    return ref;
}

void Component::StopSequencesInto(std::vector<std::shared_ptr<SequenceRoot>>& stopped) {
    // Taking the list first keeps this loop valid if ending a sequence changes the member.
    auto sequences = std::move(sequences_);
    sequences_.clear();
    for (auto& root : sequences) {
        root->Stop();
        stopped.push_back(std::move(root));
    }
}

void Component::StopAllSequences() {
    std::vector<std::shared_ptr<SequenceRoot>> stopped;
    StopSequencesInto(stopped);
    for (auto& root : stopped)
        root->ReleaseWaiters();
}

std::size_t Component::RunningSequenceCount() const { return sequences_.size(); }

void Component::ForgetSequence(SequenceRoot* root) {
    auto it = std::find_if(sequences_.begin(), sequences_.end(),
                           [root](const std::shared_ptr<SequenceRoot>& r) { return r.get() == root; });
    // A root already taken by StopSequencesInto is not found.
    if (it != sequences_.end())
        sequences_.erase(it);
}

} // namespace tessmoor
