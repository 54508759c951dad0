/*
 * Checks how abilities that read or change god values alter the board over one full turn. A table
 * of cases gives the centre tile its types and places gods beside it and away from it; one test
 * body builds that scene, plays a card onto the centre and compares the gods' values with the
 * table. The gods that must keep their value matter as much as those that change, since they show
 * how far an ability reaches. Separate tests cover what fixed results cannot express: a random
 * pick among ties, and the shuffling done by Rearrange.
 */
#include "AbilitySceneFixture.h"

#include <algorithm>

namespace tessmoor {
namespace {

using A = CardAblilty;
using K = KingdomType;

struct God {
    K kingdom;
    int32_t value;
};

// A god played on the centre tile with gods around it (neighbour i on the centre's i-th
// neighbour, in direction order) and gods far from it, and the values after the turn.
struct BoardValueCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only letters and digits.
    const char* name;
    A ability;
    // How many of Water, Stone and Snow the centre tile gets, taken from the front: 2 gives Water
    // and Stone. It must stay within 0 to 3, or the copy runs past the end of that list.
    int tileTypes;
    God placed;
    // At most six entries, as the centre has six neighbours. Consecutive entries stand on tiles
    // that touch each other, which matters to NoDesertNeighbour.
    std::vector<God> adjacent;
    std::vector<God> far;
    int32_t placedAfter;
    // Needs one entry for each god in `adjacent`, in the same order, because the check loops over
    // the gods and indexes this list without testing its length; `farAfter` pairs with `far` in
    // the same way.
    std::vector<int32_t> adjacentAfter;
    std::vector<int32_t> farAfter;
};

// Lets GoogleTest show a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BoardValueCase& c) { return os << c.name; }

class BoardValueAbilityTest : public AbilitySceneFixture, public ::testing::WithParamInterface<BoardValueCase> {};

TEST_P(BoardValueAbilityTest, ChangesTheValuesOfTheGodsItLooksAt) {
    const BoardValueCase& c = GetParam();
    SetGems({4, 4, 4, 4}, {});
    const std::vector<K> types{K::Water, K::Stone, K::Snow};
    // The fixture stripped every tile of its types, so the centre is the only tile that has any
    // here.
    center->kingdomTypes.assign(types.begin(), types.begin() + c.tileTypes);
    std::vector<HexTile*> adjacent, far;
    for (size_t i = 0; i < c.adjacent.size(); ++i)
        adjacent.push_back(PutGod(Around(center)[i], c.adjacent[i].kingdom, c.adjacent[i].value));
    // FarTiles is worked out again on each pass, but it looks only at the grid around the centre
    // and not at which tiles are taken, so index i keeps meaning the same tile.
    for (size_t i = 0; i < c.far.size(); ++i)
        far.push_back(PutGod(FarTiles()[i], c.far[i].kingdom, c.far[i].value));

    // Returns once the turn is over, so the values below include whatever the turn did after the
    // ability.
    HexTile* placed = PlayAbility(c.ability, center, c.placed.value, c.placed.kingdom);

    EXPECT_EQ(placed->hextileValue, c.placedAfter);
    for (size_t i = 0; i < adjacent.size(); ++i)
        EXPECT_EQ(adjacent[i]->hextileValue, c.adjacentAfter[i]) << "adjacent " << i;
    for (size_t i = 0; i < far.size(); ++i)
        EXPECT_EQ(far[i]->hextileValue, c.farAfter[i]) << "far " << i;
}

// Some sums behind the table. EmptyAdjacent: six neighbours less two gods leave 4, so 1 becomes 5.
// NonDesertCount: Fire, Water and Stone add 1 each, the placed god included, so 1 becomes 4.
// NoDesertNeighbour: the placed god and the Water god touch the Desert god and stay at 1, while
// the Desert god itself and the far Snow god go to 3. SmallestOther: the placed 1 is not its own
// smallest, so it gains the far 2 and ends at 3. Lose1ForEachOtherDesert: 5 less three other
// Deserts is 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardValueAbilityTest,
    ::testing::Values(
        BoardValueCase{"Remove1SparesZero",
                       A::Remove1OfEachAdjacentCreature,
                       0,
                       {K::Fire, 3},
                       {{K::Water, 0}, {K::Stone, 1}, {K::Snow, 5}},
                       {{K::Wood, 2}},
                       3,
                       {0, 0, 4},
                       {2}},
        BoardValueCase{"SwapTwo",
                       A::AdjacentCreaturesSwapValues,
                       0,
                       {K::Fire, 1},
                       {{K::Water, 3}, {K::Stone, 8}},
                       {},
                       1,
                       {8, 3},
                       {}},
        BoardValueCase{"SwapOne", A::AdjacentCreaturesSwapValues, 0, {K::Fire, 1}, {{K::Water, 3}}, {}, 1, {3}, {}},
        BoardValueCase{"SwapEqual",
                       A::AdjacentCreaturesSwapValues,
                       0,
                       {K::Fire, 1},
                       {{K::Water, 4}, {K::Stone, 4}},
                       {},
                       1,
                       {4, 4},
                       {}},
        BoardValueCase{"Gain3TwoTypes", A::Gain3ForEachTileType, 2, {K::Fire, 1}, {}, {}, 7, {}, {}},
        BoardValueCase{"Gain3NoType", A::Gain3ForEachTileType, 0, {K::Fire, 1}, {}, {}, 1, {}, {}},
        BoardValueCase{"DoubleLowestNeverThePlaced",
                       A::DoubleLowestCreatureValue,
                       0,
                       {K::Fire, 0},
                       {{K::Water, 5}, {K::Stone, 2}},
                       {{K::Snow, 3}},
                       0,
                       {5, 4},
                       {3}},
        BoardValueCase{"AdjacentWater",
                       A::GainValueOfEachAdjacentWaterCreature,
                       0,
                       {K::Fire, 1},
                       {{K::Water, 3}, {K::Fire, 9}, {K::Water, 4}},
                       {{K::Water, 6}},
                       8,
                       {3, 9, 4},
                       {6}},
        BoardValueCase{"AdjacentGainTileTypes",
                       A::AdjacentCreaturesGain1ForEachTileType,
                       3,
                       {K::Fire, 1},
                       {{K::Water, 1}, {K::Stone, 2}},
                       {{K::Snow, 1}},
                       1,
                       {4, 5},
                       {1}},
        BoardValueCase{"GainAdjacentValue",
                       A::GainValueOfAdjacentCreature,
                       0,
                       {K::Fire, 1},
                       {{K::Water, 6}},
                       {{K::Snow, 9}},
                       7,
                       {6},
                       {9}},
        BoardValueCase{"EmptyAdjacent",
                       A::Gain1ForEachEmptyAdjacentTile,
                       0,
                       {K::Fire, 1},
                       {{K::Water, 1}, {K::Stone, 1}},
                       {},
                       5,
                       {1, 1},
                       {}},
        BoardValueCase{"NonDesertCount",
                       A::Gain2ForEachCreatureNotAdjacentToOther,
                       0,
                       {K::Fire, 1},
                       {{K::Water, 1}, {K::Desert, 1}},
                       {{K::Stone, 1}, {K::Desert, 1}},
                       4,
                       {1, 1},
                       {1, 1}},
        BoardValueCase{"PlacedDesertNotCounted",
                       A::Gain2ForEachCreatureNotAdjacentToOther,
                       0,
                       {K::Desert, 1},
                       {{K::Water, 1}},
                       {},
                       2,
                       {1},
                       {}},
        BoardValueCase{"SmallestOther",
                       A::GainValueOfSmallestCreature,
                       0,
                       {K::Fire, 1},
                       {{K::Water, 4}},
                       {{K::Snow, 2}},
                       3,
                       {4},
                       {2}},
        BoardValueCase{"NoDesertNeighbour",
                       A::CreatureNotAdjacentToOthersGain2,
                       0,
                       {K::Fire, 1},
                       {{K::Desert, 1}, {K::Water, 1}},
                       {{K::Snow, 1}},
                       1,
                       {3, 1},
                       {3}},
        BoardValueCase{"Lose1StopsAtZero", A::Lose1ForEachTileType, 3, {K::Fire, 1}, {}, {}, 0, {}, {}},
        BoardValueCase{"Lose1ForEachOtherDesert",
                       A::Lose1ForEachCreature,
                       0,
                       {K::Desert, 5},
                       {{K::Desert, 1}, {K::Water, 1}},
                       {{K::Desert, 1}, {K::Desert, 1}},
                       2,
                       {1, 1},
                       {1, 1}},
        BoardValueCase{"Value1BecomeEight",
                       A::Value1CreaturesGain7,
                       0,
                       {K::Fire, 1},
                       {{K::Water, 1}, {K::Stone, 2}},
                       {{K::Snow, 0}},
                       8,
                       {8, 2},
                       {0}},
        BoardValueCase{"DestroyedNone", A::Gain7ForEachDestroyedCreature, 0, {K::Fire, 1}, {}, {}, 1, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two gods at 2 tie, one beside the centre and one far away, so both must be candidates. The
// played god has value 1, lower still, yet is not picked.
TEST_F(AbilitySceneFixture, DoubleLowestPicksOneOfTheTiedLowestAtRandom) {
    SetGems({4, 4, 4, 4}, {});
    HexTile* a = PutGod(Around(center)[0], K::Water, 2);
    HexTile* b = PutGod(FarTiles()[0], K::Stone, 2);
    HexTile* c = PutGod(FarTiles()[1], K::Snow, 5);
    PlayAbility(A::DoubleLowestCreatureValue, center);
    std::vector<int32_t> values{a->hextileValue, b->hextileValue};
    // Sorting makes the check hold whichever of the two was doubled: one ends at 4, the other
    // stays at 2.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(c->hextileValue, 5);
    EXPECT_EQ(CountLogLines("Creatures to double 2"), 1u);
}

TEST_F(AbilitySceneFixture, RearrangeMovesEveryValueWhereAnOrderAllowsIt) {
    const std::vector<int32_t> items{1, 2, 3, 4, 5};
    // The order is random, so one good result proves little. Of the 120 orders of five distinct
    // values, 44 move every value, so a shuffle that does is soon found.
    for (int round = 0; round < 20; ++round) {
        const std::vector<int32_t> r = abilities->Rearrange(items);
        EXPECT_TRUE(std::is_permutation(r.begin(), r.end(), items.begin()));
        for (size_t j = 0; j < items.size(); ++j)
            EXPECT_NE(r[j], items[j]);
    }
    EXPECT_EQ(items, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

// No order of 4, 4, 7 can move every value: both 4s would have to leave places 0 and 1, and only
// place 2 is left. The search therefore runs to its limit, and the last number logged, 1000,
// counts from zero.
TEST_F(AbilitySceneFixture, RearrangeGivesUpAfter1001Shuffles) {
    Log::Clear();
    const std::vector<int32_t> r = abilities->Rearrange({4, 4, 7});
    // The count, then the list given, then the list returned.
    const auto& lines = Log::Lines();
    const auto done = std::find(lines.begin(), lines.end(), "Done after: 1000");
    ASSERT_NE(done, lines.end());
    // Guards the two reads past `done` below, which would otherwise run off the end of the log.
    ASSERT_GE(lines.end() - done, 3);
    EXPECT_EQ(*(done + 1), "4,4,7,");
    EXPECT_EQ(*(done + 2), std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + ",");
    EXPECT_TRUE(std::is_permutation(r.begin(), r.end(), std::vector<int32_t>{4, 4, 7}.begin()));
}

} // namespace
} // namespace tessmoor
