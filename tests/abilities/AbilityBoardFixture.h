#pragma once
// The ability scene with the catalogue's own cards: gods and draft cards are named by card, so
// that the abilities that look at card names (FireCreature5, WaterCreature5, cards of the played
// card's name) meet the records they meet in a game. Board tiles are (x, y) grid positions. The
// crystals get targets no test reaches, and the deck deals no card that reacts from the draft,
// so that nothing but the ability under test changes a value.
#include "abilities/AbilitySceneFixture.h"

#include <optional>
#include <string>

namespace tessmoor {

class AbilityBoardFixture : public AbilitySceneFixture {
public:
    static constexpr float kUnreachableTarget = 100000;

    AbilityBoardFixture() {
        for (KingdomUIController* crystal : board->kingdomUIs)
            crystal->maxProgress = kUnreachableTarget;
        // Cards that act from the draft once dealt (changing colours, copying the played god,
        // refresh costs and refresh gains) come only where a test deals them.
        for (CardName name : {CardName::SnowCreature7, CardName::WaterCreature8, CardName::SnowCreature9,
                              CardName::WoodCreature8, CardName::DesertCreature11})
            draft->RemoveCardFromDeck(*data->FindCard(name));
        // The scene is set up: the player may act.
        game->canTap = true;
    }

    // The tests' tables arrange the scene through these.
    using AbilitySceneFixture::board;
    using AbilitySceneFixture::draft;
    using AbilitySceneFixture::game;
    using AbilitySceneFixture::Record;

    // A fresh record of the catalogue card of that name.
    CardRef Record(CardName name) const {
        const CardRef found = data->FindCard(name);
        EXPECT_TRUE(found) << ToString(name);
        return Clone(*found);
    }

    HexTile* Tile(int x, int y) const { return board->TileAt(x, y); }
    HexTile* GodAt(int x, int y) const { return Tile(x, y)->currentCreature.Get(); }

    // A god of that card on the free tile at (x, y), of the card's kingdom unless given; its
    // ability does not run.
    HexTile& PutGod(int x, int y, CardName name, int32_t value, std::optional<KingdomType> kingdom = {}) {
        SummonCreatureData d;
        d.cardData = Record(name);
        d.value = value;
        d.kingdomType = kingdom.value_or(d.cardData->kingdomType);
        d.godName = d.cardData->godName;
        RunAbilities(abilities->CoSummonCreature(d, Tile(x, y), false));
        HexTile* god = GodAt(x, y);
        EXPECT_NE(god, nullptr) << "(" << x << ", " << y << ") was not free";
        return *god;
    }

    // A card of that name shown in the slot, its god of the given value (the card's own value
    // when not given). As a deal does, no card of that name is dealt again from the deck.
    Card& Deal(int slot, CardName name, std::optional<int32_t> value = {}, bool locked = false) {
        const CardRef record = Record(name);
        draft->RemoveCardFromDeck(*record);
        Card& card = *AbilitySceneFixture::Deal(slot, record, locked);
        if (value) {
            card.currentHexTile->hextileValue = *value;
            card.currentHexTile->UpdateUI();
        }
        return card;
    }
    Card& DealLocked(int slot, CardName name, std::optional<int32_t> value = {}) {
        return Deal(slot, name, value, true);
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

    // A row holding only a current gem of that value, and an empty pile.
    void SetGem(int32_t value) { SetGems({-1, -1, -1, value}, {}); }
    int32_t Gem() const { return gems->currentManaGem ? gems->currentManaGem->value : -1; }

    // Plays the card of `slot` onto (x, y) and runs the whole turn; returns the played god, or
    // null once it has left the board.
    HexTile* Play(int slot, int x, int y) {
        Card* card = SlotCard(slot);
        EXPECT_TRUE(card && card->currentHexTile) << "slot " << slot << " has no card to play";
        if (!card || !card->currentHexTile)
            return nullptr;
        Handle<HexTile> played(card->currentHexTile.Get());
        AbilitySceneFixture::Play(slot, Tile(x, y));
        return played.Get();
    }

    // The player's refresh, run until the player may act again.
    void Refresh() {
        game->Refresh();
        ASSERT_TRUE(engine.RunUntil([this] { return game->canTap || game->gameEnd; }, 100000));
    }

    size_t CountLog(const std::string& line) const { return CountLogLines(line); }

    // Every card and god taken from the pool is in use: a card in a slot or on a pile, a god
    // on the board or on a draft card. Anything else has been lost on the way.
    void ExpectNothingLost() {
        size_t cards = 0;
        size_t gods = board->gameHexTiles.size();
        for (int i = 0; i < DraftController::kSlotCount; ++i) {
            cards += draft->SlotDeck(i).size();
            if (const Card* card = draft->SlotCard(i)) {
                cards += 1;
                gods += card->currentHexTile ? 1 : 0;
            }
        }
        EXPECT_EQ(Pool().TakenCount(Card::kTemplateName), cards) << "cards out of the pool that no slot or pile holds";
        EXPECT_EQ(Pool().TakenCount(HexTile::kTemplateName), gods) << "gods out of the pool that nothing holds";
    }
};

} // namespace tessmoor
