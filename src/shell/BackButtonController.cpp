/*
 * Turns one back key press into at most one action, so stacked panels take one press each. Update
 * polls the key and hands over to the static Press, which tries the topmost dialogs, then the
 * named panels under the scene root, then whatever MenuPanel is on top, and quits last. The order
 * of these checks is the closing order, so a new panel's place among them matters.
 */
#include "shell/BackButtonController.h"

#include "cloud/SignInMenuController.h"
#include "core/SceneNames.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "shell/CrossPromoUIController.h"
#include "shell/LanguageMenuController.h"
#include "shell/MenuPanel.h"
#include "shell/SettingsMenuController.h"
#include "chaos/CardsMenuController.h"
#include "ui/AlertDialogController.h"
#include "chaos/ChaosMenuController.h"

namespace tessmoor {

void BackButtonController::Update(float /*deltaTime*/) {
    if (Engine::Get().input().GetKeyDown(Key::Back))
        Press();
}

void BackButtonController::Press() {
    const std::string& scene = Engine::Get().scenes().ActiveSceneName();
    // In any other scene the press is dropped: nothing closes and the app does not quit.
    if (scene != kMainScene && scene != kGameScene)
        return;
    // The panels of the main scene that are not MenuPanels, in the order they close.
    Node& root = Engine::Get().scenes().SceneRoot();
    // An alert or the sign-in dialog lies over every other panel: it goes first.
    if (MenuPanel* top = MenuPanel::TopPanel();
        top && (top->node().Name() == AlertDialogController::kPanelName ||
                top->node().Name() == SignInMenuController::kPanelName)) {
        // The name is logged before Back runs, so the line does not depend on the node outliving
        // that call.
        Log::Write("Back: " + top->node().Name());
        top->Back();
        return;
    }
    if (scene == kMainScene) {
        // A node of this name under the root counts as an open panel. It must carry the
        // controller, since the pointer from GetComponent is used at once.
        if (Node* n = root.FindChild(SettingsMenuController::kPanelName)) {
            Log::Write("Back: SettingsMenu");
            n->GetComponent<SettingsMenuController>()->Close();
            return;
        }
        if (Node* n = root.FindChild(CrossPromoUIController::kPanelName)) {
            Log::Write("Back: CrossPromoUI");
            n->GetComponent<CrossPromoUIController>()->Close();
            return;
        }
        if (Node* n = root.FindChild(LanguageMenuController::kPanelName)) {
            Log::Write("Back: LanguageMenu");
            n->GetComponent<LanguageMenuController>()->Close();
            return;
        }
        if (Node* n = root.FindChild(ChaosMenuController::kPanelName)) {
            Log::Write("Back: ChaosMenu");
            n->GetComponent<ChaosMenuController>()->Close();
            return;
        }
        if (Node* n = root.FindChild(CardsMenuController::kPanelName)) {
            Log::Write("Back: CardsMenu");
            n->GetComponent<CardsMenuController>()->Close();
            return;
        }
    }
    if (MenuPanel* panel = MenuPanel::TopPanel()) {
        Log::Write("Back: " + panel->node().Name());
        panel->Back();
        return;
    }
    // Reached only when no panel was found to close; in the game scene the press then does
    // nothing.
    if (scene == kMainScene)
        Application::Quit();
}

} // namespace tessmoor
