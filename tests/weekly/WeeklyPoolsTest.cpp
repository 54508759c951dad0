/*
 * Checks how the date of a Monday becomes a seed, how the seed becomes six card pools of six packs
 * each, and how the manager component takes those pools over. The seed tests need no assets. The
 * pool tests share one parsed catalogue and compare card names against lists built straight from
 * it. The manager tests run a real engine: the card data must be loaded first, then the generating
 * sequence runs frame by frame, and its pools are compared with those of a direct call.
 */
#include "weekly/WeeklyPools.h"

#include "core/CardCatalogue.h"
#include "core/CardListNames.h"
#include "core/GameDataManager.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "weekly/WeeklyChallengeManager.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <vector>

namespace tessmoor {
namespace {

// An empty seed means that the date has none.
struct PoolSeedCase {
    int year, month, day;
    std::optional<int32_t> seed;
};

class PoolSeedTest : public ::testing::TestWithParam<PoolSeedCase> {};

// The parts are written one after the other as decimal digits, so 2024, 1, 8 gives 202418 and not
// 20240108.
TEST_P(PoolSeedTest, JoinsTheDecimalPartsWithoutLeadingZeros) {
    const PoolSeedCase& c = GetParam();
    EXPECT_EQ(TryPoolSeed(c.year, c.month, c.day), c.seed);
}

// 214749, 12, 31 would join to 2147491231, which is above 2147483647, the largest int32_t. A
// negative part has no digits to join, so it gives no seed either.
INSTANTIATE_TEST_SUITE_P(Mondays, PoolSeedTest,
                         ::testing::Values(PoolSeedCase{2024, 1, 8, 202418}, PoolSeedCase{2025, 1, 6, 202516},
                                           PoolSeedCase{2025, 1, 13, 2025113},
                                           PoolSeedCase{2026, 12, 28, 20261228},
                                           // A zero part is written as one digit.
                                           PoolSeedCase{2024, 0, 10, 2024010},
                                           PoolSeedCase{214749, 12, 31, std::nullopt},
                                           PoolSeedCase{2024, -1, 8, std::nullopt}));

// PoolSeed is the throwing counterpart of TryPoolSeed, for callers that have no use for an empty
// result.
TEST(PoolSeedTest, ThrowsWhereThereIsNoSeed) {
    EXPECT_EQ(PoolSeed(2024, 1, 8), 202418);
    EXPECT_THROW(PoolSeed(214749, 12, 31), std::out_of_range);
}

// The shipped catalogue, read once.
class WeeklyPoolsTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. A failed ASSERT leaves this function early,
    // and the catalogue then stays null.
    static void SetUpTestSuite() {
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        const auto text = Assets::ReadText(GameDataManager::kAssetPath);
        ASSERT_TRUE(text.ok()) << text.error();
        auto cards = ParseCardCatalogue(text.value(), GameDataManager::kAssetPath);
        ASSERT_TRUE(cards.ok()) << cards.error();
        catalogue = std::make_unique<CardList>(std::move(cards).value());
    }
    static void TearDownTestSuite() { catalogue.reset(); }

    // The packs of a pool in the order they appear, each pack once.
    static std::vector<int32_t> PacksOf(const CardList& pool) {
        std::vector<int32_t> packs;
        for (const CardRef& card : pool) {
            if (packs.empty() || packs.back() != card->cardPack) {
                packs.push_back(card->cardPack);
            }
        }
        return packs;
    }

    // Every card of those packs but WaterCreature7, pack by pack, in catalogue order.
    static std::vector<CardName> CardsOfPacks(const std::vector<int32_t>& packs) {
        std::vector<CardName> names;
        for (const int32_t pack : packs) {
            for (const CardRef& card : *catalogue) {
                if (card->cardPack == pack && card->cardName != CardName::WaterCreature7) {
                    names.push_back(card->cardName);
                }
            }
        }
        return names;
    }

    static inline std::unique_ptr<CardList> catalogue;
};

TEST_F(WeeklyPoolsTest, EachDayPlaysTheSeededPacksOfTheWeek) {
    // Computed independently from the generator's description for the pool seed 202418.
    const std::vector<std::vector<int32_t>> expected{{1, 2, 3, 4, 5, 6},  {11, 12, 10, 7, 4, 3},
                                                     {4, 7, 9, 1, 6, 8},  {12, 8, 9, 6, 7, 4},
                                                     {10, 3, 9, 5, 7, 6}, {8, 12, 4, 6, 5, 11}};
    const std::vector<CardList> pools = GenerateWeeklyCardPools(*catalogue, 2024, 1, 8);
    ASSERT_EQ(pools.size(), 6u);
    for (size_t k = 0; k < pools.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(PacksOf(pools[k]), expected[k]);
        // The pack list alone would not notice a missing or extra card within a pack; the full
        // list of names does.
        EXPECT_EQ(NamesOf(pools[k]), CardsOfPacks(expected[k]));
    }
}

TEST_F(WeeklyPoolsTest, MondayIsPacksOneToSixAndWaterCreature7IsNeverInAPool) {
    // Only the first element names its type; the other two brace lists become the same tuple. The
    // three dates are Mondays with different seeds.
    for (const auto& [year, month, day] : {std::tuple{2025, 1, 6}, {2025, 1, 13}, {2026, 3, 2}}) {
        SCOPED_TRACE(testing::Message() << year << "-" << month << "-" << day);
        const std::vector<CardList> pools = GenerateWeeklyCardPools(*catalogue, year, month, day);
        ASSERT_EQ(pools.size(), 6u);
        // The first pool does not depend on the seed, so the same six packs are expected on each
        // date.
        EXPECT_EQ(NamesOf(pools[0]), CardsOfPacks({1, 2, 3, 4, 5, 6}));
        for (const CardList& pool : pools) {
            std::vector<int32_t> packs = PacksOf(pool);
            EXPECT_EQ(packs.size(), 6u);
            // Sorting brings equal packs side by side, which adjacent_find needs to see them.
            std::sort(packs.begin(), packs.end());
            EXPECT_EQ(std::adjacent_find(packs.begin(), packs.end()), packs.end()) << "a pack came twice";
            const std::vector<CardName> names = NamesOf(pool);
            EXPECT_EQ(std::count(names.begin(), names.end(), CardName::WaterCreature7), 0);
        }
    }
}

TEST_F(WeeklyPoolsTest, TheSameMondayGivesTheSamePoolsOfRecordsOfTheirOwn) {
    const std::vector<CardList> first = GenerateWeeklyCardPools(*catalogue, 2025, 1, 13);
    const std::vector<CardList> second = GenerateWeeklyCardPools(*catalogue, 2025, 1, 13);
    const std::vector<CardList> nextWeek = GenerateWeeklyCardPools(*catalogue, 2025, 1, 20);
    ASSERT_EQ(first.size(), second.size());
    bool nextWeekDiffers = false;
    for (size_t k = 0; k < first.size(); ++k) {
        ASSERT_EQ(first[k].size(), second[k].size());
        for (size_t i = 0; i < first[k].size(); ++i) {
            // Equal by value, while the next check compares the references themselves to show that
            // the record is not the catalogue's.
            EXPECT_EQ(*first[k][i], *second[k][i]);
            // Pools own their records: changing one changes nothing in the catalogue.
            EXPECT_NE(first[k][i], FindCard(*catalogue, first[k][i]->cardName));
        }
        // One differing day is enough, since the first pool is the same in both weeks.
        nextWeekDiffers = nextWeekDiffers || NamesOf(first[k]) != NamesOf(nextWeek[k]);
    }
    EXPECT_TRUE(nextWeekDiffers);
}

// The card data is loaded before the manager is created, so a test starts with a catalogue in
// place. The log is shared by the whole program, hence the clearing and switching on before a test
// and the clearing and switching off after it.
class WeeklyChallengeManagerTest : public ::testing::Test {
protected:
    WeeklyChallengeManagerTest() {
        Log::Clear();
        Log::SetEnabled(true);
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        data = &engine.scenes().SceneRoot().CreateChild("GameData").AddComponent<GameDataManager>();
        // ASSERT macros cannot be used in a constructor, so the result is not checked here; the
        // first test asserts dataIsLoaded itself.
        engine.RunUntil([&] { return data->dataIsLoaded; }, 100);
        weekly = &engine.scenes().SceneRoot().CreateChild("Weekly").AddComponent<WeeklyChallengeManager>();
    }
    ~WeeklyChallengeManagerTest() override {
        Log::Clear();
        Log::SetEnabled(false);
    }

    Engine engine;
    GameDataManager* data = nullptr;
    WeeklyChallengeManager* weekly = nullptr;
};

TEST_F(WeeklyChallengeManagerTest, GeneratesTheWeekOfTheMondayAndStartsItAtDayZero) {
    ASSERT_TRUE(data->dataIsLoaded);
    EXPECT_EQ(WeeklyChallengeManager::Instance(), weekly);
    // A value other than 0 is set first, so that the 0 expected below proves that generating
    // resets the day.
    weekly->weeklyChallengeData().weekdayIndex = 4;
    weekly->Start(weekly->CoGenerateWeeklyChallenge(AtMidnight({2024, 1, 8})));
    // Start only begins the sequence; the frames run here carry it to its end.
    EXPECT_TRUE(engine.RunUntil([&] { return weekly->RunningSequenceCount() == 0; }, 10));

    EXPECT_TRUE(weekly->isInit);
    EXPECT_TRUE(weekly->weeklyChallengeData().wasGenerated);
    EXPECT_EQ(weekly->WeekdayIndex(), 0);
    EXPECT_EQ(weekly->CurrentMonday(), (CalendarDate{2024, 1, 8}));
    EXPECT_TRUE(Log::Contains("Weekly Challenge for 2024-01-08"));
    const std::vector<CardList> expected = GenerateWeeklyCardPools(data->cardDatabase, 2024, 1, 8);
    ASSERT_EQ(weekly->CardPools().size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(NamesOf(weekly->CardPools()[k]), NamesOf(expected[k]));
    }
}

TEST_F(WeeklyChallengeManagerTest, WithoutACatalogueNothingChanges) {
    // The flag alone is cleared and the loaded cards stay, so it is the flag that decides whether
    // pools are made.
    data->dataIsLoaded = false;
    weekly->Start(weekly->CoGenerateWeeklyChallenge(AtMidnight({2024, 1, 8})));
    // Runs for a fixed time instead of waiting for the sequence to end, because the test makes no
    // claim about whether it ends.
    engine.RunFor(0.5);
    EXPECT_FALSE(weekly->isInit);
    EXPECT_TRUE(weekly->CardPools().empty());
}

} // namespace
} // namespace tessmoor
