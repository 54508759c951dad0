#include "shell/Scenes.h"

#include "core/Shuffle.h"
#include "platform/Node.h"
#include "platform/SceneManager.h"

namespace tessmoor {

void RegisterGameScenes(SceneManager& scenes) {
    // Seeded shuffles are counted only while the game scene is active.
    SeededDrawCounter::SetInGameScene(IsGameSceneActive);
    scenes.RegisterScene(kGameScene, [](Node& root) { root.CreateChild("GameAnchor"); });
}

} // namespace tessmoor
