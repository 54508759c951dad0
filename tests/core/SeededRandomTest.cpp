/*
 * Pins the random generator to exact number sequences, then checks how ranges, samples and bad
 * arguments are handled. The exact values matter because one seed must replay the same draws; how
 * many draws a call takes matters as well, since it shifts everything after it. Several tests
 * therefore make one call and compare the next raw draw with the known list.
 */
#include "core/SeededRandom.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace tessmoor {
namespace {

constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();

// Expected draws for seeds other than 0 were computed independently.
struct RawDrawCase {
    int32_t seed;
    std::array<int32_t, 10> draws;
};

// Runs one known sequence per seed.
class SeededRandomRawDrawTest : public ::testing::TestWithParam<RawDrawCase> {};

TEST_P(SeededRandomRawDrawTest, GivesTheKnownSequence) {
    SeededRandom random(GetParam().seed);
    for (const int32_t expected : GetParam().draws) {
        EXPECT_EQ(random.Next(), expected);
    }
}

constexpr std::array<int32_t, 10> seed42Draws{1434747710, 302596119,  269548474,  1122627734, 361709742,
                                              563913476,  1555655117, 1101493307, 372913049,  1634773126};
constexpr std::array<int32_t, 10> seedMaxDraws{1559595546, 1755192844, 1649316172, 1198642031, 442452829,
                                               1200195955, 1945678308, 949569752,  2099272109, 587775835};

// A seed and its negative give the same draws. int32Min has no positive partner in 32 bits and
// shares the sequence of int32Max. Seed 0 starts like int32Max but differs from the third draw on.
INSTANTIATE_TEST_SUITE_P(
    Seeds, SeededRandomRawDrawTest,
    ::testing::Values(RawDrawCase{0,
                                  {1559595546, 1755192844, 1649316166, 1198642031, 442452829, 1200195957,
                                   1945678308, 949569752, 2099272109, 587775847}},
                      RawDrawCase{42, seed42Draws}, RawDrawCase{-42, seed42Draws},
                      RawDrawCase{int32Max, seedMaxDraws}, RawDrawCase{int32Min, seedMaxDraws}));

TEST(SeededRandomTest, NextOfNScalesOneDraw) {
    SeededRandom random(42);
    // The draw is scaled by its share of 2147483647 and cut down: 1434747710 is about 0.668 of it,
    // so 100 gives 66.
    for (const int32_t expected : {66, 14, 12, 52, 16, 26, 72, 51}) {
        EXPECT_EQ(random.Next(100), expected);
    }
    // Next(0) is 0 and still takes its draw.
    SeededRandom zero(42);
    EXPECT_EQ(zero.Next(0), 0);
    EXPECT_EQ(zero.Next(), seed42Draws[1]);
}

TEST(SeededRandomTest, NextOfNarrowRangeScalesOneDraw) {
    SeededRandom random(42);
    // The scaled value is cut before the lower bound is added: the second draw gives 14.09, cut to
    // 14, and 14 - 50 = -36. Adding first would give -35.
    for (const int32_t expected : {16, -36, -38, 2, -34, -24, 22, 1}) {
        EXPECT_EQ(random.Next(-50, 50), expected);
    }
    SeededRandom dice(42);
    for (const int32_t expected : {5, 1, 1, 4, 2, 2}) {
        EXPECT_EQ(dice.Next(1, 7), expected);
    }
    SeededRandom empty(42);
    // Equal bounds are allowed and return that bound, still at the cost of one draw.
    EXPECT_EQ(empty.Next(5, 5), 5);
    EXPECT_EQ(empty.Next(), seed42Draws[1]);
}

TEST(SeededRandomTest, NextOfWideRangeUsesTwoDrawsEach) {
    SeededRandom random(42);
    // The range is wider than an int32 can hold. The first draw of a pair gives the size and the
    // second the sign: 269548474 followed by the even 1122627734 gives -269548476.
    for (const int32_t expected : {1434747709, -269548476, -361709744, 1555655116, -372913051, -503774880}) {
        EXPECT_EQ(random.Next(int32Min, int32Max), expected);
    }
    SeededRandom once(42);
    (void)once.Next(int32Min, int32Max);
    EXPECT_EQ(once.Next(), seed42Draws[2]);
}

TEST(SeededRandomTest, RejectsInvalidArguments) {
    SeededRandom random(1);
    EXPECT_THROW((void)random.Next(-1), std::invalid_argument);
    EXPECT_THROW((void)random.Next(3, 2), std::invalid_argument);
    // The difference of these bounds does not fit in an int32, yet the reversed order must still
    // be noticed.
    EXPECT_THROW((void)random.Next(int32Max, int32Min), std::invalid_argument);
}

TEST(SeededRandomTest, SampleIsADrawOverTheModulus) {
    SeededRandom random(0);
    EXPECT_DOUBLE_EQ(random.Sample(), 1559595546.0 / 2147483647.0);
    for (const int32_t seed : {0, 42, int32Min, int32Max}) {
        SeededRandom many(seed);
        for (int i = 0; i < 20000; ++i) {
            const double sample = many.Sample();
            ASSERT_GE(sample, 0.0) << seed;
            // Raw draws stay below 2147483647, which keeps the quotient under 1.
            ASSERT_LT(sample, 1.0) << seed;
        }
    }
}

TEST(SeededRandomTest, DrawsStayInRangeForManySeeds) {
    for (int32_t seed = -500; seed <= 500; seed += 7) {
        SeededRandom random(seed);
        // Shows that equal seeds stay in step. The bounded call takes one draw, so the twin throws
        // one away at the end of each round.
        SeededRandom twin(seed);
        for (int i = 0; i < 200; ++i) {
            const int32_t draw = random.Next();
            ASSERT_GE(draw, 0) << seed;
            ASSERT_LT(draw, int32Max) << seed;
            ASSERT_EQ(twin.Next(), draw) << seed;
            const int32_t bounded = random.Next(-3, 4);
            ASSERT_GE(bounded, -3);
            ASSERT_LT(bounded, 4);
            (void)twin.Next();
        }
    }
}

} // namespace
} // namespace tessmoor
