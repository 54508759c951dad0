#pragma once
// A text node that shows a term in the current language and follows every language switch
// at once, without a scene reload: it remembers the localisation's revision its text was
// built at and builds the text again when that moves on. A node that is inactive meanwhile
// catches up on its first frame back.
//
// A plain term is looked up as it stands. A text made of terms and numbers (a card's ability
// with its count, a button with two lines) gives a composer instead, which is asked again at
// every switch. Whoever writes the node's text directly takes it out of this component's
// hands: set the term or composer again to give it back.
#include "platform/Component.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tessmoor {

class Node;

class LocalizedText : public Component {
public:
    using Composer = std::function<std::string()>;

    // Puts the component on `node` (or takes the one it has) and shows `term` there now.
    static LocalizedText& Show(Node& node, std::string term);
    static LocalizedText& Show(Node& node, Composer compose);

    void SetTerm(std::string term);
    void SetComposer(Composer compose);
    // The term shown; empty while a composer builds the text.
    const std::string& Term() const { return term_; }
    // Builds the text in the current language now.
    void Refresh();

    ~LocalizedText() override;
    void OnStart() override;
    void Update(float deltaTime) override;

private:
    void RefreshIfStale();
    // An up-to-date text pauses its updates until the next change of the revision.
    static void ResumePaused();
    std::string term_;
    Composer compose_;
    std::uint64_t builtAt_ = 0;
    // What this component wrote last: a different text means someone else wrote it.
    std::string written_;
};

} // namespace tessmoor
