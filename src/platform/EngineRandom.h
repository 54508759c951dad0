#pragma once
// The engine's own random range: visual variation and some ability targets. It is not the
// game's seeded generator and is never counted or replayed. It can be seeded only by
// tests and the headless simulator, to make runs reproducible.
#include <cstdint>

namespace tessmoor {

class EngineRandom {
public:
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static void SeedForTesting(std::uint32_t seed);
};

} // namespace tessmoor
