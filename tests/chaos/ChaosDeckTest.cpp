#include "ChaosDeckFixture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace tessmoor {
namespace {

TEST(ChaosPlaces, NamesKingdomsAndLooksFollowTheKingdomNumbersNotTheGodNameOrder) {
    const struct {
        int place;
        GodName god;
        KingdomType kingdom;
        GodName look;
    } cases[] = {
        {0, GodName::Fire0, KingdomType::Fire, GodName::Fire0},
        {7, GodName::Water1, KingdomType::Water, GodName::Water1},
        // The places named Wood have kingdom index 2, Stone; those named Stone 4, Snow; Snow 5, Wood.
        {12, GodName::Wood0, KingdomType::Stone, GodName::Stone0},
        {20, GodName::Desert2, KingdomType::Desert, GodName::Desert2},
        {27, GodName::Stone3, KingdomType::Snow, GodName::Snow3},
        {35, GodName::Snow5, KingdomType::Wood, GodName::Wood5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChaosPlaceGodName(c.place), c.god) << c.place;
        EXPECT_EQ(ChaosPlaceKingdom(c.place), c.kingdom) << c.place;
        EXPECT_EQ(ChaosPlaceLook(c.place), c.look) << c.place;
    }
    // Numbers of the enum, worked out by hand: Stone0 is 24, Wood5 is 2 * 6 + 5.
    EXPECT_EQ(static_cast<int>(ChaosPlaceLook(12)), 24);
    EXPECT_EQ(static_cast<int>(ChaosPlaceLook(35)), 17);
}

TEST(ChaosDeck, AWholeDeckIsPlayedAsCopiesOfTheChosenCardsWithTheLooksOfTheirPlaces) {
    const CardList catalogue = ShippedCatalogue();
    const std::vector<ChaosDeckInfo> stored = WholeChaosDeck();
    EXPECT_TRUE(ReadChaosDeck(stored, catalogue).Playable());
    const Result<CardList> deck = BuildChaosDeck(stored, catalogue);
    ASSERT_TRUE(deck.ok()) << deck.error();
    ASSERT_EQ(deck.value().size(), 36u);
    for (int k = 0; k < 36; ++k) {
        const CardData& card = *deck.value()[static_cast<std::size_t>(k)];
        const CardRef original = FindCard(catalogue, WholeDeckCard(k));
        EXPECT_EQ(card.cardName, WholeDeckCard(k));
        EXPECT_EQ(card.godName, ChaosPlaceLook(k));
        // Everything else is the catalogue's record, and the record is a copy of it.
        CardData expected = *original;
        expected.godName = ChaosPlaceLook(k);
        EXPECT_EQ(card, expected);
        EXPECT_NE(&card, original.get());
        EXPECT_EQ(original->godName, GodName::Fire0);
    }
    // SnowCreature10 stands on Fire0 and keeps its own kingdom; WoodCreature7 on Snow5 looks Wood5.
    EXPECT_EQ(deck.value()[0]->kingdomType, KingdomType::Snow);
    EXPECT_EQ(deck.value()[0]->godName, GodName::Fire0);
    EXPECT_EQ(deck.value()[35]->cardName, CardName::WoodCreature7);
    EXPECT_EQ(deck.value()[35]->godName, GodName::Wood5);
}

struct BadDeck {
    const char* name;
    std::function<void(std::vector<ChaosDeckInfo>&)> damage;
    // The places that still show their card afterwards.
    int filled;
    // The place cleared (or -1), and a word of the fault line.
    int cleared;
    const char* fault;
};

class BadChaosDeckTest : public ::testing::TestWithParam<BadDeck> {};

TEST_P(BadChaosDeckTest, KeepsTheValidPlacesClearsTheRestAndIsNeverPlayed) {
    const CardList catalogue = ShippedCatalogue();
    std::vector<ChaosDeckInfo> stored = WholeChaosDeck();
    GetParam().damage(stored);
    const ChaosDeckReading reading = ReadChaosDeck(stored, catalogue);
    EXPECT_FALSE(reading.Playable());
    EXPECT_EQ(reading.FilledPlaces(), GetParam().filled);
    // A god that holds no card is no fault of the stored deck; anything else is named.
    EXPECT_EQ(reading.faults.empty(), std::string(GetParam().name) == "OneGodFree");
    if (!reading.faults.empty()) {
        EXPECT_NE(reading.faults.front().find(GetParam().fault), std::string::npos) << reading.faults.front();
    }
    for (int k = 0; k < kChaosPlaceCount; ++k) {
        const auto& shown = reading.places[static_cast<std::size_t>(k)];
        if (k == GetParam().cleared || (GetParam().filled == 35 && k == 35 && GetParam().cleared < 0))
            EXPECT_FALSE(shown.has_value()) << k;
        else
            EXPECT_EQ(shown, WholeDeckCard(k)) << k;
    }
    const Result<CardList> deck = BuildChaosDeck(stored, catalogue);
    ASSERT_FALSE(deck.ok());
    EXPECT_NE(deck.error().find(GetParam().fault), std::string::npos) << deck.error();
    // What the screen stores again holds only the valid places.
    const std::vector<ChaosDeckInfo> again = ChaosDeckRecords(reading.places);
    ASSERT_EQ(again.size(), 36u);
    EXPECT_EQ(ReadChaosDeck(again, catalogue).faults.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, BadChaosDeckTest,
    ::testing::Values(
        BadDeck{"ThirtyFiveRecords", [](auto& d) { d.pop_back(); }, 35, -1, "35 records"},
        BadDeck{"ThirtySevenRecords", [](auto& d) { d.push_back({true, CardName::FireCreature1, GodName::Fire0, KingdomType::Fire}); },
                36, -1, "beyond the 36"},
        BadDeck{"UnknownCardNumber", [](auto& d) { d[4].cardName = static_cast<CardName>(99); }, 35, 4, "99"},
        BadDeck{"WaterCreature7", [](auto& d) { d[5].cardName = CardName::WaterCreature7; }, 35, 5, "WaterCreature7"},
        BadDeck{"WrongKingdom", [](auto& d) { d[12].godKingdomType = KingdomType::Wood; }, 35, 12, "kingdom Wood"},
        BadDeck{"WrongGod", [](auto& d) { d[3].godName = GodName::Water3; }, 35, 3, "Water3"},
        BadDeck{"SameCardOnTwoGods", [](auto& d) { d[30].cardName = d[2].cardName; }, 35, 30, "earlier god"},
        BadDeck{"OneGodFree", [](auto& d) { d[8].isInUse = false; }, 35, 8, "35 of 36"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChaosDeck, AnEmptyDeckIsNoFaultButNotPlayable) {
    const ChaosDeckReading reading = ReadChaosDeck({}, ShippedCatalogue());
    EXPECT_TRUE(reading.faults.empty());
    EXPECT_EQ(reading.FilledPlaces(), 0);
    EXPECT_FALSE(reading.Playable());
}

} // namespace
} // namespace tessmoor
