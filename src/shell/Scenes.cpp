#include "shell/Scenes.h"

#include "platform/Node.h"
#include "platform/SceneManager.h"

namespace tessmoor {

void RegisterGameScenes(SceneManager& scenes) {
    scenes.RegisterScene(kGameScene, [](Node& root) { root.CreateChild("GameAnchor"); });
}

} // namespace tessmoor
