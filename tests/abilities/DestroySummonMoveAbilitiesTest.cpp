// The abilities that destroy, summon and move gods, played through the turn engine's placement
// on a small board.
#include "abilities/AbilityBoardFixture.h"
#include "core/DraftQueries.h"

#include <ostream>
#include <set>

namespace tessmoor {
namespace {

using DestroySummonMoveTest = AbilityBoardFixture;

bool IsWaterLook(GodName name) { return std::string(ToString(name)).rfind("Water", 0) == 0; }

// The first god on the board has nothing to destroy, and FireCreature5 gains nothing.
TEST_F(DestroySummonMoveTest, DestroyRandomCreatureAsTheFirstGodDoesNothing) {
    Card& fire5 = DealLocked(1, CardName::FireCreature5, 2);
    Deal(0, CardName::FireCreature1);

    HexTile* god = Play(0, 2, 2);

    ASSERT_NE(god, nullptr);
    EXPECT_EQ(god->hextileValue, 2);
    EXPECT_TRUE(game->destroyedCreatures.empty());
    EXPECT_EQ(fire5.currentHexTile->hextileValue, 2);
}

// The victim's value goes to the placed god, the victim is recorded as destroyed with that value,
// its tile is free for a later card, and FireCreature5 in the draft gains 5.
TEST_F(DestroySummonMoveTest, DestroyRandomCreatureGainsTheVictimsValue) {
    HexTile& victim = PutGod(0, 2, CardName::WoodCreature3, 6, KingdomType::Snow);
    const CardRef victimRecord = victim.cardData;
    Card& fire5 = DealLocked(1, CardName::FireCreature5, 2);
    Deal(0, CardName::FireCreature1);
    const int32_t seededDraws = draft->randomSeedCalls;

    HexTile* god = Play(0, 2, 2);

    ASSERT_NE(god, nullptr);
    EXPECT_EQ(god->hextileValue, 2 + 6);
    ASSERT_EQ(game->destroyedCreatures.size(), 1u);
    const DestroyedCreature& record = game->destroyedCreatures[0];
    EXPECT_EQ(record.value, 6);
    EXPECT_EQ(record.kingdomType, KingdomType::Snow);
    EXPECT_EQ(record.cardData, victimRecord);
    EXPECT_EQ(GodAt(0, 2), nullptr);
    EXPECT_EQ(board->gameHexTiles.size(), 1u);
    EXPECT_EQ(fire5.currentHexTile->hextileValue, 7);
    EXPECT_EQ(draft->randomSeedCalls, seededDraws);
    ExpectNothingLost();
    // The pool hands the destroyed god's object out again with the next deal: it must not still
    // name its old tile, or the drop of its new card would be refused.
    for (const Card* card : DraftCards(*draft))
        EXPECT_FALSE(card->currentHexTile && card->currentHexTile->currentBoardHex) << ToString(card->cardName);

    // The freed tile takes a card again.
    Deal(0, CardName::FireCreature2);
    Play(0, 0, 2);
    EXPECT_NE(GodAt(0, 2), nullptr);
}

struct CrystalCase {
    const char* name;
    bool oneCrystalInactive;
};

void PrintTo(const CrystalCase& c, std::ostream* os) { *os << c.name; }

class DestroyAdjacentTest : public AbilityBoardFixture, public ::testing::WithParamInterface<CrystalCase> {};

// The adjacent god is destroyed whether or not an inactive crystal is left to receive its
// value; the placed god keeps its value, and FireCreature5 gains 5 in both cases.
TEST_P(DestroyAdjacentTest, DestroysTheAdjacentGodAndFeedsAnInactiveCrystal) {
    for (KingdomUIController* crystal : board->kingdomUIs)
        crystal->bonusActivated = true;
    KingdomUIController* receiver = board->kingdomUIs[2];
    receiver->bonusActivated = !GetParam().oneCrystalInactive;
    const float extraBefore = receiver->extraValue;
    PutGod(3, 2, CardName::WoodCreature3, 7);
    Card& fire5 = DealLocked(1, CardName::FireCreature5, 2);
    Deal(0, CardName::FireCreature6);

    HexTile* god = Play(0, 2, 2);

    ASSERT_NE(god, nullptr);
    EXPECT_EQ(god->hextileValue, 4);
    EXPECT_EQ(GodAt(3, 2), nullptr);
    ASSERT_EQ(game->destroyedCreatures.size(), 1u);
    EXPECT_EQ(receiver->extraValue, extraBefore + (GetParam().oneCrystalInactive ? 7.0f : 0.0f));
    EXPECT_EQ(fire5.currentHexTile->hextileValue, 7);
    ExpectNothingLost();
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyAdjacentTest,
                         ::testing::Values(CrystalCase{"OneInactiveCrystal", true},
                                           CrystalCase{"EveryCrystalActive", false}),
                         [](const ::testing::TestParamInfo<CrystalCase>& info) { return info.param.name; });

// Free adjacent tiles lose their kingdom types; a tile with a god on it keeps them.
TEST_F(DestroySummonMoveTest, RemoveAdjacentTileTypesClearsOnlyFreeAdjacentTiles) {
    Tile(3, 2)->kingdomTypes = {KingdomType::Fire, KingdomType::Water};
    Tile(1, 2)->kingdomTypes = {KingdomType::Stone};
    Tile(2, 1)->kingdomTypes = {KingdomType::Snow};
    Tile(0, 2)->kingdomTypes = {KingdomType::Wood}; // not adjacent to (2, 2)
    PutGod(2, 1, CardName::FireCreature2, 1);
    Deal(0, CardName::DesertCreature4);

    Play(0, 2, 2);

    EXPECT_TRUE(Tile(3, 2)->kingdomTypes.empty());
    EXPECT_TRUE(Tile(1, 2)->kingdomTypes.empty());
    EXPECT_EQ(Tile(2, 1)->kingdomTypes, std::vector<KingdomType>{KingdomType::Snow});
    EXPECT_EQ(Tile(0, 2)->kingdomTypes, std::vector<KingdomType>{KingdomType::Wood});
}

// A copy of a god whose ability is SummonAdjacentCreatureCopy summons again, depth first, until
// a copy has no neighbour or the board is full; the turn still ends.
TEST_F(DestroySummonMoveTest, SummonAdjacentCreatureCopyChainsUntilItCannotGoOn) {
    HexTile& model = PutGod(3, 2, CardName::WaterCreature6, 5, KingdomType::Stone);
    const CardRef record = model.cardData;
    Deal(0, CardName::WaterCreature6);
    const int32_t seededDraws = draft->randomSeedCalls;

    HexTile* placed = Play(0, 2, 2);

    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(game->canTap || game->gameEnd) << "the turn ended";
    const size_t summoned = board->gameHexTiles.size() - 2;
    EXPECT_GE(summoned, 1u);
    EXPECT_EQ(CountLog("Card Ability: SummonAdjacentCreatureCopy"), summoned + 1)
        << "every summoned copy ran its ability once";
    for (const Handle<HexTile>& god : board->gameHexTiles) {
        if (god.Get() == placed)
            continue;
        // Every copy copies a god of the chain: the model, the placed god or another copy.
        EXPECT_TRUE(god->cardData == record || god->cardData == placed->cardData);
        EXPECT_TRUE(god->currentBoardHex && god->currentBoardHex->currentCreature == god.Get());
    }
    EXPECT_EQ(draft->randomSeedCalls, seededDraws);
    ExpectNothingLost();
}

// Every free adjacent tile gets a Water god of value 3, none of them runs an ability, and the
// placed god gains 3 for each.
TEST_F(DestroySummonMoveTest, Summon3ValueWaterCreatureFillsTheFreeAdjacentTiles) {
    PutGod(3, 2, CardName::FireCreature2, 1);
    PutGod(1, 2, CardName::FireCreature2, 1);
    Deal(0, CardName::WaterCreature4);

    HexTile* placed = Play(0, 2, 2);

    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->hextileValue, 1 + 12);
    EXPECT_EQ(CountLog("Card Ability: Gain1ForEachEmptyAdjacentTile"), 0u) << "the Water gods run nothing";
    const CardRef catalogueCard = GameDataManager::Instance()->FindCard(CardName::WaterCreature7);
    std::set<CardData*> records;
    int water = 0;
    for (HexTile* tile : board->GetAdjacentHexTiles(*Tile(2, 2))) {
        HexTile* god = tile->currentCreature.Get();
        ASSERT_NE(god, nullptr);
        if (god->cardData->cardName != CardName::WaterCreature7)
            continue;
        water += 1;
        EXPECT_EQ(god->hextileValue, 3);
        EXPECT_EQ(god->kingdomType, KingdomType::Water);
        EXPECT_TRUE(IsWaterLook(god->godName));
        EXPECT_NE(god->cardData, catalogueCard) << "a copy of the catalogue card";
        records.insert(god->cardData.get());
    }
    EXPECT_EQ(water, 4);
    EXPECT_EQ(records.size(), 1u) << "one record serves every god of the run";
}

struct WaterCase {
    const char* name;
    KingdomType neighbour;
    bool changes;
};

void PrintTo(const WaterCase& c, std::ostream* os) { *os << c.name; }

class BecomesWaterTest : public AbilityBoardFixture, public ::testing::WithParamInterface<WaterCase> {};

// An adjacent god that is not Water becomes a Water god with a Water look and keeps its value
// and record; a Water neighbour is left as it is.
TEST_P(BecomesWaterTest, AdjacentCreatureBecomesWater) {
    HexTile& neighbour = PutGod(3, 2, CardName::FireCreature2, 5, GetParam().neighbour);
    const GodName look = neighbour.godName;
    const CardRef record = neighbour.cardData;
    Deal(0, CardName::WaterCreature1);

    Play(0, 2, 2);

    EXPECT_EQ(neighbour.kingdomType, KingdomType::Water);
    EXPECT_EQ(neighbour.hextileValue, 5);
    EXPECT_EQ(neighbour.cardData, record);
    if (GetParam().changes)
        EXPECT_TRUE(IsWaterLook(neighbour.godName));
    else
        EXPECT_EQ(neighbour.godName, look);
}

INSTANTIATE_TEST_SUITE_P(Cases, BecomesWaterTest,
                         ::testing::Values(WaterCase{"FireNeighbour", KingdomType::Fire, true},
                                           WaterCase{"WaterNeighbour", KingdomType::Water, false}),
                         [](const ::testing::TestParamInfo<WaterCase>& info) { return info.param.name; });

// A destroyed god comes back with the value it had, runs its ability and stays in the list, so it
// can come back again.
TEST_F(DestroySummonMoveTest, SummonDestroyedCreatureBringsTheSameGodBackTwice) {
    const CardRef record = Record(CardName::FireCreature3); // Gain3ForEachTileType
    game->destroyedCreatures.push_back(DestroyedCreature{KingdomType::Desert, 9, record, GodName::Desert2});
    // Four free tiles: two for the plays, two for the gods that come back.
    const std::vector<HexTile*> open{Tile(2, 2), Tile(1, 2), Tile(0, 2), Tile(4, 2)};
    Tile(0, 2)->kingdomTypes = {KingdomType::Fire};
    for (HexTile* tile : board->gridHexTiles)
        if (std::find(open.begin(), open.end(), tile) == open.end())
            PutGod(tile->x, tile->y, CardName::FireCreature2, 1);

    Deal(0, CardName::WoodCreature9);
    Play(0, 2, 2);
    HexTile* next = nullptr;
    for (HexTile* tile : open)
        if (!next && tile->IsFree())
            next = tile;
    ASSERT_NE(next, nullptr);
    Deal(0, CardName::WoodCreature9);
    Play(0, next->x, next->y);

    std::vector<HexTile*> back;
    for (const Handle<HexTile>& god : board->gameHexTiles)
        if (god->cardData == record)
            back.push_back(god.Get());
    ASSERT_EQ(back.size(), 2u);
    for (HexTile* god : back) {
        EXPECT_EQ(god->kingdomType, KingdomType::Desert);
        EXPECT_EQ(god->godName, GodName::Desert2);
        // Its ability ran: 3 for each kingdom type of the tile it came back on.
        EXPECT_EQ(god->hextileValue, 9 + 3 * static_cast<int32_t>(god->currentBoardHex->kingdomTypes.size()));
    }
    EXPECT_EQ(CountLog("Card Ability: Gain3ForEachTileType"), 2u);
    EXPECT_EQ(game->destroyedCreatures.size(), 1u);
    ExpectNothingLost();
}

TEST_F(DestroySummonMoveTest, SummonDestroyedCreatureWithNothingDestroyedDoesNothing) {
    Deal(0, CardName::WoodCreature9);

    Play(0, 2, 2);

    EXPECT_EQ(board->gameHexTiles.size(), 1u);
}

// The god of another draft card moves onto a free tile, gains 10 and runs its ability; its card
// leaves the draft, and the move neither costs mana nor makes a turn of its own.
TEST_F(DestroySummonMoveTest, AddRandomCardFromDraftMovesAnotherCardsGodOntoTheBoard) {
    Card& moved = Deal(1, CardName::WaterCreature7, 4); // Gain1ForEachEmptyAdjacentTile
    Handle<HexTile> movedGod(moved.currentHexTile.Get());
    const int32_t movedID = moved.cardID;
    Deal(0, CardName::DesertCreature10);
    // Every tile but the one played on has a price, which the moved god would pay if it paid.
    for (HexTile* tile : board->gridHexTiles)
        if (tile != Tile(2, 2))
            tile->kingdomTypes = {KingdomType::Stone, KingdomType::Snow};
    const int32_t turn = game->turn;
    SetGem(3);

    Play(0, 2, 2);

    ASSERT_TRUE(movedGod);
    ASSERT_TRUE(movedGod->currentBoardHex);
    EXPECT_EQ(movedGod->currentBoardHex->currentCreature.Get(), movedGod.Get());
    const int32_t freeAround = static_cast<int32_t>(board->GetFreeAdjacentHexTiles(*movedGod->currentBoardHex).size());
    EXPECT_EQ(movedGod->hextileValue, 4 + 10 + freeAround);
    EXPECT_EQ(CountLog("Card Ability: Gain1ForEachEmptyAdjacentTile"), 1u);
    EXPECT_EQ(board->gameHexTiles.size(), 2u);
    EXPECT_EQ(game->turn, turn + 1);
    EXPECT_EQ(Gem(), 3);
    const Card* slot1 = draft->SlotCard(1);
    EXPECT_TRUE(slot1 == nullptr || slot1->cardID != movedID);
    ExpectNothingLost();
}

TEST_F(DestroySummonMoveTest, AddRandomCardFromDraftWithOnlyCardsOfItsOwnNameDoesNothing) {
    Deal(1, CardName::DesertCreature10);
    Deal(0, CardName::DesertCreature10);

    Play(0, 2, 2);

    EXPECT_EQ(board->gameHexTiles.size(), 1u);
    EXPECT_EQ(CountLog("Card Ability: AddRandomCardFromDraft"), 1u);
}

// WaterCreature5 moved in from the draft goes back to the pool at the end of its trigger step
// without the slot being touched: its slot is left empty (its pile is, so no deal refills it),
// and nothing is lost.
TEST_F(DestroySummonMoveTest, AddRandomCardFromDraftMovingWaterCreature5LeavesItsSlotEmpty) {
    Deal(1, CardName::WaterCreature5);
    SetPileSize(1, 0);
    Deal(0, CardName::DesertCreature10);

    Play(0, 2, 2);

    EXPECT_EQ(CountLog("Card Ability: AddCopyOfLockedCard"), 1u);
    EXPECT_EQ(draft->SlotCard(1), nullptr);
    EXPECT_EQ(board->gameHexTiles.size(), 2u);
    ExpectNothingLost();
}

// With one free tile, each adjacent god in direction order moves onto the tile the one before it
// has just left: the gods turn once around the placed god.
TEST_F(DestroySummonMoveTest, AdjacenCreaturesMoveTakesTilesFreedByEarlierMovers) {
    const std::vector<HexTile*> around = board->GetAdjacentHexTiles(*Tile(2, 2));
    ASSERT_EQ(around.size(), 6u);
    HexTile* spare = Tile(0, 2);
    for (HexTile* tile : board->gridHexTiles)
        if (tile != Tile(2, 2) && tile != spare)
            PutGod(tile->x, tile->y, CardName::FireCreature2, 1);
    std::vector<HexTile*> movers;
    for (HexTile* tile : around)
        movers.push_back(tile->currentCreature.Get());
    Deal(0, CardName::DesertCreature7);

    Play(0, 2, 2);

    EXPECT_EQ(movers[0]->currentBoardHex.Get(), spare);
    for (size_t i = 1; i < movers.size(); ++i)
        EXPECT_EQ(movers[i]->currentBoardHex.Get(), around[i - 1]) << "mover " << i;
    EXPECT_TRUE(around.back()->IsFree());
    for (HexTile* god : movers) {
        EXPECT_EQ(god->currentBoardHex->currentCreature.Get(), god);
        EXPECT_EQ(god->x, god->currentBoardHex->x);
        EXPECT_EQ(god->y, god->currentBoardHex->y);
        EXPECT_EQ(god->node().Parent(), &god->currentBoardHex->node());
    }
    ExpectNothingLost();
}

} // namespace
} // namespace tessmoor
