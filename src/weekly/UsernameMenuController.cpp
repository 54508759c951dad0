/*
 * Builds the name dialog and carries an entry through to the stored identity. Display sets the
 * texts for the setup or change case and shows the dialog; Confirm and Close are the two ways out,
 * and isDone records that it is finished. In the setup case CoConfirm first gets a player id
 * through InternetUtility and only then stores the name in PlayerIdentity, because a default name
 * contains the id.
 */
#include "weekly/UsernameMenuController.h"

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "protocol/WeeklyLimits.h"
#include "ui/TextInputField.h"
#include "weekly/InternetUtility.h"
#include "weekly/PlayerIdentity.h"
#include "ui/PanelFit.h"
#include "ui/UIUtility.h"
#include "weekly/WeeklyScreenLook.h"

namespace tessmoor {

namespace look = weeklylook;

namespace {

// Adding one delta to the whole subtree keeps the nodes in the same order relative to each other.
void SetLayerTree(Node& node, int delta) {
    node.sortingOrder += delta;
    for (const auto& child : node.Children())
        SetLayerTree(*child, delta);
}

constexpr Color kCappedInk{1, 0.45f, 0.35f, 1};

} // namespace

// "Ann-3 b" becomes "Ann3b", and "!!!" becomes empty, which CoConfirm then treats like an empty
// entry. Letters outside ASCII are dropped, since none of their UTF-8 bytes falls into the three
// ranges.
std::string UserNameFromInput(std::string_view entered, std::string_view currentName) {
    // Tested before the filter, so a current name holding other characters survives being entered
    // again.
    if (entered.empty() || entered == currentName)
        return std::string(entered);
    std::string name;
    for (const char c : entered) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            name += c;
    }
    return name;
}

UsernameMenuController& UsernameMenuController::Build(Node& parent, InternetUtility& utility) {
    Node& root = parent.CreateChild("UsernameMenu");
    root.localPosition = {0, look::kHiddenY};
    auto& menu = root.AddComponent<UsernameMenuController>();
    menu.internetUtility = &utility;
    look::BlockInputBehind(root, kLayer - 1);
    Node& canvas = look::Panel(root, "Canvas", {}, {1300, 900}, kLayer, "menuFrame");
    menu.canvas = &canvas;
    PanelFit::Attach(root, canvas);
    menu.descText = &look::Text(canvas, "DescText", {0, 300}, {1150, 200}, 52, kLayer + 1);
    menu.textInput = &TextInputField::Build(canvas, {1100, 130}, kLayer + 1);
    menu.textInput->node().localPosition = {0, 90};
    menu.textInput->maxLength = protocol::maxUserNameLength;
    menu.textInput->onSubmit = [&menu] { menu.Confirm(); };
    menu.textInput->onChanged = [&menu] {
        menu.limitText->color = menu.textInput->wasCapped ? kCappedInk : look::kInk;
    };
    // The onChanged callback above reads this member when it runs, so the label must exist before
    // the field reports its first change.
    menu.limitText = &look::Text(canvas, "LimitText", {0, -60}, {1150, 110}, 36, kLayer + 1);
    auto ok = look::MakeButton(canvas, "OkButton", {180, -290}, {460, 140}, kLayer + 1, look::kPanelButtonTag,
                               [&menu] { menu.Confirm(); });
    menu.okButtonText = ok.label;
    look::MakeButton(canvas, "CloseButton", {-330, -290}, {280, 140}, kLayer + 1, look::kPanelButtonTag,
                     [&menu] { menu.Close(); }, 56, look::kPlainButton)
        .label->drawable.text = "\xE2\x9C\x95"; // ✕
    return menu;
}

void UsernameMenuController::Display(UserNameMenuType uNMT) {
    userNameMenuType = uNMT;
    node().SetName("UsernameMenu");
    descText->drawable.text =
        Localization::Get(uNMT == UserNameMenuType::change ? "username.change" : "username.setup");
    okButtonText->drawable.text = Localization::Get("button.ok");
    limitText->drawable.text = Localization::Get("username.limit");
    textInput->placeholder = look::PlainText(PlayerIdentity::Current().userName());
    textInput->Focus();
    Start(UIUtility::CoToggleDisplay(node(), true, true));
}

void UsernameMenuController::Confirm() {
    if (confirming_ || isDone)
        return;
    // Stays set for the dialog's life, so a second press during the id request starts no second
    // request.
    confirming_ = true;
    Start(CoConfirm());
}

Co UsernameMenuController::CoConfirm() {
    PlayerIdentity& player = PlayerIdentity::Current();
    const std::string entered = textInput->text;
    if (entered.empty())
        Log::Write("empty");
    const std::string name = UserNameFromInput(entered, player.userName());
    Log::Write("Username: " + entered);
    bool apply = true;
    if (userNameMenuType == UserNameMenuType::setup) {
        internetUtility->RequestUserID();
        co_await WaitUntil([utility = internetUtility] { return !utility->requestingUserID; });
        apply = internetUtility->requestingUserIDhasSucceeded;
    }
    // If the id request failed, the identity keeps its old values, but the dialog closes all the
    // same. The default name is put together here because userID() is filled only once the request
    // is over.
    if (apply) {
        player.SetUserName(name.empty() ? std::string(protocol::defaultUserNamePrefix) + player.userID() : name);
        player.Save();
    }
    isDone = true;
    textInput->Blur();
    MarkClosing();
    co_await UIUtility::CoToggleDisplay(node(), false, true);
}

void UsernameMenuController::Close() {
    if (isDone)
        return;
    // Set before the closing starts, so that a later Confirm or Close returns at once. The typed
    // text is discarded.
    isDone = true;
    textInput->Blur();
    MarkClosing();
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

// With the canvas at 651, MoveToLayer(700) gives a delta of 50: the canvas goes to 701 and a text
// at 652 to 702.
void UsernameMenuController::MoveToLayer(int layer) {
    SetLayerTree(*canvas, layer + 1 - canvas->sortingOrder);
}

} // namespace tessmoor
