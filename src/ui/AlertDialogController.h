#pragma once
// An alert of the game's own: a panel with a title, a message and one or two buttons, over
// whatever is shown (the menus, a settings panel, the board). The texts are given already in
// the current language. A button runs its action, if any, and closes the alert; the back key
// presses the last button (the neutral or only one).
#include "shell/MenuPanel.h"

#include <functional>
#include <string>
#include <vector>

namespace tessmoor {

class Node;

class AlertDialogController : public MenuPanel {
public:
    static constexpr const char* kPanelName = "AlertDialog";
    // Over every panel of the menus and the board, below the load overlay.
    static constexpr int kLayer = 900;

    struct AlertButton {
        std::string label;
        std::function<void()> action; // may be empty: the button only closes the alert
    };

    std::string title;
    std::string message;
    Node* titleText = nullptr;
    Node* messageText = nullptr;
    std::vector<Node*> buttons;

    // Builds the alert under the active scene's root and shows it.
    static AlertDialogController& Show(std::string title, std::string message, std::vector<AlertButton> buttons);

    // Presses button `index` (0 is the first given).
    void Press(std::size_t index);
    void Back() override;

private:
    std::vector<AlertButton> actions_;
    bool closing_ = false;
    bool enableBehind_ = true;
};

} // namespace tessmoor
