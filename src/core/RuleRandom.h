#pragma once
// The unseeded rule choices of a game: the targets and values that abilities pick at random and
// the order of the swap. Without a day ticket they come from the engine's random range and the
// app-wide shuffle, as in every normal and chaos game. A weekly game played on a day ticket
// draws them from one seeded source instead, made with the ticket's seed: the web service can
// then play the submitted game again from its moves and reach the same score. The source's
// seed and the raw draws it has taken are saved with the game, so that a restored game draws
// on from where the saved one stood. Looks never draw from here.
#include "core/SeededRandom.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessmoor {

// Where the ticket's source stands: its seed and the raw draws taken since it was made.
struct RuleRandomPosition {
    int32_t seed = 0;
    int32_t draws = 0;
};

class RuleRandom {
public:
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Shuffles in place from the back, one draw a step, as Shuffle does.
    template <typename T> static void ShuffleList(std::vector<T>& items);

    // From now on the rule choices draw from a source made with seed, advanced by draws raw
    // draws (a restored game's position).
    static void UseTicketSeed(int32_t seed, int32_t draws = 0);
    // Back to the engine's random range and the app-wide shuffle.
    static void UseUnseeded();
    // The ticket's source, while one is in use.
    static std::optional<RuleRandomPosition> Position();

private:
    static SeededRandom* TicketSource();
    static SeededRandom& ShuffleSource();
};

template <typename T> void RuleRandom::ShuffleList(std::vector<T>& items) {
    SeededRandom& random = ShuffleSource();
    for (auto n = static_cast<int32_t>(items.size()); n > 1;) {
        const int32_t k = random.Next(n);
        n -= 1;
        using std::swap;
        swap(items[static_cast<std::size_t>(k)], items[static_cast<std::size_t>(n)]);
    }
}

} // namespace tessmoor
