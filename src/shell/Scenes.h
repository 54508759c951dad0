#pragma once
// The app's scenes, registered with the engine by name: both entry points (window and
// headless) call this, so they run the same scenes.
#include "core/SceneNames.h"

namespace tessmoor {

class SceneManager;

void RegisterGameScenes(SceneManager& scenes);

} // namespace tessmoor
