// The turn engine's rules on a small scene, each checked against numbers worked out from the
// rule: the price of a tile and its payment, the completion bonus and the score, the refresh
// price across turns, the can-place check, and the stuck test of a turn without lock or
// refresh. Cards are placed through the real placement path; the HUD computes the score.
#include "abilities/AbilityBoardFixture.h"
#include "core/view/UIController.h"

#include <string>
#include <vector>

namespace tessmoor {
namespace {

using A = CardAblilty;
using K = KingdomType;

// Every card record made here has the affinity Fire (the fixture's records).
class TurnEngineTest : public AbilityBoardFixture {
protected:
    TurnEngineTest() {
        hud = &UIController::Build(engine.scenes().SceneRoot(), *game);
        game->uIController = hud;
    }

    // Gives every free tile but those listed these kingdom types.
    void TypeFreeTiles(const std::vector<K>& types, const std::vector<HexTile*>& except = {}) {
        for (HexTile* tile : board->gridHexTiles)
            if (!tile->currentCreature && std::find(except.begin(), except.end(), tile) == except.end())
                tile->kingdomTypes = types;
    }

    // The draft holds only these locked cards in slots 1 and 2 and no pile has a card left,
    // so that no deal brings a card the test did not choose.
    void OnlyLockedCards(const std::vector<CardRef>& records) {
        for (int i = 0; i < DraftController::kSlotCount; ++i)
            SetPileSize(i, 0);
        for (size_t i = 0; i < records.size(); ++i)
            AbilitySceneFixture::Deal(static_cast<int>(i) + 1, records[i], true);
    }

    static long FiredCount(const std::string& sound) {
        return std::count(AudioEngine::Fired().begin(), AudioEngine::Fired().end(), "event:/Sound/" + sound);
    }

    UIController* hud = nullptr;
};

// A god with no ability played on a tile of the given kingdom types, and the gem row and pile
// once the turn has been paid.
struct PriceCase {
    const char* name;
    std::vector<K> types;
    std::vector<int32_t> row; // place 0 first, -1 an empty place; place 3 is the current gem
    std::vector<int32_t> pile;
    std::vector<int32_t> rowAfter;
    size_t pileAfter;
};

std::ostream& operator<<(std::ostream& os, const PriceCase& c) { return os << c.name; }

class PriceTest : public TurnEngineTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(PriceTest, TheTilesPriceIsTakenFromTheCurrentGem) {
    const PriceCase& c = GetParam();
    SetGems(c.row, c.pile);
    center->kingdomTypes = c.types;
    PlayAbility(A::None, center);
    EXPECT_EQ(Row(), c.rowAfter);
    EXPECT_EQ(gems->manaGemPile.size(), c.pileAfter);
    EXPECT_FALSE(game->gameEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PriceTest,
    ::testing::Values(
        PriceCase{"NoKingdomTypeIsFree", {}, {-1, 2, 3, 2}, {}, {-1, 2, 3, 2}, 0},
        PriceCase{"OneTypeThatIsTheAffinityIsFree", {K::Fire}, {-1, 2, 3, 2}, {}, {-1, 2, 3, 2}, 0},
        PriceCase{"OneOtherTypeCosts1", {K::Water}, {-1, 2, 3, 2}, {}, {-1, 2, 3, 1}, 0},
        PriceCase{"TwoTypesWithTheAffinityCost1", {K::Water, K::Fire}, {-1, 2, 3, 3}, {}, {-1, 2, 3, 2}, 0},
        PriceCase{"TwoOtherTypesCost2", {K::Water, K::Stone}, {-1, 2, 3, 3}, {}, {-1, 2, 3, 1}, 0},
        PriceCase{"ThreeTypesWithTheAffinityCost2", {K::Snow, K::Fire, K::Wood}, {-1, 2, 3, 4}, {}, {-1, 2, 3, 2}, 0},
        // A price equal to the gem destroys it: the waiting gems move up one place each.
        PriceCase{"APriceEqualToTheGemDestroysIt", {K::Water, K::Stone}, {-1, 2, 3, 2}, {}, {-1, -1, 2, 3}, 0},
        // ... and the pile refills the row behind them.
        PriceCase{"TheRowIsRefilledFromThePile", {K::Water}, {4, 2, 3, 1}, {1, 2}, {1, 4, 2, 3}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnEngineTest, AllCrystalsActivePaySixPerKingdomTypeOfEachFreeTileOnceAndTheScoreCountsIt) {
    // No crystal points at a tile, so activations give no god a bonus; five crystals are
    // active already, Fire activates at 3 and Wood is set to activate later.
    for (KingdomUIController* crystal : board->kingdomUIs) {
        crystal->targetHextiles.clear();
        crystal->bonusActivated = crystal->kingdomType != K::Fire;
    }
    Crystal(K::Fire)->maxProgress = 3;
    Crystal(K::Water)->extraValue = 0.75f;
    SetGems({-1, -1, -1, 4}, {});
    const std::vector<HexTile*> far = FarTiles();
    far[0]->kingdomTypes = {K::Water, K::Stone, K::Snow}; // free: 3 × 6
    far[1]->kingdomTypes = {K::Desert, K::Wood};          // occupied: nothing
    AbilitySceneFixture::PutGod(far[1], K::Water, 4);
    center->kingdomTypes = {K::Fire}; // occupied once played: nothing

    PlayAbility(A::None, center, 3, K::Fire);
    ASSERT_TRUE(game->hasCompletedAllCrystals);
    EXPECT_EQ(game->crystalCompleteBonus, 18);
    // Fire 3, Water 4 + 0.75 counted as 4, the bonus 18.
    EXPECT_EQ(game->score, 25);
    EXPECT_EQ(Gem(), 4) << "a tile whose only type is the affinity costs nothing";

    // Wood activating makes every crystal active again: the bonus is not paid twice.
    KingdomUIController* wood = Crystal(K::Wood);
    wood->bonusActivated = false;
    wood->maxProgress = 2;
    PlayAbility(A::None, far[2], 2, K::Wood);
    ASSERT_TRUE(wood->bonusActivated);
    EXPECT_EQ(game->crystalCompleteBonus, 18);
    EXPECT_EQ(game->score, 27);

    // At the end the gem left is scored on top.
    game->Start(game->CoGameOver(0));
    engine.RunFor(10);
    EXPECT_EQ(game->manaGemScore, 4);
    EXPECT_EQ(game->score, 31);
}

TEST_F(TurnEngineTest, TheFirstRefreshOfEveryTurnCostsOne) {
    SetGems({-1, -1, -1, 4}, {});
    Refresh();
    ASSERT_EQ(Gem(), 3);
    EXPECT_EQ(game->refreshCostCounter, 2);
    EXPECT_EQ(hud->refeshText->drawable.text, "X");

    PlayAbility(A::None, center); // no kingdom type: free
    ASSERT_EQ(Gem(), 3);
    EXPECT_EQ(game->refreshCostCounter, 1);
    EXPECT_EQ(hud->refeshText->drawable.text, "-1");
    Refresh();
    EXPECT_EQ(Gem(), 2) << "the first refresh of the new turn takes 1, not the whole gem";
    Refresh();
    EXPECT_EQ(Gem(), -1) << "the second refresh of a turn takes the whole gem";
}

// The can-place check on a draft of one card (affinity Fire) and free tiles of the given
// types.
struct CanPlaceCase {
    const char* name;
    std::vector<K> types;
    bool oneUntypedTile;
    std::vector<int32_t> row;
    std::vector<int32_t> pile;
    A ability;
    bool canPlace;
};

std::ostream& operator<<(std::ostream& os, const CanPlaceCase& c) { return os << c.name; }

class CanPlaceTest : public TurnEngineTest, public ::testing::WithParamInterface<CanPlaceCase> {};

TEST_P(CanPlaceTest, AnyGemThatReachesAPriceLetsThePlayerGoOn) {
    const CanPlaceCase& c = GetParam();
    SetGems(c.row, c.pile);
    TypeFreeTiles(c.types);
    if (c.oneUntypedTile)
        center->kingdomTypes.clear();
    AbilitySceneFixture::Deal(0, Record(c.ability));
    EXPECT_EQ(game->CheckIfCanPlaceMoreCreatures(), c.canPlace);
}

const std::vector<K> kWaterStone{K::Water, K::Stone}; // price 2
const std::vector<K> kFireWater{K::Fire, K::Water};   // price 1

INSTANTIATE_TEST_SUITE_P(
    Cases, CanPlaceTest,
    ::testing::Values(CanPlaceCase{"BestGemEqualsThePrice", kWaterStone, false, {-1, -1, 1, 2}, {}, A::None, true},
                      CanPlaceCase{"BestGemInThePile", kWaterStone, false, {-1, -1, -1, 1}, {1, 2}, A::None, true},
                      CanPlaceCase{"AffinityBringsThePriceDown", kFireWater, false, {-1, -1, -1, 1}, {}, A::None,
                                   true},
                      CanPlaceCase{"NoGemReachesThePrice", kWaterStone, false, {-1, 1, 1, 1}, {1}, A::None, false},
                      CanPlaceCase{"AnUntypedTileIsAlwaysFree", kWaterStone, true, {-1, -1, -1, -1}, {}, A::None,
                                   true},
                      CanPlaceCase{"AGemKeepingCardNeedsNoGem", kWaterStone, false, {-1, -1, -1, -1}, {},
                                   A::CurrentManaGemIsNotRemoved, true},
                      CanPlaceCase{"NoGemAtAll", kWaterStone, false, {-1, -1, -1, -1}, {}, A::None, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnEngineTest, AGameWhoseLastGemJustPaysACardGoesOn) {
    // After the turn the only gem is 2 and every free tile costs both draft cards 2.
    SetGems({-1, -1, -1, 2}, {});
    TypeFreeTiles(kWaterStone, {center});
    OnlyLockedCards({Record(A::None), Record(A::None)});
    PlayAbility(A::None, center);
    EXPECT_FALSE(game->gameEnd);
    EXPECT_TRUE(game->canTap);
    EXPECT_EQ(FiredCount("BoardFail"), 0);
}

// After a card that bars lock and refresh, the next turn unlocks the draft and checks that the
// player can pay for something with the current gem.
TEST_F(TurnEngineTest, ABarredTurnWhoseDraftCanPayExactlyPlaysOn) {
    // Four types: each locked card (affinity Fire) pays 4 for every free tile.
    SetGems({-1, -1, -1, 4}, {});
    TypeFreeTiles({K::Water, K::Stone, K::Snow, K::Desert}, {center});
    OnlyLockedCards({Record(A::None), Record(A::None)});
    PlayAbility(A::CantLockOrRefreshNextTurn, center);

    EXPECT_EQ(game->cantLockOrRefreshCooldown, 1) << "a forced refresh would have set it back to 0";
    EXPECT_EQ(Gem(), 4) << "no refresh has been paid";
    ASSERT_TRUE(SlotCard(1) && SlotCard(2));
    EXPECT_FALSE(SlotCard(1)->isLocked);
    EXPECT_FALSE(SlotCard(2)->isLocked);
    EXPECT_TRUE(game->canLockCard);
    EXPECT_TRUE(game->canTap);
    EXPECT_FALSE(game->gameEnd);
    // The controls stay barred for this turn.
    game->Refresh();
    engine.RunFor(1);
    EXPECT_EQ(Gem(), 4);
}

TEST_F(TurnEngineTest, ABarredTurnWithNothingPayableRefreshesTheDraftAndLiftsTheBar) {
    // Every card pays at least 3 for every free tile; the current gem holds 2, a waiting one
    // 4, so the game can go on but not with this gem.
    SetGems({-1, -1, 4, 2}, {});
    TypeFreeTiles({K::Water, K::Stone, K::Snow, K::Desert}, {center});
    PlayAbility(A::CantLockOrRefreshNextTurn, center);
    engine.RunUntil([this] { return game->canTap || game->gameEnd; }, 100000);

    EXPECT_EQ(game->cantLockOrRefreshCooldown, 0);
    EXPECT_EQ(Row(), (std::vector<int32_t>{-1, -1, 4, 1})) << "the forced refresh costs 1";
    EXPECT_EQ(game->amountOfRefreshes, 0) << "a forced refresh is not the player's";
    EXPECT_TRUE(game->canTap);
    EXPECT_FALSE(game->gameEnd);
}

} // namespace
} // namespace tessmoor
