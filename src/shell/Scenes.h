#pragma once
// The app's scenes, registered with the engine by name: both entry points (window and
// headless) call this, so they run the same scenes.
namespace tessmoor {

class SceneManager;

inline constexpr const char* kSplashScene = "SplashScene";
inline constexpr const char* kMainScene = "MainScene";
inline constexpr const char* kGameScene = "GameScene";

void RegisterGameScenes(SceneManager& scenes);

} // namespace tessmoor
