// The touch interaction of a real game scene, driven by synthetic fingers at world points
// exactly as a player's would be: dragging a god onto the board, cancelled drags, locking
// by tap and the tooltip of a placed god.
#include "core/InteractionController.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/view/UIController.h"
#include "sim/GameSceneFixture.h"

namespace tessmoor::sim {
namespace {

class InteractionTest : public GameSceneFixture {
protected:
    // The card stands back where the draft put it and still carries its god.
    void ExpectCardBack(Card* card, HexTile* god, Vec3 cardLocal) const {
        EXPECT_TRUE(card->cardIsVisible);
        EXPECT_EQ(card->currentHexTile.Get(), god);
        EXPECT_NEAR(card->node().localPosition.x, cardLocal.x, 0.01f);
        EXPECT_NEAR(card->node().localPosition.y, cardLocal.y, 0.01f);
        EXPECT_TRUE(gc().boardController->gameHexTiles.empty());
        EXPECT_EQ(CountLogLines("Move To Board"), 0);
    }
};

TEST_F(InteractionTest, LiftedGodDroppedOnAnAcceptingTileIsPlacedAndTheTurnAdvances) {
    auto [card, tile] = CardAndTile(true);
    ASSERT_NE(card, nullptr);
    HexTile* god = card->currentHexTile.Get();
    const int turn = gc().turn;
    DragToTile(card, tile);
    EXPECT_FALSE(gc().canTap) << "input stays off while the placement runs";
    ASSERT_TRUE(game_->WaitUntilSettled());

    EXPECT_EQ(tile->currentCreature.Get(), god);
    EXPECT_EQ(god->currentBoardHex.Get(), tile);
    ASSERT_EQ(gc().boardController->gameHexTiles.size(), 1u);
    EXPECT_EQ(gc().boardController->gameHexTiles[0].Get(), god);
    EXPECT_EQ(gc().turn, turn + 1);
    EXPECT_EQ(game_->CheckInvariants(), std::nullopt);
}

TEST_F(InteractionTest, DragsThatDoNotReachAnAcceptingTileAreCancelled) {
    struct Case {
        const char* name;
        bool lift;
        bool acceptingTile;
    };
    for (const Case c : {Case{"god never leaves its card", false, true}, Case{"tile refuses the god", true, false}}) {
        SCOPED_TRACE(c.name);
        Boot(GameMode::normal, 31);
        if (!c.acceptingTile)
            // With an empty current gem only tiles the card's affinity pays for are taken.
            gc().manaGemController->currentManaGem->value = 0;
        auto [card, tile] = CardAndTile(c.acceptingTile);
        ASSERT_NE(card, nullptr);
        HexTile* god = card->currentHexTile.Get();
        const Vec3 cardLocal = card->node().localPosition;
        const Vec3 from = card->node().WorldPosition();
        // Without a lift the finger stays low, under the height at which the god leaves.
        const Vec3 to = c.lift ? tile->node().WorldPosition() : from + Vec3{60, 80, 0};
        if (c.lift)
            touch().DragAlong({from, from + Vec3{0, kLift, 0}, to});
        else
            touch().Drag(from, to);
        ASSERT_TRUE(game_->WaitUntilSettled());
        game_->engine().RunFor(0.5);
        ExpectCardBack(card, god, cardLocal);
        EXPECT_FALSE(tile->currentCreature);
        EXPECT_EQ(gc().turn, 1);
    }
}

TEST_F(InteractionTest, TapOnACardDuringTheLockSelectionLocksIt) {
    Card* card = gc().draftController->SlotCard(1);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gc().canLockCard);

    touch().Tap(gc().uIController->lockButton->WorldPosition());
    game_->engine().RunFor(0.3);
    ASSERT_EQ(gc().gameInteractionState, GameInteractionState::cardLock);
    touch().Tap(card->node().WorldPosition());
    EXPECT_FALSE(gc().canTap) << "no move starts while the selection closes";
    ASSERT_TRUE(game_->WaitUntilSettled());

    EXPECT_TRUE(card->isLocked);
    EXPECT_FALSE(gc().canLockCard);
    EXPECT_EQ(gc().gameInteractionState, GameInteractionState::build);
    for (int i : {0, 2})
        EXPECT_FALSE(gc().draftController->SlotCard(i)->isLocked) << "slot " << i;
}

TEST_F(InteractionTest, HoldingAPlacedGodShowsItsCardUntilTheFingerLifts) {
    auto [card, tile] = CardAndTile(true);
    ASSERT_NE(card, nullptr);
    HexTile* god = card->currentHexTile.Get();
    DragToTile(card, tile);
    ASSERT_TRUE(game_->WaitUntilSettled());
    Log::Clear();

    touch().Began(god->node().WorldPosition());
    for (int i = 0; i < 10; ++i)
        touch().Moved(god->node().WorldPosition());
    ASSERT_TRUE(gc().interactionController->tooltipCard);
    EXPECT_EQ(gc().interactionController->tooltipCard->cardData, god->cardData);
    EXPECT_EQ(CountLogLines("Add Tooltip"), 1);
    touch().Ended(god->node().WorldPosition());
    game_->engine().RunFor(0.5);
    EXPECT_FALSE(gc().interactionController->tooltipCard);
}

} // namespace
} // namespace tessmoor::sim
