#pragma once
// A headless game scene in which abilities run through the turn engine's placement path: the
// draft scene with the card ability controller, the layer manager, the effect templates and
// gem templates added. The board is the shipped one with every tile stripped of its kingdom
// types and every crystal inactive at target 36, so that nothing but the test's own set-up
// acts: a test gives tiles their types, puts gods on tiles, deals cards into slots, fills the
// gem row and plays a card onto a tile, which runs the whole turn (ability, next turn).
#include "abilities/CardAbilityController.h"
#include "core/DraftSceneFixture.h"
#include "core/Feedback.h"
#include "core/KingdomUIController.h"
#include "core/ManaGemItemController.h"
#include "core/view/CardUI.h"
#include "core/view/Effects.h"
#include "ui/LayerManager.h"

#include <set>
#include <vector>

namespace tessmoor {

class AbilitySceneFixture : public DraftSceneFixture {
protected:
    AbilitySceneFixture() {
        RegisterManaGemTemplates(Pool());
        RegisterFeedbackTemplates(Pool());
        RegisterEffectTemplates(Pool());
        Node& root = engine.scenes().SceneRoot();
        layers = &game->node().AddComponent<LayerManager>();
        layers->GC = game;
        game->layerManager = layers;
        game->HexTileAnchor = &root.CreateChild("HexTileAnchor");
        abilities = &game->node().AddComponent<CardAbilityController>();
        abilities->GC = game;
        game->cardAbilityController = abilities;
        abilities->ConnectReactions();
        gems = game->manaGemController;

        board->GenerateGameBoard(7);
        for (HexTile* tile : board->gridHexTiles)
            tile->kingdomTypes.clear();
        for (KingdomUIController* crystal : board->kingdomUIs)
            crystal->Setup(36, false, false);
        StartDraft();
        for (int i = 0; i < DraftController::kSlotCount; ++i)
            ClearSlot(i);
        center = FindCenter();
        Log::Clear();
    }

    // A tile with six neighbours.
    HexTile* FindCenter() const {
        for (HexTile* tile : board->gridHexTiles)
            if (board->GetAdjacentHexTiles(*tile).size() == 6)
                return tile;
        ADD_FAILURE() << "the board has no tile with six neighbours";
        return board->gridHexTiles.front();
    }
    std::vector<HexTile*> Around(const HexTile* tile) const { return board->GetAdjacentHexTiles(*tile); }
    // Tiles two or more steps from the centre that do not touch each other: those three or more
    // steps away first, then the rest, each group in grid order.
    std::vector<HexTile*> FarTiles() const {
        std::set<const HexTile*> ring{center}, twoSteps;
        for (HexTile* t : Around(center))
            ring.insert(t);
        for (const HexTile* t : ring)
            for (HexTile* n : Around(t))
                if (!ring.count(n))
                    twoSteps.insert(n);
        std::set<const HexTile*> blocked = ring;
        std::vector<HexTile*> far;
        for (bool wantTwoSteps : {false, true})
            for (HexTile* tile : board->gridHexTiles) {
                if (blocked.count(tile) || twoSteps.count(tile) != static_cast<size_t>(wantTwoSteps))
                    continue;
                far.push_back(tile);
                blocked.insert(tile);
                for (HexTile* t : Around(tile))
                    blocked.insert(t);
            }
        return far;
    }

    // A record of the catalogue's card `name`, changed to the given fields.
    CardRef Record(CardAblilty ability, KingdomType kingdom = KingdomType::Fire, int32_t value = 1,
                   CardName name = CardName::FireCreature1) const {
        CardRef record = Clone(*data->FindCard(name));
        record->cardAbility = ability;
        record->kingdomType = kingdom;
        record->cardValue = value;
        record->kingdomAffinity = KingdomType::Fire;
        record->godName = GodOf(kingdom);
        return record;
    }
    static GodName GodOf(KingdomType kingdom) {
        return static_cast<GodName>(static_cast<int32_t>(kingdom) * godNamesPerKingdom);
    }

    // Runs a sequence of the ability controller, and all it starts, to its end.
    void RunAbilities(Co sequence) {
        abilities->Start(std::move(sequence));
        ASSERT_TRUE(engine.RunUntil([&] { return abilities->RunningSequenceCount() == 0; }, 100000));
    }

    // A god made by the summon step on a free tile, without its ability.
    HexTile* PutGod(HexTile* tile, KingdomType kingdom, int32_t value, CardAblilty ability = CardAblilty::None) {
        SummonCreatureData d;
        d.cardData = Record(ability, kingdom, value);
        d.value = value;
        d.kingdomType = kingdom;
        d.godName = GodOf(kingdom);
        RunAbilities(abilities->CoSummonCreature(d, tile, false));
        return tile->currentCreature.Get();
    }

    void ClearSlot(int i) {
        if (Card* card = SlotCard(i))
            Pool().Return(card->node());
        draft->draftSlots[static_cast<size_t>(i)]->currentDraftCard = nullptr;
    }

    // A card of that record shown in slot i, as a deal shows it.
    Card* Deal(int i, CardRef record, bool locked = false) {
        ClearSlot(i);
        DraftSlotController& slot = *draft->draftSlots[static_cast<size_t>(i)];
        Node& cardNode = Pool().Take(Card::kTemplateName, slot.node());
        Card& card = *cardNode.GetComponent<Card>();
        HexTile& god = *Pool().Take(HexTile::kTemplateName, card.GodAnchor()).GetComponent<HexTile>();
        card.currentHexTile = &god;
        god.cardData = record;
        god.slotIndex = i;
        card.Setup(record);
        card.cardUI->HideBack();
        card.draftSlotIndex = i;
        slot.currentDraftCard = &card;
        card.isLocked = locked;
        return &card;
    }

    // Plays the card of slot i onto a tile through the turn engine's placement and waits until
    // the turn is over.
    void Play(int i, HexTile* tile) {
        Card* card = SlotCard(i);
        ASSERT_NE(card, nullptr);
        game->canTap = false;
        card->cardIsVisible = false;
        game->Start(game->CoAddHexTileToBoard(card, card->currentHexTile.Get(), tile));
        ASSERT_TRUE(engine.RunUntil([&] { return game->canTap || game->gameEnd; }, 100000));
        engine.RunFor(3); // floaters, trails and removals started alongside
    }
    // Deals a card of that ability into slot 0 and plays it onto the tile; returns its god.
    HexTile* PlayAbility(CardAblilty ability, HexTile* tile, int32_t value = 1,
                         KingdomType kingdom = KingdomType::Fire) {
        Deal(0, Record(ability, kingdom, value));
        Play(0, tile);
        return tile->currentCreature.Get();
    }

    // The gem row, place 0 first (-1 for an empty place), and the pile after it.
    void SetGems(const std::vector<int32_t>& row, const std::vector<int32_t>& pile) {
        gems->ClearTax();
        gems->manaGemPile.clear();
        // The refill moves each new gem as far towards place 3 as it can: the current gem first.
        std::vector<int32_t> order;
        for (auto it = row.rbegin(); it != row.rend(); ++it)
            if (*it >= 0)
                order.push_back(*it);
        gems->manaGemPile = order;
        gems->Start(gems->CoAddManaGemItem());
        ASSERT_TRUE(engine.RunUntil([&] { return gems->RunningSequenceCount() == 0; }, 10000));
        // Empty places of the wanted row: move the gems back where they belong.
        std::array<Handle<ManaGemItemController>, 4> placed{};
        int next = 3;
        for (int place = 3; place >= 0; --place) {
            if (row[static_cast<size_t>(place)] < 0)
                continue;
            placed[static_cast<size_t>(place)] = gems->manaGems[static_cast<size_t>(next)];
            placed[static_cast<size_t>(place)]->slotPosition = place;
            --next;
        }
        gems->manaGems = placed;
        gems->currentManaGem = placed[3];
        gems->manaGemPile = pile;
    }
    std::vector<int32_t> Row() const {
        std::vector<int32_t> row;
        for (const auto& gem : gems->manaGems)
            row.push_back(gem ? gem->value : -1);
        return row;
    }

    KingdomUIController* Crystal(KingdomType kingdom) const { return board->CrystalOf(kingdom); }

    LayerManager* layers = nullptr;
    CardAbilityController* abilities = nullptr;
    ManaGemController* gems = nullptr;
    HexTile* center = nullptr;
};

} // namespace tessmoor
