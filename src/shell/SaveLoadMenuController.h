#pragma once
// The saved-game dialog: continue the saved normal game, or abandon it (it counts as a game
// of score 0 in the set), or go back.
#include "shell/MenuPanel.h"

namespace tessmoor {

class Node;

class SaveLoadMenuController : public MenuPanel {
public:
    static constexpr int kSortingOrder = 220;

    Node* descText = nullptr;
    Node* abandonButtonText = nullptr;
    Node* continueButtonText = nullptr;

    void Display();
    void Continue();
    void Abandon();
    void Back() override;

    static SaveLoadMenuController& Open(Node& parent);

private:
    void Hide();
};

} // namespace tessmoor
