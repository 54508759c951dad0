/*
 * Tests the steps around an ability rather than its arithmetic: copying the last ability, running
 * one twice, summoning, destroying, handing cards back to the pool, and the draft refresh. Most
 * tests play cards through the whole turn and then read the god's value together with state the
 * game keeps between turns, such as lastPlayedAbility and canUseAbilityTwice. Where a moment
 * inside a sequence matters, a test starts the coroutine itself and steps the engine up to that
 * moment. The refresh tests use locked cards that react while they wait in the draft.
 */
#include "AbilitySceneFixture.h"

namespace tessmoor {
namespace {

using A = CardAblilty;
using K = KingdomType;

class TriggerStepTest : public AbilitySceneFixture {
protected:
    void SetUp() override {
        SetGems({4, 4, 4, 4}, {4, 4, 4});
        // The one tile with types at the start: Gain3ForEachTileType played here adds 3 * 2 = 6,
        // so each run of the ability can be read off the god's value.
        twoTypes = Around(center)[0];
        twoTypes->kingdomTypes = {K::Water, K::Stone};
    }
    HexTile* twoTypes = nullptr;
};

TEST_F(TriggerStepTest, ACopyPlayedFirstInTheSceneRunsNothingAndThenCopiesTheLastAbility) {
    HexTile* copy = PlayAbility(A::CopyLastPlayedAbility, twoTypes, 2);
    EXPECT_EQ(copy->hextileValue, 2);
    EXPECT_EQ(game->lastPlayedAbility, A::CopyLastPlayedAbility);
    EXPECT_EQ(CountLogLines("Card Ability: CopyLastPlayedAbility"), 0u);

    // The centre has no types, so this play gains nothing; it is here to become the last ability
    // played.
    PlayAbility(A::Gain3ForEachTileType, center, 1);
    HexTile* second = Around(center)[1];
    second->kingdomTypes = {K::Water, K::Snow};
    HexTile* copier = PlayAbility(A::CopyLastPlayedAbility, second, 1);
    // 1 + 3 * 2 = 7, counted on the copier's own tile. The copied ability, not the copy, is then
    // recorded as last played.
    EXPECT_EQ(copier->hextileValue, 7);
    EXPECT_EQ(game->lastPlayedAbility, A::Gain3ForEachTileType);
    EXPECT_EQ(CountLogLines("Copy ability: Gain3ForEachTileType"), 1u);
}

TEST_F(TriggerStepTest, AnAbilityPlayedAfterRunTwiceRunsTwiceASecondApart) {
    PlayAbility(A::NextCreatureUsesAbilityTwice, center);
    EXPECT_TRUE(game->canUseAbilityTwice);

    // Started by hand because Play returns only after the turn, when both runs are over. The god
    // is fetched before the card is played so that its value can be watched as it changes: 1, then
    // 7, then 13.
    Deal(0, Record(A::Gain3ForEachTileType, K::Fire, 1));
    HexTile* god = SlotCard(0)->currentHexTile.Get();
    // Must be false before the start, or the last wait for canTap would end at once.
    game->canTap = false;
    SlotCard(0)->cardIsVisible = false;
    game->Start(game->CoAddHexTileToBoard(SlotCard(0), god, twoTypes));
    ASSERT_TRUE(engine.RunUntil([&] { return god->hextileValue == 7; }, 100000));
    const double firstRun = engine.time().time;
    ASSERT_TRUE(engine.RunUntil([&] { return god->hextileValue == 13; }, 100000));
    EXPECT_GE(engine.time().time - firstRun, 1.0);
    ASSERT_TRUE(engine.RunUntil([&] { return game->canTap; }, 100000));
    // Still 13 at the end of the turn, so there was no third run.
    EXPECT_EQ(god->hextileValue, 13);
    EXPECT_FALSE(game->canUseAbilityTwice);
}

TEST_F(TriggerStepTest, ACopyDoesNotUseUpRunTwice) {
    PlayAbility(A::NextCreatureUsesAbilityTwice, center);
    PlayAbility(A::CopyLastPlayedAbility, Around(center)[3]);
    EXPECT_TRUE(game->canUseAbilityTwice);
    // One run from the card itself and one from the copy; a doubled copy would have logged a
    // third.
    EXPECT_EQ(CountLogLines("Card Ability: NextCreatureUsesAbilityTwice"), 2u);

    HexTile* god = PlayAbility(A::Gain3ForEachTileType, twoTypes, 1);
    // 1 + 6 + 6: setting the flag a second time through the copy does not add further runs.
    EXPECT_EQ(god->hextileValue, 13);
    EXPECT_FALSE(game->canUseAbilityTwice);
}

TEST_F(TriggerStepTest, ASummonedGodRunsItsAbilityBeforeTheSummonEndsAndAdvancesNoTurn) {
    HexTile* neighbour = PutGod(Around(center)[2], K::Water, 1);
    SummonCreatureData d;
    d.cardData = Record(A::Value1CreaturesGain7, K::Snow, 1);
    d.value = 1;
    d.kingdomType = K::Snow;
    d.godName = GodOf(K::Snow);
    const int turn = game->turn;
    const size_t cardsLent = Pool().TakenCount("Card");
    int32_t seenWhenSummonEnded = 0;
    // Reads the neighbour straight after the await, since a look after RunAbilities could not tell
    // whether the ability ended before the summon did. The lambda is a named variable because the
    // coroutine uses its captures, which must outlive the run.
    auto summonThenLook = [&]() -> Co {
        co_await abilities->CoSummonCreature(d, center, true);
        seenWhenSummonEnded = neighbour->hextileValue;
    };
    RunAbilities(summonThenLook());

    EXPECT_EQ(seenWhenSummonEnded, 8);
    ASSERT_NE(center->currentCreature.Get(), nullptr);
    EXPECT_EQ(center->currentCreature->hextileValue, 8);
    EXPECT_EQ(game->lastPlayedAbility, A::Value1CreaturesGain7);
    EXPECT_EQ(game->turn, turn);
    EXPECT_EQ(Pool().TakenCount("Card"), cardsLent); // the carrier card went back
    EXPECT_EQ(board->gameHexTiles.size(), 2u);
}

TEST_F(TriggerStepTest, ADestroyedGodsTileIsFreeCountedAndPlayableAgain) {
    HexTile* victim = PutGod(Around(center)[0], K::Stone, 6);
    // Fetched first, as the tile can't be looked up through the god once it is destroyed.
    HexTile* tile = victim->currentBoardHex.Get();
    abilities->DestroyCreature(victim);
    EXPECT_TRUE(tile->IsFree());
    EXPECT_TRUE(tile->node().collider->enabled);
    ASSERT_EQ(game->destroyedCreatures.size(), 1u);
    EXPECT_EQ(game->destroyedCreatures[0].value, 6);
    EXPECT_EQ(game->destroyedCreatures[0].kingdomType, K::Stone);
    EXPECT_TRUE(board->gameHexTiles.empty());

    HexTile* counter = PlayAbility(A::Gain1ForEachEmptyAdjacentTile, center, 0);
    // 0 + 6: all six neighbours count as empty, the destroyed god's tile among them.
    EXPECT_EQ(counter->hextileValue, 6);
    HexTile* again = PlayAbility(A::Gain7ForEachDestroyedCreature, tile, 1);
    // 1 + 7 * 1: the destroyed god is still on record after the turn in between.
    EXPECT_EQ(again->hextileValue, 8);
    EXPECT_EQ(tile->currentCreature.Get(), again);
}

TEST_F(TriggerStepTest, RandomAbilitiesLeaveTheSeededGeneratorAlone) {
    PutGod(Around(center)[0], K::Water, 3);
    PutGod(Around(center)[1], K::Stone, 8);
    PutGod(FarTiles()[0], K::Snow, 2);
    // Gives ResetActivePowerCrystal an active crystal, while the others stay inactive for
    // ActivateInactivePowerCrystal.
    Crystal(K::Wood)->bonusActivated = true;
    for (A ability : {A::AdjacentCreaturesSwapValues, A::DoubleLowestCreatureValue, A::GainValueOfAdjacentCreature,
                      A::GainValueOfSmallestCreature, A::Lose1ManaGemAllCreatureGain1, A::GainOneExtraManaGem,
                      A::ActivateInactivePowerCrystal, A::ResetActivePowerCrystal, A::IncreasePowerCrystalBonus}) {
        const int32_t seededBefore = draft->randomSeedCalls;
        Card* card = Deal(1, Record(ability));
        HexTile* god = card->currentHexTile.Get();
        // Calls the controller directly, without the placement step, so the centre can serve for
        // each ability in turn.
        RunAbilities(abilities->CoTriggerAbility(ability, card, god, center));
        EXPECT_EQ(draft->randomSeedCalls, seededBefore) << ToString(ability);
    }
}

TEST_F(TriggerStepTest, APlayedCardLeavesItsSlotAndACardNoSlotHoldsGoesBackToThePool) {
    // A card an ability has taken out of its slot is in no slot when its ability is over.
    Card* parked = Deal(2, Record(A::None));
    draft->draftSlots[2]->currentDraftCard = nullptr;
    const size_t lent = Pool().TakenCount("Card");
    game->Start(game->CoTriggerAbility(parked->currentHexTile.Get(), nullptr, parked, false));
    engine.RunFor(1);
    EXPECT_EQ(Pool().TakenCount("Card"), lent - 1);

    // WaterCreature5 goes back at once and its slot is not touched.
    Card* water = Deal(1, Record(A::None, K::Water, 5, CardName::WaterCreature5));
    game->Start(game->CoTriggerAbility(water->currentHexTile.Get(), nullptr, water, false));
    engine.RunFor(1);
    EXPECT_FALSE(Pool().IsTaken(water->node()));

    PlayAbility(A::None, center);
    EXPECT_EQ(game->lastPlayedAbility, A::None);
    EXPECT_EQ(center->currentCreature->hextileValue, 1);
}

} // namespace
} // namespace tessmoor

namespace tessmoor {
namespace {

class ManualRefreshTest : public AbilitySceneFixture {
protected:
    // The last number is the current gem, here 3, with no pile behind the row.
    void SetUp() override { SetGems({2, 2, 2, 3}, {}); }
    void Refresh(bool asked) {
        game->canTap = false;
        game->Start(game->CoRefreshDraft(asked));
        ASSERT_TRUE(engine.RunUntil([&] { return game->canTap; }, 100000));
    }
};

TEST_F(ManualRefreshTest, AWaitingCardGivesARandomBoardGod3AndTheCrystalsAreRecounted) {
    HexTile* god = PutGod(center, KingdomType::Water, 4);
    // Locked, so that the refresh leaves the card in its slot. With one god on the board the
    // random choice can only fall on it: 4 + 3 = 7.
    Deal(0, Record(CardAblilty::GainWhenDraftIsRefreshed), true);
    Refresh(true);
    EXPECT_EQ(god->hextileValue, 7);
    EXPECT_EQ(Crystal(KingdomType::Water)->kingdomValue, 7);
    EXPECT_EQ(game->amountOfRefreshes, 1);

    // A refresh that was not asked for neither triggers the waiting card nor adds to the count.
    Refresh(false);
    EXPECT_EQ(god->hextileValue, 7);
    EXPECT_EQ(game->amountOfRefreshes, 1);
}

TEST_F(ManualRefreshTest, WithNoGodOnTheBoardTheRefreshStillRecounts) {
    Deal(0, Record(CardAblilty::GainWhenDraftIsRefreshed), true);
    // With no gods to add up, the recount must arrive at this extra value alone.
    Crystal(KingdomType::Stone)->extraValue = 5;
    Refresh(true);
    EXPECT_EQ(Crystal(KingdomType::Stone)->kingdomValue, 5);
}

TEST_F(ManualRefreshTest, AWaitingCardGains5OnlyWhileASlotDeckIsEmpty) {
    Card* waiting = Deal(1, Record(CardAblilty::GainValueWhenRefreshDraftWhileDeckEmpty, KingdomType::Snow, 2), true);
    Refresh(true);
    EXPECT_EQ(waiting->currentHexTile->hextileValue, 2);

    // The cards go back to the pool before the clear, which drops the handles needed to return
    // them. The emptied pile belongs to slot 2 and the waiting card sits in slot 1, so the empty
    // pile need not be its own.
    for (const Handle<Card>& pileCard : draft->SlotDeck(2))
        Pool().Return(pileCard->node());
    draft->SlotDeck(2).clear();
    Refresh(true);
    ASSERT_EQ(SlotCard(1), waiting);
    EXPECT_EQ(waiting->currentHexTile->hextileValue, 7);
}

} // namespace
} // namespace tessmoor
