/*
 * Checks the seeded random source: one seed repeats its draws, and ranges keep to their bounds.
 */
#include "platform/EngineRandom.h"

#include <gtest/gtest.h>
#include <vector>

namespace tessmoor {
namespace {

std::vector<int> Draws(std::uint32_t seed) {
    EngineRandom::SeedForTesting(seed);
    std::vector<int> draws;
    for (int i = 0; i < 20; ++i)
        draws.push_back(EngineRandom::Range(0, 1000));
    return draws;
}

TEST(EngineRandomTest, ASeedGivesTheSameDrawsEveryTime) {
    // Each call seeds anew, so neither order nor earlier draws matter.
    EXPECT_EQ(Draws(7), Draws(7));
    EXPECT_NE(Draws(7), Draws(8));
}

TEST(EngineRandomTest, RangesHoldTheirBounds) {
    EngineRandom::SeedForTesting(1);
    bool sawMin = false;
    bool sawLast = false;
    for (int i = 0; i < 2000; ++i) {
        // The int range leaves out its upper end, so 3 to 7 gives 3, 4, 5 or 6, while a float may
        // equal its maximum.
        const int n = EngineRandom::Range(3, 7);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 7);
        sawMin |= n == 3;
        sawLast |= n == 6;
        const float f = EngineRandom::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin && sawLast);
    // An empty or reversed range returns its first bound.
    EXPECT_EQ(EngineRandom::Range(5, 5), 5);
    EXPECT_EQ(EngineRandom::Range(5, 2), 5);
    EXPECT_EQ(EngineRandom::Range(2.5f, 2.5f), 2.5f);
}

} // namespace
} // namespace tessmoor
