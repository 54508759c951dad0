/*
 * Checks that a seed is the decimal digits of year, month, day and weekday index joined in that
 * order, and how the throwing and the optional variant report one outside int32_t.
 */
#include "core/WeeklySeed.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tessmoor {
namespace {

TEST(WeeklySeedTest, JoinsTheMondayAndTheDayIndex) {
    struct Case {
        int year, month, day, weekdayIndex;
        int32_t seed;
    };
    // No part is padded with zeros: 2026, 3, 2 and 5 give 2026325.
    for (const Case& c :
         {Case{2026, 3, 2, 5, 2026325}, Case{2026, 12, 28, 6, 202612286}, Case{2024, 1, 8, 3, 2024183},
          Case{2025, 1, 13, 1, 20251131}, Case{9999, 12, 31, 6, 999912316}}) {
        EXPECT_EQ(WeeklySeed(c.year, c.month, c.day, c.weekdayIndex), c.seed) << c.seed;
        EXPECT_EQ(TryWeeklySeed(c.year, c.month, c.day, c.weekdayIndex), c.seed) << c.seed;
    }
}

TEST(WeeklySeedTest, ReportsSeedsThatAreNoInt32) {
    // "99999" "12" "31" "6" is 9999912316.
    EXPECT_EQ(TryWeeklySeed(99999, 12, 31, 6), std::nullopt);
    EXPECT_THROW((void)WeeklySeed(99999, 12, 31, 6), std::out_of_range);
    EXPECT_EQ(TryWeeklySeed(2026, -3, 2, 5), std::nullopt);
    // Joined, this would read -2026325, which fits an int32_t, yet the negative year yields no
    // seed.
    EXPECT_EQ(TryWeeklySeed(-2026, 3, 2, 5), std::nullopt);
    // Still fits: 2147483647 exactly.
    EXPECT_EQ(TryWeeklySeed(21474, 836, 4, 7), 2147483647);
    // 2147483648 is one past the largest int32_t.
    EXPECT_EQ(TryWeeklySeed(21474, 836, 4, 8), std::nullopt);
}

} // namespace
} // namespace tessmoor
