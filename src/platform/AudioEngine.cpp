#include "platform/AudioEngine.h"

namespace tessmoor {
namespace {
struct AudioState {
    AudioEngine::Player player;
    std::vector<std::string> fired;
};
AudioState& State() {
    static AudioState state;
    return state;
}
} // namespace

void AudioEngine::Fire(std::string_view eventPath) {
    AudioState& s = State();
    s.fired.emplace_back(eventPath);
    // Keeps the record bounded in long headless runs.
    if (s.fired.size() > 100000)
        s.fired.erase(s.fired.begin(), s.fired.begin() + 50000);
    if (s.player)
        s.player(s.fired.back());
}

void AudioEngine::SetPlayer(Player player) { State().player = std::move(player); }
const std::vector<std::string>& AudioEngine::Fired() { return State().fired; }
void AudioEngine::ClearFired() { State().fired.clear(); }

} // namespace tessmoor
