#pragma once
// The engine's own random range, for ability targets and other rule choices. It is not the
// game's seeded generator and is never counted or replayed. It can be seeded only by
// tests and the headless simulator, to make runs reproducible.
//
// Looks (shakes, trails, drift, tilts) draw from a source of their own, LookRange, so that
// how long an animation has run never changes what a rule draws next: a restored game
// then plays on exactly as the game that was saved.
#include <cstdint>

namespace tessmoor {

class EngineRandom {
public:
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // The same for looks only.
    static int LookRange(int minInclusive, int maxExclusive);
    static float LookRange(float minInclusive, float maxInclusive);
    // Seeds both sources.
    static void SeedForTesting(std::uint32_t seed);
};

} // namespace tessmoor
