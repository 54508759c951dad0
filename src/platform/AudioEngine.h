#pragma once
// The event-based audio engine the game fires sounds through. Headless it plays nothing
// and keeps the fired event paths, so tests can read what would have sounded; a window
// backend may add a player that turns paths into sound.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

class AudioEngine {
public:
    using Player = std::function<void(const std::string& eventPath)>;

    static void Fire(std::string_view eventPath);
    static void SetPlayer(Player player);
    static const std::vector<std::string>& Fired();
    static void ClearFired();
};

} // namespace tessmoor
