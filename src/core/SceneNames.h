#pragma once
// The names of the app's scenes, and the test the game's rules make on the active one.
namespace tessmoor {

inline constexpr const char* kSplashScene = "SplashScene";
inline constexpr const char* kMainScene = "MainScene";
inline constexpr const char* kGameScene = "GameScene";

// True while the game scene is the active scene of the running engine.
bool IsGameSceneActive();

} // namespace tessmoor
