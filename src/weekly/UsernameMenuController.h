#pragma once
// The user-name dialog: gets a player a name for the weekly boards and, before the first
// weekly game, a player id from the web service. The name is typed through the platform's
// text input; it is capped at the service's limit, and the dialog says so.
#include "shell/MenuPanel.h"

#include <string>
#include <string_view>

namespace tessmoor {

class InternetUtility;
class Node;
class TextInputField;

enum class UserNameMenuType { setup = 0, change = 1 };

// The name Confirm stores for the entered text: empty stays empty (the default name is made
// from the id later), the unchanged current name stays as it is, anything else keeps only
// its letters a-z, A-Z and digits 0-9.
std::string UserNameFromInput(std::string_view entered, std::string_view currentName);

class UsernameMenuController : public MenuPanel {
public:
    // The dialog's sorting order 151, over the board and the HUD.
    static constexpr int kLayer = 151 + 500;

    Node* canvas = nullptr;
    Node* okButtonText = nullptr;
    Node* descText = nullptr;
    // Says how long a name may be and which characters are kept.
    Node* limitText = nullptr;
    TextInputField* textInput = nullptr;
    InternetUtility* internetUtility = nullptr;
    bool isDone = false;
    UserNameMenuType userNameMenuType = UserNameMenuType::setup;

    // The dialog under `parent`, not yet shown.
    static UsernameMenuController& Build(Node& parent, InternetUtility& utility);

    void Display(UserNameMenuType uNMT);
    // The ok button and Return in the field.
    void Confirm();
    void Close();
    // The back key closes the dialog.
    void Back() override { Close(); }
    // Sorting order layer + 1.
    void MoveToLayer(int layer);

    Co CoConfirm();

private:
    bool confirming_ = false;
};

} // namespace tessmoor
