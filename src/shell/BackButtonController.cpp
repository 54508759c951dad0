#include "shell/BackButtonController.h"

#include "core/SceneNames.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "shell/MenuPanel.h"

namespace tessmoor {

void BackButtonController::Update(float /*deltaTime*/) {
    if (Engine::Get().input().GetKeyDown(Key::Back))
        Press();
}

void BackButtonController::Press() {
    const std::string& scene = Engine::Get().scenes().ActiveSceneName();
    if (scene != kMainScene && scene != kGameScene)
        return;
    if (MenuPanel* panel = MenuPanel::TopPanel()) {
        Log::Write("Back: " + panel->node().Name());
        panel->Back();
        return;
    }
    if (scene == kMainScene)
        Application::Quit();
}

} // namespace tessmoor
