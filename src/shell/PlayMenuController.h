#pragma once
// The play-mode menu, opened by the main menu's "Modes" button: a normal game (or the
// saved-game dialog when a normal game can be continued), the weekly challenge, and the
// chaos mode.
#include "shell/MenuPanel.h"

namespace tessmoor {

class Node;

class PlayMenuController : public MenuPanel {
public:
    static constexpr int kSortingOrder = 201;

    Node* normalButtonText = nullptr;
    Node* weeklyButtonText = nullptr;
    Node* constructedButtonText = nullptr;
    Node* closeButton = nullptr;

    void Display();
    void NormalMode();
    void WeeklyMode();
    void ConstructedMode();
    void Close();
    void MoveToLayer(int layer);
    void Back() override { Close(); }

    // Makes the menu under `parent` and shows it.
    static PlayMenuController& Open(Node& parent);
};

} // namespace tessmoor
