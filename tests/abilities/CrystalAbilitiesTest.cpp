/*
 * Plays single abilities on a scene's board and checks what they do to the kingdom crystals: which
 * ones an ability picks, how gem values and lowered targets feed them, and when a bonus reaches
 * the gods on their target tiles. A test shapes the crystals with Set and places its gods before
 * the play, because the ability works on that state. Crystals start active, so the ones a test
 * makes inactive are the only ones an ability for inactive crystals can find. One test follows the
 * play frame by frame to check an order of events.
 */
#include "AbilitySceneFixture.h"

namespace tessmoor {
namespace {

using A = CardAblilty;
using K = KingdomType;

class CrystalAbilityTest : public AbilitySceneFixture {
protected:
    void SetUp() override {
        // The last number of the first list acts as the current gem: its 3 is what a crystal gains
        // when the current gem is handed out.
        SetGems({1, 1, 1, 3}, {2, 2});
        // Every crystal starts active; a test makes inactive the ones it needs.
        for (KingdomUIController* crystal : board->kingdomUIs)
            crystal->bonusActivated = true;
    }
    // Overwrites the bonus fields too, so a second call for the same kingdom puts them back to the
    // defaults unless they are passed again. It leaves extraValue alone.
    KingdomUIController* Set(K kingdom, float target, bool active, int32_t bonus = 2, int32_t extraBonus = 0) {
        KingdomUIController* crystal = Crystal(kingdom);
        crystal->maxProgress = target;
        crystal->bonusActivated = active;
        crystal->bonusValue = bonus;
        crystal->bonusExtraValue = extraBonus;
        return crystal;
    }
    // A free tile that is none of the crystal's targets and not next to the centre.
    HexTile* TileOutside(const KingdomUIController* crystal) const {
        for (HexTile* tile : FarTiles())
            if (std::find(crystal->targetHextiles.begin(), crystal->targetHextiles.end(), tile) ==
                crystal->targetHextiles.end())
                return tile;
        // ADD_FAILURE marks the test failed but lets it run on, and unlike FAIL it works in a
        // function that returns a value. The caller then gets null.
        ADD_FAILURE() << "no tile outside the crystal's targets";
        return nullptr;
    }
};

TEST_F(CrystalAbilityTest, GainsTheBonusOfTheInactiveCrystalsOfItsTile) {
    Set(K::Water, 36, false, 2, 1);
    Set(K::Stone, 36, true, 5);
    Set(K::Snow, 36, false, 4);
    center->kingdomTypes = {K::Water, K::Stone};
    // 1 + (2 + 1) = 4: Water pays its bonus and its extra bonus. Stone is active and Snow is not a
    // kingdom of this tile, so neither counts.
    EXPECT_EQ(PlayAbility(A::GainBonusOfInactiveCrystalOfTile, center, 1)->hextileValue, 4);
    EXPECT_EQ(PlayAbility(A::GainBonusOfInactiveCrystalOfTile, Around(center)[0], 1)->hextileValue, 1);
}

TEST_F(CrystalAbilityTest, GainsOnePerInactiveCrystal) {
    Set(K::Water, 36, false);
    Set(K::Wood, 36, false);
    // 1 + 1 + 1 = 3: an inactive crystal is worth one here, despite the 2 in the ability's name.
    EXPECT_EQ(PlayAbility(A::Gain2ForEachInactiveOutGem, center, 1)->hextileValue, 3);
    Set(K::Water, 36, true);
    Set(K::Wood, 36, true);
    EXPECT_EQ(PlayAbility(A::Gain2ForEachInactiveOutGem, Around(center)[0], 1)->hextileValue, 1);
}

TEST_F(CrystalAbilityTest, TheCurrentGemGoesToEveryInactiveCrystal) {
    KingdomUIController* water = Set(K::Water, 36, false);
    KingdomUIController* stone = Set(K::Stone, 36, true);
    PlayAbility(A::AddCurrentManaGemToPowerCrystals, center);
    EXPECT_EQ(water->extraValue, 3);
    EXPECT_EQ(water->kingdomValue, 3); // shown from the next recount on
    EXPECT_EQ(stone->extraValue, 0);
}

TEST_F(CrystalAbilityTest, TheCurrentGemGoesToTheCrystalsOfTheTileActiveOrNot) {
    SetGems({1, 1, 1, 2}, {});
    KingdomUIController* water = Set(K::Water, 36, false);
    KingdomUIController* stone = Set(K::Stone, 36, true);
    KingdomUIController* snow = Set(K::Snow, 36, false);
    Around(center)[0]->kingdomTypes = {K::Water, K::Stone};
    PlayAbility(A::AddManaGemValueToOuterGems, Around(center)[0]);
    EXPECT_EQ(water->extraValue, 2);
    EXPECT_EQ(stone->extraValue, 2);
    // Snow is inactive yet gets nothing, since the tile's kingdoms choose the receivers.
    EXPECT_EQ(snow->extraValue, 0);
}

TEST_F(CrystalAbilityTest, WithoutACurrentGemNoCrystalGainsAnything) {
    SetGems({1, 1, 1, -1}, {});
    KingdomUIController* water = Set(K::Water, 36, false);
    center->kingdomTypes = {K::Water};
    PlayAbility(A::AddManaGemValueToOuterGems, Around(center)[0]);
    PlayAbility(A::AddCurrentManaGemToPowerCrystals, Around(center)[1]);
    // Water is inactive and so could receive the current gem; adding the -1 as if it were a gem's
    // value would leave -1 here.
    EXPECT_EQ(water->extraValue, 0);
}

TEST_F(CrystalAbilityTest, LoweredTargetsActivateCrystalsThatReachThem) {
    KingdomUIController* water = Set(K::Water, 12, false);
    KingdomUIController* stone = Set(K::Stone, 3, false);
    KingdomUIController* snow = Set(K::Snow, 36, false);
    KingdomUIController* wood = Set(K::Wood, 20, true);
    // Inactive targets drop by 5. This god's 8 misses 12 but reaches 7, while Stone's target stops
    // at 0 instead of going to -2.
    PutGod(TileOutside(water), K::Water, 8);
    PlayAbility(A::ReduceMaxEnergyOfPowerCrystals, center);
    EXPECT_EQ(water->maxProgress, 7);
    EXPECT_TRUE(water->bonusActivated);
    EXPECT_EQ(stone->maxProgress, 0);
    EXPECT_TRUE(stone->bonusActivated);
    EXPECT_EQ(snow->maxProgress, 31);
    EXPECT_FALSE(snow->bonusActivated);
    EXPECT_EQ(wood->maxProgress, 20);
}

TEST_F(CrystalAbilityTest, TheOnlyInactiveCrystalGetsBothBonusRaises) {
    KingdomUIController* water = Set(K::Water, 12, false, 2);
    PlayAbility(A::IncreasePowerCrystalBonus, center);
    PlayAbility(A::IncreasePowerCrystalBonus, Around(center)[0]);
    // Each of the two plays adds 2, and the text shows the sum 2 + 4.
    EXPECT_EQ(water->bonusExtraValue, 4);
    EXPECT_EQ(water->bonusValueText->drawable.text, "+6");
}

TEST_F(CrystalAbilityTest, ActivatingWithEveryCrystalActiveChangesNothing) {
    HexTile* other = PutGod(FarTiles()[0], K::Water, 2);
    HexTile* placed = PlayAbility(A::ActivateInactivePowerCrystal, center, 1);
    EXPECT_EQ(placed->hextileValue, 1);
    EXPECT_EQ(other->hextileValue, 2);
}

TEST_F(CrystalAbilityTest, AWaitingCardGains7BeforeTheBonusReachesTheTargets) {
    KingdomUIController* water = Set(K::Water, 30, false, 5);
    ASSERT_FALSE(water->targetHextiles.empty());
    HexTile* target = PutGod(water->targetHextiles[0], K::Snow, 1);
    Card* waiting = Deal(1, Record(A::DraftGain7WhenCrystalActivates, K::Stone, 2), true);
    HexTile* waitingGod = waiting->currentHexTile.Get();

    Deal(0, Record(A::ActivateInactivePowerCrystal));
    HexTile* placeOn = TileOutside(water);
    // The wait below ends once canTap is true, so it has to be false before the placement starts
    // or the wait could end at once.
    game->canTap = false;
    SlotCard(0)->cardIsVisible = false;
    // Started directly instead of through PlayAbility, so that the condition below can look at
    // both values while the placement is still running.
    game->Start(game->CoAddHexTileToBoard(SlotCard(0), SlotCard(0)->currentHexTile.Get(), placeOn));
    uint64_t reactionFrame = 0, bonusFrame = 0;
    ASSERT_TRUE(engine.RunUntil(
        [&] {
            const uint64_t frame = engine.time().frameCount;
            // The waiting god goes from 2 to 9 and the target from 1 to 6. Zero means not seen
            // yet, so the first frame with the value is the one kept.
            if (!reactionFrame && waitingGod->hextileValue == 9)
                reactionFrame = frame;
            if (!bonusFrame && target->hextileValue == 6)
                bonusFrame = frame;
            return game->canTap;
        },
        100000));

    EXPECT_TRUE(water->bonusActivated);
    ASSERT_NE(reactionFrame, 0u);
    ASSERT_NE(bonusFrame, 0u);
    // Strictly less: both changes showing up in the same frame would fail.
    EXPECT_LT(reactionFrame, bonusFrame);
}

TEST_F(CrystalAbilityTest, AResetCrystalThatStillReachesItsTargetActivatesAgain) {
    KingdomUIController* water = Set(K::Water, 6, true, 1, 2);
    water->extraValue = 1;
    // The feeder counts towards the crystal and, standing on a target tile, also receives its
    // bonus. Its 10 alone reaches the target of 6.
    HexTile* feeder = PutGod(water->targetHextiles[0], K::Water, 10);
    PlayAbility(A::ResetActivePowerCrystal, TileOutside(water));
    EXPECT_TRUE(water->bonusActivated);
    // Both extra values survive the reset.
    EXPECT_EQ(water->bonusExtraValue, 2);
    EXPECT_EQ(water->extraValue, 1);
    EXPECT_EQ(feeder->hextileValue, 13); // its bonus of 1 + 2 paid again
}

TEST_F(CrystalAbilityTest, AResetCrystalBelowItsTargetStaysInactive) {
    KingdomUIController* water = Set(K::Water, 24, true, 4);
    HexTile* feeder = PutGod(water->targetHextiles[0], K::Water, 3);
    PlayAbility(A::ResetActivePowerCrystal, TileOutside(water));
    EXPECT_FALSE(water->bonusActivated);
    EXPECT_EQ(water->kingdomValue, 3);
    // 3 falls short of 24, so nothing is paid; the bonus of 4 would show as 7.
    EXPECT_EQ(feeder->hextileValue, 3);
}

} // namespace
} // namespace tessmoor
