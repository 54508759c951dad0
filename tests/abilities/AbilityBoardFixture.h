#pragma once
// The whole game scene, started the way the app starts it, then cleared down to a small board
// that a test fills by hand: gods of chosen cards and values on chosen tiles, chosen cards in
// the draft slots, piles of chosen sizes. The board tiles carry no kingdom types (so every
// placement is free and always possible) and the crystals have targets no test reaches, so
// that nothing but the ability under test changes a value. A test then plays a draft card onto
// a tile through the turn engine's placement and checks the outcome once the turn is over.
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/DraftSlotController.h"
#include "core/GameController.h"
#include "core/GameDataManager.h"
#include "core/HexTile.h"
#include "core/KingdomUIController.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/SceneNames.h"
#include "core/view/HexTileUI.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "shell/Scenes.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace tessmoor {

class AbilityBoardFixture : public ::testing::Test {
public:
    static constexpr float kUnreachableTarget = 100000;

    void SetUp() override {
        EngineRandom::SeedForTesting(7);
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        Log::SetEnabled(true);
        Log::Clear();
        SetNextGame({});
        RegisterGameScenes(engine.scenes());
        engine.scenes().LoadSceneNow(kSplashScene);
        ASSERT_TRUE(engine.RunUntil(
            [] { return GameController::Instance() && GameController::Instance()->IsReady(); }, 200000));
        gc = GameController::Instance();
        board = gc->boardController;
        draft = gc->draftController;
        ClearBoardAndDraft();
        Log::Clear();
    }

    void TearDown() override {
        Log::Clear();
        Log::SetEnabled(false);
    }

    ObjectPool& Pool() { return engine.scenes().Pool("Game"); }

    CardRef Record(CardName name) {
        const CardRef found = GameDataManager::Instance()->FindCard(name);
        EXPECT_TRUE(found) << ToString(name);
        return Clone(*found);
    }

    HexTile* Tile(int x, int y) const { return board->TileAt(x, y); }

    // An empty board of untyped tiles, unreachable crystals, empty slots; the piles stay.
    void ClearBoardAndDraft() {
        for (const Handle<HexTile>& god : board->gameHexTiles)
            if (god)
                Pool().Return(god->node());
        board->gameHexTiles.clear();
        for (HexTile* tile : board->gridHexTiles) {
            tile->currentCreature = nullptr;
            tile->kingdomTypes.clear();
            tile->SetColliderEnabled(true);
        }
        for (KingdomUIController* crystal : board->kingdomUIs) {
            crystal->maxProgress = kUnreachableTarget;
            crystal->bonusActivated = false;
        }
        for (int i = 0; i < DraftController::kSlotCount; ++i)
            EmptySlot(i);
    }

    void EmptySlot(int slot) {
        DraftSlotController& s = *draft->draftSlots[static_cast<size_t>(slot)];
        if (Card* card = s.currentDraftCard.Get())
            Pool().Return(card->node());
        s.currentDraftCard = nullptr;
    }

    // Leaves `count` face-down cards on the pile of a slot.
    void SetPileSize(int slot, size_t count) {
        auto& pile = draft->SlotDeck(slot);
        while (pile.size() > count) {
            if (pile.back())
                Pool().Return(pile.back()->node());
            pile.pop_back();
        }
        ASSERT_EQ(pile.size(), count) << "the pile of slot " << slot << " is smaller than asked";
    }

    // A god of that card standing on the tile at (x, y), as if it had been played before.
    HexTile& PutGod(int x, int y, CardName name, int32_t value, std::optional<KingdomType> kingdom = {}) {
        HexTile* tile = Tile(x, y);
        EXPECT_TRUE(tile && tile->IsFree());
        Node& node = Pool().Take(HexTile::kTemplateName, tile->node());
        HexTile& god = *node.GetComponent<HexTile>();
        god.Setup(false);
        god.cardData = Record(name);
        god.hextileValue = value;
        god.kingdomType = kingdom.value_or(god.cardData->kingdomType);
        god.godName = god.cardData->godName;
        god.x = tile->x;
        god.y = tile->y;
        god.currentBoardHex = tile;
        node.localPosition = {};
        node.localScale = {1, 1, 1};
        god.UpdateUI();
        tile->currentCreature = &god;
        tile->SetColliderEnabled(false);
        board->gameHexTiles.push_back(&god);
        return god;
    }

    // Shows a card of that name in the slot, its god of the given value (the card's own value
    // when not given), replacing whatever the slot showed.
    Card& Deal(int slot, CardName name, std::optional<int32_t> value = {}) {
        EmptySlot(slot);
        DraftSlotController& s = *draft->draftSlots[static_cast<size_t>(slot)];
        Node& cardNode = Pool().Take(Card::kTemplateName, s.node());
        cardNode.localPosition = {};
        Card& card = *cardNode.GetComponent<Card>();
        Node& godNode = Pool().Take(HexTile::kTemplateName, card.GodAnchor());
        HexTile& god = *godNode.GetComponent<HexTile>();
        const CardRef record = Record(name);
        // As a deal does: no card of that name is dealt again from the deck.
        draft->RemoveCardFromDeck(*record);
        card.currentHexTile = &god;
        god.cardData = record;
        god.slotIndex = slot;
        card.Setup(record);
        if (value) {
            god.hextileValue = *value;
            god.UpdateUI();
        }
        s.currentDraftCard = &card;
        card.draftSlotIndex = slot;
        return card;
    }

    Card& DealLocked(int slot, CardName name, std::optional<int32_t> value = {}) {
        Card& card = Deal(slot, name, value);
        card.isLocked = true;
        return card;
    }

    void SetGem(int32_t value) {
        ManaGemItemController* gem = gc->manaGemController->currentManaGem.Get();
        ASSERT_NE(gem, nullptr);
        gem->value = value;
    }

    // The god the card in `slot` carries, played onto (x, y) through the turn engine's
    // placement; runs until the turn is over and the player may act again (or the game ended).
    HexTile* Play(int slot, int x, int y) {
        Card* card = draft->SlotCard(slot);
        EXPECT_TRUE(card && card->currentHexTile) << "slot " << slot << " has no card to play";
        if (!card || !card->currentHexTile)
            return nullptr;
        HexTile* god = card->currentHexTile.Get();
        Handle<HexTile> played(god);
        gc->canTap = false;
        gc->Start(gc->CoAddHexTileToBoard(card, god, Tile(x, y)));
        EXPECT_TRUE(engine.RunUntil([this] { return gc->canTap || gc->gameEnd; }, 200000));
        return played.Get();
    }

    HexTile* GodAt(int x, int y) const { return Tile(x, y)->currentCreature.Get(); }

    // Every card and god taken from the pool is in use: a card in a slot or on a pile, a god
    // on the board or on a draft card. Anything else has been lost on the way.
    void ExpectNothingLost() const {
        ObjectPool& pool = Engine::Get().scenes().Pool("Game");
        size_t cards = 0;
        size_t gods = board->gameHexTiles.size();
        for (int i = 0; i < DraftController::kSlotCount; ++i) {
            cards += draft->SlotDeck(i).size();
            if (const Card* card = draft->SlotCard(i)) {
                cards += 1;
                gods += card->currentHexTile ? 1 : 0;
            }
        }
        EXPECT_EQ(pool.TakenCount(Card::kTemplateName), cards)
            << "cards out of the pool that no slot or pile holds";
        EXPECT_EQ(pool.TakenCount(HexTile::kTemplateName), gods) << "gods out of the pool that nothing holds";
    }

    size_t CountLog(const std::string& line) const {
        const auto& lines = Log::Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    Engine engine{ClockMode::Virtual};
    GameController* gc = nullptr;
    BoardController* board = nullptr;
    DraftController* draft = nullptr;
};

} // namespace tessmoor
