/*
 * Checks that a seeded shuffle is repeatable and takes one draw fewer than it has elements, and
 * that SeededDrawCounter counts those steps only when a counter is attached and the scene check
 * says yes. The counter and the check are static state shared by all tests, so each test that sets
 * them has to undo it. The shuffle without a seed uses an app-wide generator and leaves the
 * counter alone.
 */
#include "core/Shuffle.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <string>

namespace tessmoor {
namespace {

std::vector<int> OneToNine() {
    std::vector<int> items(9);
    std::iota(items.begin(), items.end(), 1);
    return items;
}

// A counter attached as the draft controller does, with a scene check the test can switch.
class ShuffleCountTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeededDrawCounter::Attach(&counter);
        SeededDrawCounter::SetInGameScene([this] { return inGameScene; });
    }
    // The static side holds the address of counter and a lambda with this, both of which die with
    // the fixture.
    void TearDown() override {
        SeededDrawCounter::Detach(&counter);
        SeededDrawCounter::SetInGameScene(nullptr);
    }

    int32_t counter = 0;
    bool inGameScene = true;
};

TEST(ShuffleTest, SameSeedGivesTheSameOrder) {
    SeededRandom first(7);
    SeededRandom second(7);
    std::vector<int> a = OneToNine();
    std::vector<int> b = OneToNine();
    ShuffleWithSeed(a, first);
    ShuffleWithSeed(b, second);
    // Computed independently.
    EXPECT_EQ(a, (std::vector<int>{9, 8, 6, 3, 2, 1, 5, 7, 4}));
    EXPECT_EQ(a, b);
    // Nine elements take eight draws: the next draw is the ninth of the seed.
    SeededRandom fresh(7);
    // Moves a second generator past the eight draws the shuffle should have used, so that both
    // must agree on the next one.
    for (int i = 0; i < 8; ++i) {
        (void)fresh.Next();
    }
    EXPECT_EQ(first.Next(), fresh.Next());
}

TEST(ShuffleTest, UnseededShuffleKeepsTheElements) {
    std::vector<std::string> items{"a", "b", "c", "d", "e"};
    Shuffle(items);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // Each call gives the same generator, so its state carries on from one shuffle to the next.
    EXPECT_EQ(&AppShuffleRandom(), &AppShuffleRandom());
}

TEST_F(ShuffleCountTest, EveryStepInTheGameSceneIsCounted) {
    SeededRandom random(3);
    std::vector<int> items = OneToNine();
    ShuffleWithSeed(items, random);
    EXPECT_EQ(counter, 8);
    // A vector of bool hands out proxies instead of references, so the swap has to cope with them.
    // Three elements add 2 to the 8 counted before.
    std::vector<bool> flags{true, false, true};
    ShuffleWithSeed(flags, random);
    EXPECT_EQ(counter, 10);
}

TEST_F(ShuffleCountTest, NothingIsCountedOutsideTheGameSceneOrWithoutACounter) {
    SeededRandom random(3);
    std::vector<int> items = OneToNine();
    inGameScene = false;
    ShuffleWithSeed(items, random);
    EXPECT_EQ(counter, 0);

    inGameScene = true;
    SeededDrawCounter::Detach(&counter);
    ShuffleWithSeed(items, random);
    EXPECT_EQ(counter, 0);

    SeededDrawCounter::Attach(&counter);
    // A missing scene check counts as being outside the game scene, even with a counter attached.
    SeededDrawCounter::SetInGameScene(nullptr);
    ShuffleWithSeed(items, random);
    EXPECT_EQ(counter, 0);
}

TEST_F(ShuffleCountTest, UnseededShuffleIsNotCounted) {
    std::vector<int> items = OneToNine();
    Shuffle(items);
    EXPECT_EQ(counter, 0);
}

TEST_F(ShuffleCountTest, ShortListsTakeNoDraws) {
    SeededRandom random(11);
    // An empty list must not turn "size less one" into a huge number of steps.
    std::vector<int> empty;
    std::vector<int> single{4};
    ShuffleWithSeed(empty, random);
    ShuffleWithSeed(single, random);
    EXPECT_EQ(single, std::vector<int>{4});
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(random.Next(), SeededRandom(11).Next());
}

TEST_F(ShuffleCountTest, ALateDetachLeavesTheNewerCounterAttached) {
    int32_t newer = 0;
    SeededDrawCounter::Attach(&newer);
    // Detaching takes effect only for the counter that is attached at the time, so an old owner
    // cannot switch off its successor.
    SeededDrawCounter::Detach(&counter);
    SeededRandom random(5);
    std::vector<int> items{1, 2, 3};
    ShuffleWithSeed(items, random);
    EXPECT_EQ(newer, 2);
    EXPECT_EQ(counter, 0);
    // TearDown detaches only the fixture's counter, so this local must be detached here or its
    // address would outlive it.
    SeededDrawCounter::Detach(&newer);
}

} // namespace
} // namespace tessmoor
