/*
 * Builds the saved-game dialog and carries out the player's choice. Open creates the texts and
 * buttons, then calls Display, which fills in the wording, parks the panel and starts its entry.
 * Abandon and Back both end in Hide, while Continue starts the game and leaves the panel as it is.
 */
#include "shell/SaveLoadMenuController.h"

#include "platform/Log.h"
#include "platform/Node.h"
#include "shell/MainController.h"
#include "shell/MenuWidgets.h"
#include "shell/ScoreSet.h"
#include "ui/UIUtility.h"

namespace tessmoor {

SaveLoadMenuController& SaveLoadMenuController::Open(Node& parent) {
    Node& panel = menu::MakePanel(parent, "SaveLoadMenu", {1100, 860}, kSortingOrder);
    SaveLoadMenuController& dialog = panel.AddComponent<SaveLoadMenuController>();
    dialog.descText = &menu::MakeText(panel, "descText", {0, 250, 0}, 60, "", kSortingOrder + 4, {960, 260});
    menu::ButtonLook look;
    look.size = {700, 160};
    dialog.continueButtonText = &menu::ButtonLabel(menu::MakeButton(
        panel, "continueButton", {0, 0, 0}, "", [&dialog] { dialog.Continue(); }, kSortingOrder + 2, look));
    look.sprite = "menuButtonBlue";
    dialog.abandonButtonText = &menu::ButtonLabel(menu::MakeButton(
        panel, "abandonButton", {0, -190, 0}, "", [&dialog] { dialog.Abandon(); }, kSortingOrder + 2, look));
    // A copy of the look above, so changing its size, sprite and font leaves the two main buttons'
    // look alone.
    menu::ButtonLook back = look;
    back.size = {420, 130};
    back.sprite = "menuButtonGrey";
    back.fontSize = 48;
    menu::MakeButton(panel, "backButton", {0, -350, 0}, "button.back", [&dialog] { dialog.Back(); },
                     kSortingOrder + 2, back);
    menu::SetPanelLayer(panel, kSortingOrder);
    dialog.Display();
    return dialog;
}

// Needs the three text pointers that Open assigns, as it uses them unchecked.
void SaveLoadMenuController::Display() {
    Log::Write("Saved-game dialog");
    UIUtility::ToggleButtons(false, menu::kBehindTag);
    node().SetWorldPosition({0, UIUtility::kMenuParkedY, 0});
    // Comes after the world position, which also sets the depth; the other way round, a parent
    // away from z = 0 would leave the panel at a different local depth.
    node().localPosition.z = 0;
    menu::SetTerm(*descText, "savegamemenu.header");
    menu::SetTerm(*abandonButtonText, "button.abandon");
    menu::SetTerm(*continueButtonText, "button.continue");
    Start(UIUtility::CoToggleDisplay(node(), true, true));
}

void SaveLoadMenuController::Continue() {
    Log::Write("Saved game: continue");
    // The game scene continues a saved game of the stored mode only: the saved one is normal.
    MainController::StartNormalGame();
}

// The score set is updated before the panel starts to close, so the result does not depend on the
// closing movement finishing.
void SaveLoadMenuController::Abandon() {
    Log::Write("Saved game: abandon");
    ScoreSet::AbandonSavedGame();
    Hide();
}

void SaveLoadMenuController::Back() {
    Hide();
}

void SaveLoadMenuController::Hide() {
    MarkClosing();
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

} // namespace tessmoor
