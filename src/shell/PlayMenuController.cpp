/*
 * Builds the panel of play modes and passes the choice on to the menu or controller that handles
 * it. Open makes the pieces with empty mode labels and ends in Display, which names them, lifts
 * the panel and starts the transition. A choice that opens something else closes this menu
 * afterwards, while a new normal game switches the scene and leaves it standing.
 */
#include "shell/PlayMenuController.h"

#include "chaos/ChaosMenuController.h"
#include "persist/PersistentDataManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "shell/MainController.h"
#include "shell/MenuWidgets.h"
#include "shell/SaveLoadMenuController.h"
#include "state/GameState.h"
#include "ui/UIUtility.h"
#include "weekly/WeeklyChallengeController.h"

namespace tessmoor {
namespace {
bool HasSavedNormalGame() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || data->generalSaveData.gameState.value_or("").empty())
        return false;
    // An unreadable game counts as none and is left as it is, whereas the main menu's play button
    // clears it.
    const Result<GameState> saved = ReadGameState(*data->generalSaveData.gameState);
    return saved && saved.value().gameMode == GameMode::normal;
}
} // namespace

PlayMenuController& PlayMenuController::Open(Node& parent) {
    Node& panel = menu::MakePanel(parent, "PlayMenu", {1100, 1000}, kSortingOrder);
    PlayMenuController& play = panel.AddComponent<PlayMenuController>();
    menu::MakeTermText(panel, "header", {0, 370, 0}, 70, "menu.modes.header", kSortingOrder + 4).color =
        menu::kTextGold;
    menu::ButtonLook look;
    look.size = {760, 160};
    // Returns the label, not the button; the label has no text until Display gives it a term.
    auto button = [&](const char* name, float y, const char* sprite, std::function<void()> onClick) -> Node& {
        menu::ButtonLook l = look;
        l.sprite = sprite;
        return menu::ButtonLabel(
            menu::MakeButton(panel, name, {0, y, 0}, "", std::move(onClick), kSortingOrder + 2, l));
    };
    play.normalButtonText = &button("normalButton", 180, "menuButton", [&play] { play.NormalMode(); });
    play.weeklyButtonText = &button("weeklyButton", 0, "menuButtonBlue", [&play] { play.WeeklyMode(); });
    play.constructedButtonText =
        &button("constructedButton", -180, "menuButtonBlue", [&play] { play.ConstructedMode(); });
    menu::ButtonLook close = look;
    close.size = {420, 130};
    close.sprite = "menuButtonGrey";
    close.fontSize = 48;
    play.closeButton = &menu::MakeButton(panel, "closeButton", {0, -370, 0}, "button.back", [&play] { play.Close(); },
                                         kSortingOrder + 2, close);
    play.Display();
    return play;
}

void PlayMenuController::Display() {
    Log::Write("Play-mode menu");
    node().SetName("PlayMenu");
    menu::SetTerm(*normalButtonText, "button.normal");
    menu::SetTerm(*weeklyButtonText, "challenge.headline");
    menu::SetTerm(*constructedButtonText, "button.constructed");
    node().SetWorldPosition({0, UIUtility::kMenuParkedY, 0});
    node().localPosition.z = 0;
    // The 1 taken off here is added again in MoveToLayer, so the veil, made at kSortingOrder, ends
    // at kSortingOrder + 500.
    MoveToLayer(kSortingOrder - 1);
    Start(UIUtility::CoToggleDisplay(node(), true, true));
}

void PlayMenuController::MoveToLayer(int layer) {
    menu::SetPanelLayer(node(), layer + 1);
}

void PlayMenuController::NormalMode() {
    if (!HasSavedNormalGame()) {
        Log::Write("Play menu: normal game");
        MainController::StartNormalGame();
        return;
    }
    Node* parent = node().Parent();
    // The dialog hangs under this menu's parent, so it doesn't move away with the menu.
    SaveLoadMenuController::Open(*parent);
    Close();
}

void PlayMenuController::WeeklyMode() {
    Log::Write("Play menu: weekly challenge");
    // Searched for in the scene, since this menu is given no pointer to it; with none found the
    // menu just closes.
    if (auto* weekly = Engine::Get().scenes().SceneRoot().GetComponentInChildren<WeeklyChallengeController>())
        weekly->StartChallenge();
    Close();
}

void PlayMenuController::ConstructedMode() {
    // The chaos deck menu chooses the gods of the deck; its play button starts the chaos game.
    Log::Write("Play menu: chaos deck");
    // Built under the parent for the same reason as the saved-game dialog: a child of this menu
    // would leave the screen with it.
    ChaosMenuController::Build(*node().Parent()).Display();
    Close();
}

void PlayMenuController::Close() {
    // Leaves the list of open panels before the movement starts, so the back key passes over a
    // menu that is already going.
    MarkClosing();
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

} // namespace tessmoor
