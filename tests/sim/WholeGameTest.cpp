// Whole games and the turn engine's rules, played through touches on a real game scene:
// price and payment, refresh costs, unlocking by drag, and both ways a game ends.
#include "core/GamePool.h"
#include "core/KingdomUIController.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/view/UIController.h"
#include "platform/ObjectPool.h"
#include "sim/GameSceneFixture.h"

namespace tessmoor::sim {
namespace {

class WholeGameTest : public GameSceneFixture {
protected:
    // The gem is looked up anew on each call and may be null. Tests keep an earlier pointer beside
    // it to tell whether the same gem is still the current one.
    ManaGemItemController* CurrentGem() const { return gc().manaGemController->currentManaGem.Get(); }

    // A failed assertion in here leaves this helper only, and the calling test carries on. Waiting
    // until the scene settles matters because the cost and the new cards are not in place when the
    // tap returns.
    void TapRefresh() {
        touch().Tap(gc().uIController->refreshButton->WorldPosition());
        ASSERT_TRUE(game_->WaitUntilSettled());
    }

    // Lets the game-over sequence score the gems and finish.
    void RunOut() { game_->engine().RunFor(30.0); }
};

TEST_F(WholeGameTest, GamesPlayedToTheEndScoreTheGemsLeftAndKeepTheInvariants) {
    for (GameMode mode : {GameMode::normal, GameMode::weekly}) {
        for (int seed : {3, 8, 21}) {
            SCOPED_TRACE(std::string(ToString(mode)) + " seed " + std::to_string(seed));
            // The sound counts below expect exactly one ending in each pass, so they rely on Boot
            // starting a fresh count for each mode and seed.
            Boot(mode, seed);
            const GameReport report = game_->Play();
            ASSERT_FALSE(report.failure) << *report.failure << " at turn " << report.failedTurn;
            // Play returns before the gems left are scored. Without this wait the pile, the row
            // and the score would be read in the middle of the sequence.
            RunOut();
            EXPECT_TRUE(gc().gameEnd);
            EXPECT_EQ(CountSounds("BoardCompleted") + CountSounds("BoardFail"), 1);
            // The board is full when as many tiles hold a creature as the grid has. That alone
            // decides between the two ending sounds; the sum above already makes sure that just
            // one was played.
            const bool full = gc().boardController->gameHexTiles.size() == gc().boardController->gridHexTiles.size();
            EXPECT_EQ(CountSounds("BoardCompleted"), full ? 1 : 0);
            // Every gem left, in the row and the pile, went into the score.
            EXPECT_TRUE(gc().manaGemController->manaGemPile.empty());
            for (const auto& gem : gc().manaGemController->manaGems)
                EXPECT_FALSE(gem);
            // The report was taken before RunOut, so its gem total must already equal what the
            // finished sequence adds up to.
            EXPECT_EQ(gc().manaGemScore, report.gemsScored);
            EXPECT_EQ(gc().score, gc().uIController->ComputeScore());
            EXPECT_EQ(game_->CheckInvariants(), std::nullopt);
        }
    }
}

TEST_F(WholeGameTest, APlacementPaysTheTilesPriceFromTheCurrentGemAtTheNextTurn) {
    // A value of 4 leaves room for the payment: 4 less the price of 2 leaves 2, so the gem
    // survives and can be read again after the turn.
    CurrentGem()->value = 4;
    ManaGemItemController* gem = CurrentGem();
    // A tile of two kingdom types that the card's affinity does not lower costs 2.
    Card* card = gc().draftController->SlotCard(0);
    // The loop keeps the last free tile that fits; which one it is does not matter, as long as its
    // price is 2.
    HexTile* tile = nullptr;
    for (HexTile* t : gc().boardController->gridHexTiles)
        if (!t->currentCreature && GameController::PriceOfTile(*t, *card->cardData) == 2)
            tile = t;
    ASSERT_NE(tile, nullptr);
    DragToTile(card, tile);
    ASSERT_TRUE(game_->WaitUntilSettled());
    // This must hold before the value is read, because a gem that was emptied is destroyed and the
    // old pointer would be of no use.
    ASSERT_EQ(CurrentGem(), gem);
    EXPECT_EQ(gem->value, 2);

    // A tile with no kingdom type is free.
    Card* next = gc().draftController->SlotCard(1);
    HexTile* plain = nullptr;
    for (HexTile* t : gc().boardController->gridHexTiles)
        if (!t->currentCreature && t->kingdomTypes.empty())
            plain = t;
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(next, nullptr);
    // The record is taken before the drag, so the comparison below does not need the draft card
    // once it has been placed.
    const CardRef record = next->cardData;
    DragToTile(next, plain);
    ASSERT_TRUE(game_->WaitUntilSettled());
    ASSERT_TRUE(plain->currentCreature);
    EXPECT_EQ(plain->currentCreature->cardData, record);
    EXPECT_EQ(CurrentGem(), gem);
    EXPECT_EQ(gem->value, 2);
}

// The gem goes from 3 to 2 on the first refresh, and the second takes all that is left, whatever
// its value, which the label announces as X. The cost counter moves to 2 and then 3, and the free
// refresh leaves it at 3.
TEST_F(WholeGameTest, TheFirstRefreshOfATurnTakesOneTheNextEmptiesTheGemAFreeOneTakesNothing) {
    CurrentGem()->value = 3;
    ManaGemItemController* gem = CurrentGem();
    EXPECT_EQ(gc().uIController->refeshText->drawable.text, "-1");

    TapRefresh();
    EXPECT_EQ(CurrentGem(), gem);
    EXPECT_EQ(gem->value, 2);
    EXPECT_EQ(gc().refreshCostCounter, 2);
    EXPECT_EQ(gc().uIController->refeshText->drawable.text, "X");

    TapRefresh();
    // From here the old pointer is compared but never followed, since its gem is gone.
    EXPECT_NE(CurrentGem(), nullptr);
    EXPECT_NE(CurrentGem(), gem) << "the emptied gem is destroyed and the row moves up";
    EXPECT_EQ(gc().refreshCostCounter, 3);
    EXPECT_EQ(gc().amountOfRefreshes, 2);

    gc().nextRefreshDoesNotCostMana = true;
    const int value = CurrentGem()->value;
    TapRefresh();
    EXPECT_EQ(CurrentGem()->value, value);
    EXPECT_EQ(gc().refreshCostCounter, 3);
    // The free refresh uses up its flag, so the one after it would cost again.
    EXPECT_FALSE(gc().nextRefreshDoesNotCostMana);
    EXPECT_EQ(game_->CheckInvariants(), std::nullopt);
}

TEST_F(WholeGameTest, LiftingALockedCardsGodUnlocksIt) {
    Card* card = gc().draftController->SlotCard(0);
    touch().Tap(gc().uIController->lockButton->WorldPosition());
    // The button's tap needs a moment to take effect before the tap on the card can mean that this
    // card is to be locked.
    game_->engine().RunFor(0.3);
    touch().Tap(card->node().WorldPosition());
    ASSERT_TRUE(game_->WaitUntilSettled());
    ASSERT_TRUE(card->isLocked);
    ASSERT_FALSE(gc().canLockCard);

    const Vec3 from = card->node().WorldPosition();
    touch().Began(from);
    // The finger rises in twelve equal steps to the full lift. The checks that follow run before
    // the touch ends, so they show that the lift itself unlocks the card and not the release.
    for (int i = 1; i <= 12; ++i)
        touch().Moved(from + Vec3{0, kLift * static_cast<float>(i) / 12.0f, 0});
    EXPECT_FALSE(card->isLocked);
    EXPECT_TRUE(gc().canLockCard);
    EXPECT_EQ(CountSounds("ButtonUnlock"), 1);
    touch().Ended(from + Vec3{0, kLift, 0});
    ASSERT_TRUE(game_->WaitUntilSettled());
}

TEST_F(WholeGameTest, WhenNoGemLeftCanPayForAnyFreeTileTheGameEndsWithBoardFail) {
    // One gem of value 1 left in all: the row's waiting places and the pile are empty.
    ManaGemController& mana = *gc().manaGemController;
    mana.manaGemPile.clear();
    // The numbers are chosen so that one placement decides the game: the gem of 1 pays the price
    // of 1 and is used up, nothing is left to move into its place, and every other tile costs
    // something.
    CurrentGem()->value = 1;
    Card* card = gc().draftController->SlotCard(0);
    HexTile* last = nullptr;
    for (HexTile* t : gc().boardController->gridHexTiles) {
        // Every other free tile gets three kingdom types that no single gem can pay.
        if (!last && GameController::PriceOfTile(*t, *card->cardData) == 1) {
            last = t;
            continue;
        }
        t->kingdomTypes = {KingdomType::Stone, KingdomType::Fire, KingdomType::Snow};
    }
    ASSERT_NE(last, nullptr);
    for (int place = 0; place < 3; ++place)
        if (auto& waiting = mana.manaGems[static_cast<std::size_t>(place)]) {
            // The gem's node goes back to the pool before the row lets go of it, as the node is
            // reached through that reference. Clearing the place afterwards keeps the row from
            // pointing at a pooled object.
            GamePool().Return(waiting->node());
            waiting = nullptr;
        }

    DragToTile(card, last);
    ASSERT_TRUE(game_->WaitUntilSettled());
    RunOut();
    EXPECT_TRUE(gc().gameEnd);
    EXPECT_EQ(CountSounds("BoardFail"), 1);
    EXPECT_EQ(CountSounds("BoardCompleted"), 0);
    EXPECT_FALSE(gc().manaGemController->currentManaGem);
}

} // namespace
} // namespace tessmoor::sim
