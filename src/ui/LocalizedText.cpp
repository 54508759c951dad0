/*
 * Shows a text built from a term or a composer and rebuilds it when the localisation's revision
 * moves on. Setting one source clears the other and builds at once. Up-to-date components stop
 * updating and wait in a shared list, which a change of revision empties and wakes.
 */
#include "ui/LocalizedText.h"

#include "platform/Localization.h"
#include "platform/Node.h"

#include <vector>

namespace tessmoor {

LocalizedText& LocalizedText::Show(Node& node, std::string term) {
    LocalizedText* text = node.GetComponent<LocalizedText>();
    if (!text)
        text = &node.AddComponent<LocalizedText>();
    text->SetTerm(std::move(term));
    return *text;
}

LocalizedText& LocalizedText::Show(Node& node, Composer compose) {
    LocalizedText* text = node.GetComponent<LocalizedText>();
    if (!text)
        text = &node.AddComponent<LocalizedText>();
    text->SetComposer(std::move(compose));
    return *text;
}

void LocalizedText::SetTerm(std::string term) {
    term_ = std::move(term);
    compose_ = nullptr;
    Refresh();
}

void LocalizedText::SetComposer(Composer compose) {
    term_.clear();
    compose_ = std::move(compose);
    Refresh();
}

void LocalizedText::Refresh() {
    if (!compose_ && term_.empty())
        return;
    node().drawable.kind = DrawKind::Text;
    written_ = compose_ ? compose_() : Localization::Get(term_);
    node().drawable.text = written_;
    builtAt_ = Localization::Revision();
}

void LocalizedText::RefreshIfStale() {
    if (builtAt_ == Localization::Revision())
        return;
    // A text written over by someone else is theirs now.
    if (node().drawable.text != written_) {
        term_.clear();
        compose_ = nullptr;
        // Counting as up to date lets Update pause this component too.
        builtAt_ = Localization::Revision();
        return;
    }
    Refresh();
}

void LocalizedText::OnStart() {
    RefreshIfStale();
}

namespace {
std::vector<LocalizedText*>& Paused() {
    static std::vector<LocalizedText*> paused;
    return paused;
}
} // namespace

LocalizedText::~LocalizedText() {
    // Taken off the list so that ResumePaused does not call a destroyed component.
    if (UpdatesPaused())
        std::erase(Paused(), this);
}

void LocalizedText::ResumePaused() {
    // The list is moved out first, so a text that pauses again joins a fresh list and not the one
    // being walked.
    std::vector<LocalizedText*> paused = std::move(Paused());
    Paused().clear();
    for (LocalizedText* text : paused)
        text->ResumeUpdates();
}

void LocalizedText::Update(float /*deltaTime*/) {
    RefreshIfStale();
    // With neither term nor composer, Refresh returns early and the revision stays old; such a
    // component keeps updating.
    if (builtAt_ != Localization::Revision())
        return;
    // Registered once, at the first pause, on behalf of all components.
    static const bool listening = [] {
        Localization::AddRevisionListener(&LocalizedText::ResumePaused);
        return true;
    }();
    (void)listening;
    PauseUpdates();
    Paused().push_back(this);
}

} // namespace tessmoor
