#pragma once

// The game's reproducible random source: Knuth's subtractive generator (a lagged table of 55
// values, constant 161803398). The same seed gives the same draws on every device, which is what
// makes a weekly day the same game for every player and lets a restored game advance a fresh
// generator by its saved number of draws.
//
// Every draw of Next(), Next(n) and Next(a, b) with b - a <= 2147483647 consumes exactly one raw
// draw; a wider Next(a, b) consumes two.

#include <array>
#include <cstdint>

namespace tessmoor {

class SeededRandom {
public:
    // Seeded with the tick count, so each run differs.
    SeededRandom();
    explicit SeededRandom(int32_t seed);

    // A raw draw, 0 <= r < 2147483647.
    int32_t Next();
    // 0 <= r < maxValue, or 0 when maxValue is 0. Throws std::invalid_argument for a negative maxValue.
    int32_t Next(int32_t maxValue);
    // minValue <= r < maxValue, or minValue when both are equal. Throws std::invalid_argument when
    // minValue > maxValue.
    int32_t Next(int32_t minValue, int32_t maxValue);
    // A double in [0, 1).
    double Sample();

    // The seed it was made with, and the raw draws taken since: together they are where the
    // source stands, which a saved game keeps.
    int32_t Seed() const { return seed_; }
    int32_t RawDrawCount() const { return rawDraws_; }

private:
    int32_t RawDraw();
    double SampleForLargeRange();

    // Index 0 is unused, as in the algorithm's description.
    std::array<int32_t, 56> table{};
    int32_t inext = 0;
    int32_t inextp = 21;
    int32_t seed_ = 0;
    int32_t rawDraws_ = 0;
};

} // namespace tessmoor
