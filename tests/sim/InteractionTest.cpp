// The touch interaction of a real game scene, driven by synthetic fingers at world points
// exactly as a player's would be: dragging a god onto the board, cancelled drags, locking
// by tap and the tooltip of a placed god.
#include "core/InteractionController.h"
#include "core/KingdomUIController.h"
#include "core/view/HexTileUI.h"
#include "ui/UIUtility.h"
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

// The colour of a free tile's icon of `kingdom` (the first one it has).
Color IconColor(const HexTile& tile, KingdomType kingdom) {
    const auto& types = tile.kingdomTypes;
    const auto at = std::find(types.begin(), types.end(), kingdom) - types.begin();
    return tile.hexTileUI->kingdomIcons[types.size() - 1][static_cast<std::size_t>(at)]->color;
}

TEST_F(InteractionTest, HoldingACrystalLightsItsTargetTilesUntilTheFingerLifts) {
    // A crystal with a placed god on one of its target tiles and free ones besides.
    auto [card, tile] = CardAndTile(true);
    ASSERT_NE(card, nullptr);
    KingdomUIController* crystal = nullptr;
    for (KingdomUIController* c : gc().boardController->kingdomUIs)
        if (std::find(c->targetHextiles.begin(), c->targetHextiles.end(), tile) != c->targetHextiles.end())
            crystal = c;
    ASSERT_NE(crystal, nullptr);
    DragToTile(card, tile);
    ASSERT_TRUE(game_->WaitUntilSettled());
    Log::Clear();

    const Color lit = UIUtility::HexToColor("#9FB7FD"), rest = UIUtility::HexToColor("#2B3046");
    const Vec3 at = crystal->crystalButtonCanvas->WorldPosition();
    touch().Began(at);
    for (int i = 0; i < 20; ++i)
        touch().Moved(at);
    EXPECT_TRUE(crystal->crystalHighlightActive);
    EXPECT_EQ(CountLogLines("Show Crystal tiles for " + std::string(ToString(crystal->kingdomType))), 1);
    int freeTiles = 0;
    for (HexTile* target : crystal->targetHextiles) {
        if (target->currentCreature) {
            EXPECT_FLOAT_EQ(target->hexTileUI->boardHexHighlight->color.a, 1.0f);
            continue;
        }
        ++freeTiles;
        EXPECT_EQ(IconColor(*target, crystal->kingdomType), lit);
        // Its icons of other kingdoms stay dark.
        for (KingdomType other : target->kingdomTypes) {
            if (other != crystal->kingdomType) {
                EXPECT_EQ(IconColor(*target, other), rest);
            }
        }
    }
    EXPECT_GT(freeTiles, 0);
    // A tile the crystal does not point at stays dark.
    for (HexTile* other : gc().boardController->gridHexTiles) {
        const auto& targets = crystal->targetHextiles;
        if (std::find(targets.begin(), targets.end(), other) == targets.end() && !other->currentCreature &&
            !other->kingdomTypes.empty()) {
            EXPECT_EQ(other->hexTileUI->kingdomIcons[other->kingdomTypes.size() - 1][0]->color, rest);
        }
    }

    touch().Ended(at);
    game_->engine().RunFor(0.5);
    EXPECT_FALSE(crystal->crystalHighlightActive);
    EXPECT_EQ(CountLogLines("Hide Crystal tiles"), 1);
    for (HexTile* target : crystal->targetHextiles) {
        EXPECT_FLOAT_EQ(target->hexTileUI->boardHexHighlight->color.a, 0.0f);
        if (!target->currentCreature) {
            EXPECT_EQ(IconColor(*target, crystal->kingdomType), rest);
        }
    }

    // Not after the game has ended.
    gc().gameEnd = true;
    touch().Tap(at);
    EXPECT_FALSE(crystal->crystalHighlightActive);
    EXPECT_EQ(CountLogLines("Show Crystal tiles for " + std::string(ToString(crystal->kingdomType))), 1);
}

TEST_F(InteractionTest, ACrystalShowsNothingWhileACardIsDragged) {
    KingdomUIController* crystal = gc().boardController->kingdomUIs.front();
    gc().interactionController->isDraggingCard = true;
    crystal->DisplayCrystalTiles();
    EXPECT_FALSE(crystal->crystalHighlightActive);
    gc().interactionController->isDraggingCard = false;
    crystal->DisplayCrystalTiles();
    EXPECT_TRUE(crystal->crystalHighlightActive);
    // The drag keeps its own lights: a release during one leaves them.
    gc().interactionController->isDraggingCard = true;
    crystal->HideCrystalTiles();
    EXPECT_TRUE(crystal->crystalHighlightActive);
}

} // namespace
} // namespace tessmoor::sim
