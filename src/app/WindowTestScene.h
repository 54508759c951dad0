#pragma once
// A scene of known shapes, colours and texts at known world points, for checking the
// window program from outside: its tests read pixels of a screenshot and click into the
// window. It also writes what it hears to the log: clicks (with the world point and the
// tag the ray cast hit), touches with their phases, the back key, pauses, and the frame
// count after two seconds. It runs at 30 frames a second.
#include <string_view>

namespace tessmoor {

class SceneManager;

inline constexpr std::string_view kWindowTestScene = "WindowTestScene";

void RegisterWindowTestScene(SceneManager& scenes);

} // namespace tessmoor
