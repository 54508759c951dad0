/*
 * Checks that an engine exists before asking it for a scene.
 */
#include "core/SceneNames.h"

#include "platform/Engine.h"

namespace tessmoor {

bool IsGameSceneActive() { return Engine::Exists() && Engine::Get().scenes().ActiveSceneName() == kGameScene; }

} // namespace tessmoor
