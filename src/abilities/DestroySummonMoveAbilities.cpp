// The abilities that change which gods stand where: they destroy gods, summon new ones, bring
// a draft card's god onto the board, move gods to other tiles, turn a god into a Water god or
// strip free tiles of their kingdom types. Summoned gods and gods brought in from the draft run
// their own abilities inside the routine that brought them, so these abilities chain, depth
// first; every summon takes a free tile, so a chain ends at the latest when the board is full.
#include "abilities/CardAbilityController.h"
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/GameController.h"
#include "core/GameDataManager.h"
#include "core/HexTile.h"
#include "core/KingdomUIController.h"
#include "core/view/HexTileUI.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "ui/LayerManager.h"

#include <string>

namespace tessmoor {

namespace {

constexpr int32_t kDestroyReactionGain = 5;
constexpr int32_t kSummonedWaterValue = 3;
constexpr int32_t kMovedFromDraftGain = 10;
// Used for the tween and for the wait that follows it, so the two end together; change them only
// as a pair.
constexpr float kMoveFromDraftSeconds = 1.0f;
constexpr float kDragLookSeconds = 0.2f;

GodName RandomWaterGodName() {
    // Draws one of the godNamesPerKingdom names of the Water kingdom; Water0 stands in if the
    // index has no name.
    return GodNameFor(KingdomType::Water, CardAbilityController::RandomIndex(godNamesPerKingdom))
        .value_or(GodName::Water0);
}

// Stands god on the board tile it has been moved to: the god takes the tile's grid position and
// becomes its child. The caller has made the tile name the god and turned its collider off.
void StandOn(HexTile& god, HexTile& tile) {
    god.x = tile.x;
    god.y = tile.y;
    god.currentBoardHex = &tile;
    // The local position is relative to the parent, so it is cleared only after the tile has
    // become the parent; this puts the god exactly on the tile. The former tile is not touched
    // here and must be released by the caller.
    god.node().SetParent(tile.node(), true);
    god.node().localPosition = {};
}

} // namespace

Co CardAbilityController::DraftGain5WhenCreatureDestroy(HexTile* creature, HexTile* /*boardHex*/) {
    if (creature != nullptr) {
        creature->hextileValue += kDestroyReactionGain;
        creature->UpdateUI();
        ShowGain(creature, Plus(kDestroyReactionGain));
    }
    co_await NextFrame();
}

Co CardAbilityController::CoDestroyRandomCreatureAndGainItsValue(HexTile* creature, HexTile* /*boardHex*/) {
    const std::vector<HexTile*> others = OtherBoardCreatures(creature);
    if (others.empty()) {
        co_await NextFrame();
        co_return;
    }
    HexTile* victim = PickRandom(others);
    // Taken before the victim is destroyed and added in full: a god worth 6 that destroys one
    // worth 9 ends at 15.
    const int32_t value = victim->hextileValue;
    creature->hextileValue += value;
    creature->UpdateUI();
    ShowGain(creature, Plus(value));
    // The trail needs the victim's node, so it is drawn before DestroyCreature.
    Trail(creature->node(), victim->node(), creature);
    DestroyCreature(victim);
    // The reactions run once the victim is gone and the gain is booked, and they are awaited so
    // that they finish inside this ability.
    co_await CoCreatureDestroyedReactions();
    co_await NextFrame();
}

Co CardAbilityController::CoDestroyAdjacentGodGiveValueToCrystal(HexTile* creature, HexTile* boardHex) {
    const std::vector<HexTile*> adjacent = AdjacentCreatures(boardHex);
    if (adjacent.empty()) {
        ResetDrawingOrder();
        co_await NextFrame();
        co_return;
    }
    HexTile* victim = PickRandom(adjacent);
    // Saved now because the victim is destroyed before a crystal is chosen.
    const int32_t value = victim->hextileValue;
    Trail(creature->node(), victim->node(), creature);
    DestroyCreature(victim);

    const std::vector<KingdomUIController*> inactive = CrystalsActive(false);
    // With no inactive crystal left the god is still destroyed and the reactions still run, but
    // its value goes nowhere.
    if (!inactive.empty()) {
        KingdomUIController* crystal = PickRandom(inactive);
        Trail(creature->node(), crystal->node(), creature);
        // The value is added as extra value, separate from the crystal's kingdomValue, and the
        // update right after it lets the crystal take it into account.
        crystal->extraValue += static_cast<float>(value);
        ShowFloater(crystal->node(), Plus(value));
        co_await crystal->CoUpdateUI();
    }
    co_await CoCreatureDestroyedReactions();
    ResetDrawingOrder();
    co_await NextFrame();
}

Co CardAbilityController::CoRemoveAdjacentTileTypes(HexTile* creature, HexTile* boardHex) {
    for (HexTile* tile : FreeAdjacentTiles(boardHex)) {
        // Cleared before SetupBoardTile, which is given this same list and so draws a tile without
        // types. From then on, abilities that compare crystals with the tile's types find no match
        // on it.
        tile->kingdomTypes.clear();
        Trail(creature->node(), tile->node(), creature);
        tile->hexTileUI->SetupBoardTile(tile->kingdomTypes);
    }
    co_await NextFrame();
}

Co CardAbilityController::CoSummonAdjacentCreatureCopy(HexTile* creature, HexTile* boardHex) {
    const std::vector<HexTile*> adjacent = AdjacentCreatures(boardHex);
    Log::Write(std::to_string(adjacent.size()));
    if (adjacent.empty()) {
        ResetDrawingOrder();
        co_await NextFrame();
        co_return;
    }
    const HexTile* source = PickRandom(adjacent);
    // Drawn before free tiles are looked for, so the chosen god is pointed out even when the board
    // is full and no copy follows.
    Trail(creature->node(), source->node(), creature);
    const std::vector<HexTile*> freeTiles = FreeBoardTiles();
    if (freeTiles.empty()) {
        ResetDrawingOrder();
        co_await NextFrame();
        co_return;
    }
    Log::Write(std::to_string(freeTiles.size()));
    SummonCreatureData copy;
    copy.cardData = source->cardData;
    // The copy starts from the current value and not from the card's: a god that has grown from 3
    // to 12 is copied at 12.
    copy.value = source->hextileValue;
    copy.kingdomType = source->kingdomType;
    copy.godName = source->godName;
    co_await CoSummonCreature(copy, PickRandom(freeTiles), true);
    ResetDrawingOrder();
    co_await NextFrame();
}

Co CardAbilityController::CoSummon3ValueWaterCreatureOnAdjacentTiles(HexTile* creatureIn, HexTile* boardHex) {
    // The summons below are awaited and may run other code that removes this god, so it is held by
    // a handle and tested again before the gain.
    Handle<HexTile> creature(creatureIn);
    const std::vector<HexTile*> tiles = FreeAdjacentTiles(boardHex);
    if (tiles.empty()) {
        ResetDrawingOrder();
        co_await NextFrame();
        co_return;
    }
    Log::Write(std::to_string(tiles.size()));
    const GameDataManager* data = GameDataManager::Instance();
    const CardRef model = data != nullptr ? data->FindCard(CardName::WaterCreature7) : nullptr;
    if (!model) {
        Log::Error("The card catalogue has no WaterCreature7 to summon Water gods from.");
        co_await NextFrame();
        co_return;
    }
    SummonCreatureData water;
    // A clone keeps changes to the summoned gods' card data, such as a replaced ability, out of
    // the catalogue entry. The one clone is passed to every summon of this call.
    water.cardData = Clone(*model);
    water.value = kSummonedWaterValue;
    water.kingdomType = KingdomType::Water;
    int32_t filled = 0;
    for (HexTile* tile : tiles) {
        // Drawn anew for each tile, so the summoned gods can look different while their value and
        // kingdom are the same.
        water.godName = RandomWaterGodName();
        co_await CoSummonCreature(water, tile, false);
        // Counts a tile only if a god stands on it after the summon, so a summon that left its
        // tile empty earns nothing.
        filled += tile->currentCreature ? 1 : 0;
    }
    if (creature) {
        // Three points for each filled tile: two filled tiles give the summoning god +6.
        const int32_t amount = kSummonedWaterValue * filled;
        creature->hextileValue += amount;
        creature->UpdateUI();
        ShowGain(creature.Get(), Plus(amount));
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

Co CardAbilityController::CoAdjacentCreatureBecomesWater(HexTile* creature, HexTile* boardHex) {
    std::vector<HexTile*> candidates;
    // Gods that are Water already are left out, so the pick always changes something when there is
    // a candidate.
    for (HexTile* god : AdjacentCreatures(boardHex))
        if (god->kingdomType != KingdomType::Water)
            candidates.push_back(god);
    Log::Write(std::to_string(candidates.size()));
    if (!candidates.empty()) {
        HexTile* god = PickRandom(candidates);
        Trail(creature->node(), god->node(), creature);
        // Kingdom and name change together so that the look fits the kingdom. The god's value and
        // card data stay as they were, and UpdateUI comes last to show both changes.
        god->kingdomType = KingdomType::Water;
        god->godName = RandomWaterGodName();
        god->UpdateUI();
        GC->CreateValueIncreaseEffect(god, false);
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

Co CardAbilityController::CoSummonDestroyedCreature(HexTile* /*creature*/, HexTile* /*boardHex*/) {
    const std::vector<HexTile*> freeTiles = FreeBoardTiles();
    // Both picks below need a list with something in it, so a full board or a game without
    // destroyed gods ends the ability here.
    if (freeTiles.empty() || GC->destroyedCreatures.empty()) {
        co_await NextFrame();
        co_return;
    }
    // A copy: the summoned god's own chain may add to the list while it runs.
    const DestroyedCreature record = PickRandom(GC->destroyedCreatures);
    SummonCreatureData back;
    back.value = record.value;
    back.kingdomType = record.kingdomType;
    back.cardData = record.cardData;
    back.godName = record.godName;
    // The god returns with its recorded value, kingdom and name. Nothing in this routine takes the
    // record off the list.
    co_await CoSummonCreature(back, PickRandom(freeTiles), true);
    co_await NextFrame();
}

Co CardAbilityController::CoAddRandomCardFromDraft(HexTile* creatureIn, HexTile* /*boardHex*/) {
    // This god, the card, the moving god and the tile are all held by handles, because the waits
    // below give other code time to remove them.
    Handle<HexTile> creature(creatureIn);
    // FireCreature1 is only a filler for a god without card data; the test in the loop checks for
    // missing card data first and then ignores the name.
    const CardName ownName = creature->cardData ? creature->cardData->cardName : CardName::FireCreature1;
    std::vector<Card*> candidates;
    for (Card* card : DraftCards()) {
        Log::Write(std::string(ToString(card->cardName)));
        // Leaves out cards with the same name as this god's card, and cards that no longer carry a
        // god, such as the one just played.
        if ((!creature->cardData || card->cardName != ownName) && card->currentHexTile)
            candidates.push_back(card);
    }
    const std::vector<HexTile*> freeTiles = FreeBoardTiles();
    if (candidates.empty() || freeTiles.empty()) {
        co_await NextFrame();
        co_return;
    }
    Handle<Card> card(PickRandom(candidates));
    Handle<HexTile> god(card->currentHexTile.Get());
    Log::Write("Summoning: " + card->node().Name() + " -> " + std::string(ToString(card->cardName)));
    Handle<HexTile> tile(PickRandom(freeTiles));

    // The tile is claimed before the first wait, so that it already names its new god while that
    // god is still on its way.
    tile->SetColliderEnabled(false);
    tile->currentCreature = god.Get();
    god->hexTileUI->ToggleDrag(true, kDragLookSeconds);
    DoMove(god->node(), tile->node().WorldPosition(), kMoveFromDraftSeconds).SetEase(Ease::InOutSine);
    co_await Wait(kMoveFromDraftSeconds);
    // Checked after each wait, as either may have gone during it; the steps below use both
    // directly.
    if (!god || !tile)
        co_return;
    god->hexTileUI->ToggleDrag(false, kDragLookSeconds);
    co_await Wait(kDragLookSeconds);
    if (!god || !tile)
        co_return;

    if (GC->HexTileAnchor)
        god->node().SetParent(*GC->HexTileAnchor, true);
    StandOn(*god, *tile);
    // The card gives up the god, which now belongs to the board. The card may itself be gone by
    // now, hence the test.
    if (card)
        card->currentHexTile = nullptr;
    // From here on the god is listed among the board's gods; this has to be done before its
    // ability is triggered below.
    GC->boardController->gameHexTiles.push_back(god.Get());
    ResetDrawingOrder();
    // Started and not awaited, so the ripple runs alongside the steps that follow.
    GC->Start(GC->CoCreateRippleEffect(god.Get()));

    // Added before the trigger step, so the god's own ability already works with the raised value:
    // a god worth 4 enters at 14.
    god->hextileValue += kMovedFromDraftGain;
    god->UpdateUI();
    if (creature)
        Trail(creature->node(), god->node(), creature.Get());
    ShowGain(god.Get(), Plus(kMovedFromDraftGain));

    // The card leaves its slot in the trigger step. WaterCreature5 is returned to the pool there
    // without its slot being touched; the slot's handle then reads empty, so the slot is simply
    // empty until the next deal fills it.
    co_await GC->CoTriggerAbility(god.Get(), tile.Get(), card.Get(), false);
    co_await NextFrame();
}

Co CardAbilityController::CoAdjacenCreaturesMove(HexTile* creature, HexTile* boardHex) {
    const std::vector<HexTile*> movers = AdjacentCreatures(boardHex);
    Log::Write(std::to_string(movers.size()));
    for (HexTile* god : movers) {
        Trail(creature->node(), god->node(), creature);
        // Looked up again for every god, because each move fills one tile and frees another. A
        // later god may therefore land on the tile an earlier one has just left.
        const std::vector<HexTile*> freeTiles = FreeBoardTiles();
        // With no free tile the god stays where it is, though its trail has been shown.
        if (freeTiles.empty())
            continue;
        HexTile* target = PickRandom(freeTiles);
        target->SetColliderEnabled(false);
        target->currentCreature = god;
        god->node().SetWorldPosition(target->node().WorldPosition());
        if (GC->layerManager)
            god->MoveToLayer(GC->layerManager->GetNextHeighestSortingOrder());
        // The old tile is released before StandOn, which overwrites currentBoardHex; after that
        // the god would no longer know which tile it came from, and that tile would stay taken.
        if (HexTile* old = god->currentBoardHex.Get()) {
            old->currentCreature = nullptr;
            old->SetColliderEnabled(true);
        }
        StandOn(*god, *target);
    }
    if (!movers.empty())
        ResetDrawingOrder();
    co_await NextFrame();
}

} // namespace tessmoor
