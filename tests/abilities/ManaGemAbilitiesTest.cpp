#include "AbilitySceneFixture.h"

namespace tessmoor {
namespace {

using A = CardAblilty;
using K = KingdomType;

// An ability played on a tile with `tileTypes` kingdom types (none of them the card's
// affinity, so the price is the count) with the gem row and pile given, and what the row,
// the pile and the placed god show once the turn is over.
struct ManaGemCase {
    const char* name;
    A ability;
    int tileTypes;
    std::vector<int32_t> row; // place 0 first; -1 is an empty place
    std::vector<int32_t> pile;
    std::vector<int32_t> rowAfter;
    size_t pileAfter;
    int32_t placedAfter; // the placed god starts at 1
};

std::ostream& operator<<(std::ostream& os, const ManaGemCase& c) { return os << c.name; }

class ManaGemAbilityTest : public AbilitySceneFixture, public ::testing::WithParamInterface<ManaGemCase> {};

TEST_P(ManaGemAbilityTest, ChangesTheGemsAndThePlacedGod) {
    const ManaGemCase& c = GetParam();
    SetGems(c.row, c.pile);
    const std::vector<K> types{K::Water, K::Stone, K::Snow};
    center->kingdomTypes.assign(types.begin(), types.begin() + c.tileTypes);

    HexTile* placed = PlayAbility(c.ability, center, 1);

    EXPECT_EQ(Row(), c.rowAfter);
    EXPECT_EQ(gems->manaGemPile.size(), c.pileAfter);
    EXPECT_EQ(placed->hextileValue, c.placedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManaGemAbilityTest,
    ::testing::Values(
        // 1, 3, 0, 2 become 0, 2, 0, 1; the two gems at 0 go and the pile refills the row.
        ManaGemCase{"LowerBy1", A::LowerManaGemsBy1Gain7, 0, {1, 3, 0, 2}, {4, 3}, {3, 4, 2, 1}, 0, 8},
        ManaGemCase{"LowerBy1NoGems", A::LowerManaGemsBy1Gain7, 0, {-1, -1, -1, -1}, {}, {-1, -1, -1, -1}, 0, 8},
        ManaGemCase{"LoseTheOnlyGem", A::Lose1ManaGemAllCreatureGain1, 0, {-1, -1, -1, 3}, {2}, {-1, -1, -1, 2}, 0, 2},
        ManaGemCase{"LoseNoGem", A::Lose1ManaGemAllCreatureGain1, 0, {-1, -1, -1, -1}, {}, {-1, -1, -1, -1}, 0, 1},
        ManaGemCase{"Add1", A::Add1ToAllManaGems, 0, {1, -1, 3, 4}, {2}, {2, -1, 4, 5}, 1, 1},
        ManaGemCase{"PileCount", A::Gain1ForEachManaGemInPile, 0, {1, 1, 1, 1}, {2, 2, 2}, {1, 1, 1, 1}, 3, 4},
        // The placement on a tile of one type is paid after the ability, from the same gem.
        ManaGemCase{"CurrentGemToGods", A::GodsGainValueOfCurrentManaGem, 1, {1, 1, 1, 3}, {}, {1, 1, 1, 2}, 0, 4},
        ManaGemCase{"NoCurrentGem", A::GodsGainValueOfCurrentManaGem, 0, {1, 1, 1, -1}, {}, {1, 1, 1, -1}, 0, 1},
        ManaGemCase{"RowValue", A::GainManaGemValue, 0, {1, 2, -1, 3}, {4}, {1, 2, -1, 3}, 1, 7},
        ManaGemCase{"RowValueNoGems", A::GainManaGemValue, 0, {-1, -1, -1, -1}, {}, {-1, -1, -1, -1}, 0, 1},
        ManaGemCase{"CurrentGemKept", A::CurrentManaGemIsNotRemoved, 3, {1, 1, 1, 2}, {}, {1, 1, 1, 2}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AbilitySceneFixture, EveryDestroyedGemGivesAWaitingCard5) {
    SetGems({1, 3, 0, 2}, {4, 3});
    Card* waiting = Deal(1, Record(A::DraftGain5WhenManaGemDestroy, K::Water, 2), true);
    PlayAbility(A::LowerManaGemsBy1Gain7, center);
    ASSERT_EQ(SlotCard(1), waiting);
    EXPECT_EQ(waiting->currentHexTile->hextileValue, 12);
}

TEST_F(AbilitySceneFixture, LosingAGemGivesEveryGodOnTheBoard1) {
    SetGems({-1, -1, 2, 3}, {1});
    HexTile* other = PutGod(FarTiles()[0], K::Snow, 4);
    HexTile* placed = PlayAbility(A::Lose1ManaGemAllCreatureGain1, center, 1);
    EXPECT_EQ(other->hextileValue, 5);
    EXPECT_EQ(placed->hextileValue, 2);
    // One of the two gems went, the other moved up as far as it could and the pile's gem
    // came in behind it.
    const std::vector<int32_t> row = Row();
    EXPECT_EQ(row[0], -1);
    EXPECT_EQ(row[1], -1);
    EXPECT_EQ(row[2], 1);
    EXPECT_TRUE(row[3] == 2 || row[3] == 3) << row[3];
    EXPECT_TRUE(gems->manaGemPile.empty());
}

TEST_F(AbilitySceneFixture, AnExtraGemJoinsTheEndOfThePile) {
    SetGems({1, 2, 3, 4}, {2, 2});
    PlayAbility(A::GainOneExtraManaGem, center);
    ASSERT_EQ(gems->manaGemPile.size(), 3u);
    EXPECT_EQ(gems->manaGemPile[0], 2);
    EXPECT_EQ(gems->manaGemPile[1], 2);
    EXPECT_GE(gems->manaGemPile[2], 1);
    EXPECT_LE(gems->manaGemPile[2], 4);
    EXPECT_EQ(Row(), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(AbilitySceneFixture, AnExtraGemFillsAnEmptyPlaceOfTheRow) {
    SetGems({-1, -1, -1, -1}, {});
    PlayAbility(A::GainOneExtraManaGem, center);
    EXPECT_TRUE(gems->manaGemPile.empty());
    const std::vector<int32_t> row = Row();
    EXPECT_GE(row[3], 1);
    EXPECT_LE(row[3], 4);
}

} // namespace
} // namespace tessmoor
