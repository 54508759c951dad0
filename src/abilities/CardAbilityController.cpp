/*
 * Runs god abilities: a dispatcher maps an ability to its timed routine, and the routines draw on
 * the summon, destroy, lookup and feedback steps defined here. Board state is shared through GC: a
 * tile's currentCreature and the board's gameHexTiles must agree, so gods enter through the summon
 * step and leave through TakeCreatureOffBoard. Reactions of waiting draft cards walk the slots in
 * order and wait for each one before the next; some are hooked to the scene's controllers by
 * ConnectReactions, which needs GC set first. Objects can disappear during a wait, so code that
 * goes on afterwards holds handles and checks them again.
 */
#include "abilities/CardAbilityController.h"

#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/GamePool.h"
#include "core/DraftQueries.h"
#include "core/DraftSlotController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/KingdomUIController.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"
#include "ui/LayerManager.h"

#include <algorithm>

namespace tessmoor {

namespace {

// Used both for the grow tween and for the wait after it, so the steps that follow start when the
// god has reached full size.
constexpr float kSummonGrowSeconds = 0.5f;
// Where a card that only carries a god's ability through the trigger step is parked.
constexpr Vec3 kOffScreen{5555, 5555, 0};

} // namespace

// GC and its controllers must be set before this runs; a controller that is null is skipped and
// its reactions stay unconnected. The callbacks capture `this`, so they must not be called after
// this component is gone. The reactions to a destroyed god and to a manual refresh are not
// connected here and have to be called directly.
void CardAbilityController::ConnectReactions() {
    if (!GC)
        return;
    if (DraftController* draft = GC->draftController) {
        draft->draftCreatureInDraftChangeColor = [this] { return DraftCreatureInDraftChangeColor(); };
        draft->draftGainRandomAbilityOnRefresh = [this](Card& card) { return DraftGainRandomAbilityOnRefresh(&card); };
    }
    if (ManaGemController* gems = GC->manaGemController)
        gems->onGemDestroyed = [this] { return CoManaGemDestroyedReactions(); };
    if (BoardController* board = GC->boardController)
        board->onCrystalActivated = [this] { return CoCrystalActivatedReactions(); };
}

// Records the ability and the triggering card first, then picks the routine and waits for it. The
// record is made even for abilities without a routine, so lastPlayedAbility also names those.
Co CardAbilityController::CoTriggerAbility(CardAblilty cardAblilty, Card* cardThatTriggersAbility, HexTile* creature,
                                           HexTile* boardHex) {
    Log::Write("Card Ability: " + std::string(ToString(cardAblilty)));
    if (GC)
        GC->lastPlayedAbility = cardAblilty;
    cardThatTriggeredThisAbility = cardThatTriggersAbility;

    using A = CardAblilty;
    // Stays default-constructed for the abilities without a routine. It is still awaited below
    // when there is a god on a tile, so awaiting an empty Co has to remain harmless.
    Co routine;
    // There is no default label, which lets compiler warnings point out an enumerator without a
    // case. A new ability needs its case here, either with a routine or in the group at the end.
    switch (cardAblilty) {
    case A::Remove1OfEachAdjacentCreature: routine = CoRemove1OfEachAdjacentCreature(creature, boardHex); break;
    case A::DestroyRandomCreatureAndGainItsValue:
        routine = CoDestroyRandomCreatureAndGainItsValue(creature, boardHex);
        break;
    case A::LowerManaGemsBy1Gain7: routine = CoLowerManaGemsBy1Gain7(creature, boardHex); break;
    case A::Lose1ManaGemAllCreatureGain1: routine = CoLose1ManaGemAllCreatureGain1(creature, boardHex); break;
    case A::AdjacentCreaturesSwapValues: routine = CoAdjacentCreaturesSwapValues(creature, boardHex); break;
    case A::RemoveAdjacentTileTypes: routine = CoRemoveAdjacentTileTypes(creature, boardHex); break;
    case A::DestroyAdjacentGodGiveValueToCrystal:
        routine = CoDestroyAdjacentGodGiveValueToCrystal(creature, boardHex);
        break;
    case A::SummonAdjacentCreatureCopy: routine = CoSummonAdjacentCreatureCopy(creature, boardHex); break;
    case A::Summon3ValueWaterCreatureOnAdjacentTiles:
        routine = CoSummon3ValueWaterCreatureOnAdjacentTiles(creature, boardHex);
        break;
    case A::AddCopyOfLockedCard: routine = CoAddCopyOfLockedCard(creature, boardHex); break;
    case A::AdjacentCreatureBecomesWater: routine = CoAdjacentCreatureBecomesWater(creature, boardHex); break;
    case A::GainBonusOfInactiveCrystalOfTile: routine = CoGainBonusOfInactiveCrystalOfTile(creature, boardHex); break;
    case A::NextCreatureUsesAbilityTwice: routine = CoNextCreatureUsesAbilityTwice(creature, boardHex); break;
    case A::Gain3ForEachTileType: routine = CoGain3ForEachTileType(creature, boardHex); break;
    case A::CopyAdjacentToEmptyDecks: routine = CoCopyAdjacentToEmptyDecks(creature, boardHex); break;
    case A::DoubleLowestCreatureValue: routine = CoDoubleLowestCreatureValue(creature, boardHex); break;
    case A::Add1ToAllManaGems: routine = CoAdd1ToAllManaGems(creature, boardHex); break;
    case A::SummonDestroyedCreature: routine = CoSummonDestroyedCreature(creature, boardHex); break;
    case A::Gain3ForEachWoodCreatureInDraft: routine = CoGain3ForEachWoodCreatureInDraft(creature, boardHex); break;
    case A::GainValueOfEachAdjacentWaterCreature:
        routine = CoGainValueOfEachAdjacentWaterCreature(creature, boardHex);
        break;
    case A::AdjacentCreaturesGain1ForEachTileType:
        routine = CoAdjacentCreaturesGain1ForEachTileType(creature, boardHex);
        break;
    case A::ActivateInactivePowerCrystal: routine = CoActivateInactivePowerCrystal(creature, boardHex); break;
    case A::GainValueOfAdjacentCreature: routine = CoGainValueOfAdjacentCreature(creature, boardHex); break;
    case A::Gain1ForEachManaGemInPile: routine = CoGain1ForEachManaGemInPile(creature, boardHex); break;
    case A::GodsGainValueOfCurrentManaGem: routine = CoGodsGainValueOfCurrentManaGem(creature, boardHex); break;
    case A::Gain1ForEachCardInDeck: routine = CoGain1ForEachCardInDeck(creature, boardHex); break;
    case A::Gain1ForEachEmptyAdjacentTile: routine = CoGain1ForEachEmptyAdjacentTile(creature, boardHex); break;
    case A::Gain2ForEachCreatureNotAdjacentToOther:
        routine = CoGain2ForEachCreatureNotAdjacentToOther(creature, boardHex);
        break;
    case A::GainValueOfSmallestCreature: routine = CoGainValueOfSmallestCreature(creature, boardHex); break;
    case A::CreatureNotAdjacentToOthersGain2: routine = CoCreatureNotAdjacentToOthersGain2(creature, boardHex); break;
    case A::Lose1ForEachTileType: routine = CoLose1ForEachTileType(creature, boardHex); break;
    case A::Lose1ForEachCreature: routine = CoLose1ForEachCreature(creature, boardHex); break;
    case A::Gain2ForEachInactiveOutGem: routine = CoGain2ForEachInactiveOutGem(creature, boardHex); break;
    case A::Gain7ForEachDestroyedCreature: routine = CoGain7ForEachDestroyedCreature(creature, boardHex); break;
    case A::Value1CreaturesGain7: routine = CoValue1CreaturesGain7(creature, boardHex); break;
    case A::ResetActivePowerCrystal: routine = CoResetActivePowerCrystal(creature, boardHex); break;
    case A::AddRandomCardFromDraft: routine = CoAddRandomCardFromDraft(creature, boardHex); break;
    case A::GainManaGemValue: routine = CoGainManaGemValue(creature, boardHex); break;
    case A::LockedCardsGain3: routine = CoLockedCardsGain3(creature, boardHex); break;
    case A::NextRefreshIsFree: routine = CoNextRefreshIsFree(creature, boardHex); break;
    case A::MoveAdjacentCreatureToDraftAndLock:
        routine = CoMoveAdjacentCreatureToDraftAndLock(creature, boardHex);
        break;
    case A::GainOneExtraManaGem: routine = CoGainOneExtraManaGem(creature, boardHex); break;
    case A::CanPlayAnywhere: routine = CoCanPlayAnywhere(creature, boardHex); break;
    case A::IncreasePowerCrystalBonus: routine = CoIncreasePowerCrystalBonus(creature, boardHex); break;
    case A::AdjacenCreaturesMove: routine = CoAdjacenCreaturesMove(creature, boardHex); break;
    case A::AddCurrentManaGemToPowerCrystals: routine = CoAddCurrentManaGemToPowerCrystals(creature, boardHex); break;
    case A::Gain1ForEachCardMissingInDeck: routine = CoGain1ForEachCardMissingInDeck(creature, boardHex); break;
    case A::LockAllCardsInDraft: routine = CoLockAllCardsInDraft(creature, boardHex); break;
    case A::CurrentManaGemIsNotRemoved: routine = CoCurrentManaGemIsNotRemoved(creature, boardHex); break;
    case A::OnlyOneCardNextTurnItGains5: routine = CoOnlyOneCardNextTurnItGains5(creature, boardHex); break;
    case A::CantLockOrRefreshNextTurn: routine = CoCantLockOrRefreshNextTurn(creature, boardHex); break;
    case A::AddManaGemValueToOuterGems: routine = CoAddManaGemValueToOuterGems(creature, boardHex); break;
    // The one routine that takes no tile, which is why the check after the switch lets this
    // ability through without a boardHex.
    case A::GainValueOfCreaturesInDraft: routine = CoGainValueOfCreaturesInDraft(creature); break;
    case A::ReduceMaxEnergyOfPowerCrystals: routine = CoReduceMaxEnergyOfPowerCrystals(creature, boardHex); break;
    case A::Gain1ForEachRefreshThisGame: routine = CoGain1ForEachRefreshThisGame(creature, boardHex); break;
    // Abilities that act only in the draft, or only through the trigger step or the placement
    // rules, have no routine.
    case A::None:
    case A::DraftGain5WhenManaGemDestroy:
    case A::DraftGainRandomAbilityOnRefresh:
    case A::DraftCreatureInDraftChangeColor:
    case A::DraftCopyLastPlayedCreature:
    case A::CopyLastPlayedAbility:
    case A::GainValueWhenRefreshDraftWhileDeckEmpty:
    case A::GainWhenDraftIsRefreshed:
    case A::DraftRefreshCosts1:
    case A::DraftGain7WhenCrystalActivates: break;
    }
    // A routine needs a god on a tile; without one there is nothing to act on.
    if (creature && (boardHex || cardAblilty == A::GainValueOfCreaturesInDraft))
        co_await routine;
    // This frame passes even when no routine ran, so a caller always gives up at least one frame.
    co_await NextFrame();
}

// Only raises a flag in the turn engine; no value changes here and the flag is not cleared here.
Co CardAbilityController::CoNextCreatureUsesAbilityTwice(HexTile*, HexTile*) {
    if (GC)
        GC->canUseAbilityTwice = true;
    co_await NextFrame();
}

// The ability has no effect at this point, but it still has a case in the dispatcher and takes its
// frame like the others.
Co CardAbilityController::CoCanPlayAnywhere(HexTile*, HexTile*) { co_await NextFrame(); }

// --- Summon and destroy.

Co CardAbilityController::CoSummonCreature(SummonCreatureData creatureData, HexTile* boardHexIn,
                                           bool canTriggerAbility) {
    // The routine waits further down, and the tile may be gone by then; a handle can be tested
    // after the wait where a raw pointer could not.
    Handle<HexTile> boardHex(boardHexIn);
    // An occupied tile or missing card data ends the summon before anything is taken from the
    // pool, so a refused summon leaves no trace.
    if (!GC || !boardHex || boardHex->currentCreature || !creatureData.cardData)
        co_return;
    ObjectPool& pool = GamePool();
    Node& anchor = GC->HexTileAnchor ? *GC->HexTileAnchor : node();
    Node& godNode = pool.Take(HexTile::kTemplateName, anchor);
    HexTile& made = *godNode.GetComponent<HexTile>();
    Handle<HexTile> god(&made);
    // Flat in x and y so that the tween below can grow the god from nothing to full size.
    godNode.localScale = {0, 0, 1};
    // The tile is claimed before the first wait. FreeBoardTiles and the check above go by
    // currentCreature, so a second summon that starts while this god is still growing cannot take
    // the same tile.
    boardHex->SetColliderEnabled(false);
    boardHex->currentCreature = god.Get();
    godNode.SetWorldPosition(boardHex->node().WorldPosition());
    god->x = boardHex->x;
    god->y = boardHex->y;
    god->currentBoardHex = boardHex.Get();
    godNode.SetParent(boardHex->node(), true);
    if (god->hexTileUI)
        god->hexTileUI->ToggleDrag(false, 0.2f);

    // Setup comes before the summoned values are written, and UpdateUI after them, so the display
    // is drawn from the final kingdom, value and name.
    god->Setup(false);
    god->kingdomType = creatureData.kingdomType;
    god->hextileValue = creatureData.value;
    god->cardData = creatureData.cardData;
    god->godName = creatureData.godName;
    creatureData.cardData->godName = creatureData.godName;
    god->UpdateUI();
    if (GC->layerManager)
        god->MoveToLayer(GC->layerManager->GetNextHeighestSortingOrder());

    DoScale(godNode, 1.0f, kSummonGrowSeconds).SetEase(Ease::OutBack);
    co_await Wait(kSummonGrowSeconds);
    // Either object may have gone during the wait. Stopping here keeps a vanished god out of the
    // board's list.
    if (!god || !boardHex)
        co_return;
    GC->CreateValueIncreaseEffect(god.Get(), false);
    // The god joins the board's list only now. While it grows, its tile already counts as taken
    // but BoardCreatures does not return it, so abilities that go through that list pass it over.
    GC->boardController->gameHexTiles.push_back(god.Get());
    // Started without being awaited, so the ripple plays alongside the ability instead of delaying
    // it.
    GC->Start(GC->CoCreateRippleEffect(god.Get()));

    if (!canTriggerAbility)
        co_return;
    // The trigger step works with a Card, and a summoned god has none in play, so one is taken
    // from the pool and parked off screen for the duration of the ability.
    Node* parkParent = GC->gameAnchor ? GC->gameAnchor : &node();
    Handle<Card> card(&TakeCardWithGod(pool, *parkParent, kOffScreen, god->cardData));

    co_await GC->CoTriggerAbility(god.Get(), boardHex.Get(), card.Get(), false);
    // The ability may have removed the card or already sent it back. Checking both the handle and
    // IsTaken keeps the same node from being returned twice.
    if (card && pool.IsTaken(card->node()))
        pool.Return(card->node());
}

// Clears both sides of the board's record, the tile's link and the entry in gameHexTiles; leaving
// either would make the god still count as present for some abilities. The god's own
// currentBoardHex is not cleared.
void CardAbilityController::TakeCreatureOffBoard(HexTile* god) {
    if (!god || !GC || !GC->boardController)
        return;
    if (HexTile* tile = god->currentBoardHex.Get()) {
        // The link is cleared only while it still points at this god, so a different god already
        // entered on the tile is not wiped out.
        if (tile->currentCreature == god)
            tile->currentCreature = nullptr;
        tile->SetColliderEnabled(true);
    }
    std::erase_if(GC->boardController->gameHexTiles, [god](const Handle<HexTile>& h) { return h.Get() == god; });
}

// The god pointer must not be used for this god afterwards, since its node goes back to the pool
// and may be handed out again. Draft reactions are not started here; a caller that wants them runs
// CoCreatureDestroyedReactions itself.
void CardAbilityController::DestroyCreature(HexTile* god) {
    if (!god || !GC)
        return;
    TakeCreatureOffBoard(god);
    // The kingdom, value, card data and name are recorded before the node returns to the pool,
    // while they still belong to this god.
    GC->destroyedCreatures.push_back(
        DestroyedCreature{god->kingdomType, god->hextileValue, god->cardData, god->godName});
    ObjectPool& pool = GamePool();
    if (pool.IsTaken(god->node()))
        pool.Return(god->node());
}

// --- Reactions of waiting draft cards.

Co CardAbilityController::CoCreatureDestroyedReactions() {
    // Unlike the gem and crystal reactions, this one recognises its cards by cardName and not by
    // ability, so a FireCreature5 card reacts whatever ability it carries.
    if (!GC || !GC->draftController)
        co_return;
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        Card* card = GC->draftController->SlotCard(i);
        if (card && card->cardName == CardName::FireCreature5 && card->currentHexTile)
            co_await DraftGain5WhenCreatureDestroy(card->currentHexTile.Get(), nullptr);
    }
}

Co CardAbilityController::CoManaGemDestroyedReactions() {
    if (!GC || !GC->draftController)
        co_return;
    // The slot is read afresh on each pass because the reaction before it was awaited and the
    // draft may have changed meanwhile. A card without a god of its own is passed over.
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        Card* card = GC->draftController->SlotCard(i);
        if (card && card->cardAblilty == CardAblilty::DraftGain5WhenManaGemDestroy && card->currentHexTile)
            co_await DraftGain5WhenManaGemDestroy(card->currentHexTile.Get());
    }
}

// Reached through the board's onCrystalActivated once ConnectReactions has run. Two matching cards
// react one after the other, the lower slot first.
Co CardAbilityController::CoCrystalActivatedReactions() {
    if (!GC || !GC->draftController)
        co_return;
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        Card* card = GC->draftController->SlotCard(i);
        if (card && card->cardAblilty == CardAblilty::DraftGain7WhenCrystalActivates && card->currentHexTile)
            co_await DraftGain7WhenCrystalActivates(card->currentHexTile.Get());
    }
}

Co CardAbilityController::CoManualRefreshReactions() {
    if (!GC || !GC->draftController || !GC->boardController)
        co_return;
    DraftController& draft = *GC->draftController;
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        // Held as a handle because the crystal update below is awaited, and the card is used again
        // after it.
        Handle<Card> card(draft.SlotCard(i));
        if (!card)
            continue;
        if (card->cardAblilty == CardAblilty::GainWhenDraftIsRefreshed) {
            // The 3 points go to a random god on the board, not to the card's own god. With an
            // empty board nothing is given, but the crystal update below still runs.
            const std::vector<HexTile*> gods = BoardCreatures();
            if (!gods.empty()) {
                HexTile* chosen = PickRandom(gods);
                chosen->hextileValue += 3;
                chosen->UpdateUI();
                // The card's god is optional here: without it the trail starts at the card itself
                // and has no colour source.
                HexTile* colour = card->currentHexTile.Get();
                Trail(colour ? colour->node() : card->node(), chosen->node(), colour);
                ShowGain(chosen, "+3");
            }
            // Awaited before the next slot is handled, so each bonus is worked into the crystals
            // separately.
            co_await GC->boardController->CoUpdateKingdomUI(false, nullptr);
            if (!card)
                continue;
        }
        if (card->cardAblilty == CardAblilty::GainValueWhenRefreshDraftWhileDeckEmpty) {
            bool anyDeckEmpty = false;
            // One empty deck is enough, and several empty decks still give a single +5, which goes
            // to the card's own god.
            for (int d = 0; d < DraftController::kSlotCount; ++d)
                anyDeckEmpty = anyDeckEmpty || draft.SlotDeck(d).empty();
            if (HexTile* god = card->currentHexTile.Get(); god && anyDeckEmpty) {
                god->hextileValue += 5;
                god->UpdateUI();
                ShowGain(god, "+5");
            }
        }
    }
    // Runs after all reactions, so it sees the draft as they left it. Nothing is awaited in this
    // loop, so the raw card pointers stay usable throughout.
    for (Card* card : DraftCards())
        if (card->cardAblilty == CardAblilty::Gain1ForEachRefreshThisGame && card->cardUI) {
            Log::Write("UPDATE DESC");
            card->cardUI->UpdateCardDesc(card->cardAblilty);
        }
}

// --- Helpers.

std::vector<HexTile*> CardAbilityController::BoardCreatures() const {
    // The result is a separate list, so a caller may take gods off the board while looping over
    // it. The pointers are raw, however, and should not be relied on across a wait.
    std::vector<HexTile*> gods;
    if (!GC || !GC->boardController)
        return gods;
    // The board holds handles, and those whose god is gone are skipped, so the result contains no
    // null pointers.
    for (const Handle<HexTile>& god : GC->boardController->gameHexTiles)
        if (god)
            gods.push_back(god.Get());
    return gods;
}

std::vector<HexTile*> CardAbilityController::OtherBoardCreatures(const HexTile* creature) const {
    std::vector<HexTile*> gods = BoardCreatures();
    // Null removes nothing, because the list never contains null; the result is then all the
    // board's gods.
    std::erase(gods, creature);
    return gods;
}

std::vector<HexTile*> CardAbilityController::AdjacentCreatures(const HexTile* boardHex) const {
    // A null tile gives an empty list, so routines can loop over the result without checking the
    // tile themselves.
    if (!GC || !GC->boardController || !boardHex)
        return {};
    return GC->boardController->GetAdjacentCreatures(*boardHex);
}

std::vector<HexTile*> CardAbilityController::FreeAdjacentTiles(const HexTile* boardHex) const {
    if (!GC || !GC->boardController || !boardHex)
        return {};
    return GC->boardController->GetFreeAdjacentHexTiles(*boardHex);
}

std::vector<HexTile*> CardAbilityController::FreeBoardTiles() const {
    std::vector<HexTile*> tiles;
    if (!GC || !GC->boardController)
        return tiles;
    // Free means that no god is entered on the tile; a tile claimed by a summon still in progress
    // is therefore left out.
    for (HexTile* tile : GC->boardController->gridHexTiles)
        if (!tile->currentCreature)
            tiles.push_back(tile);
    return tiles;
}

std::vector<Card*> CardAbilityController::DraftCards() const {
    if (!GC || !GC->draftController)
        return {};
    // The namespace is spelled out because the member of the same name hides the free function
    // inside this class.
    return tessmoor::DraftCards(*GC->draftController);
}

std::vector<KingdomUIController*> CardAbilityController::Crystals() const {
    if (!GC || !GC->boardController)
        return {};
    return GC->boardController->kingdomUIs;
}

std::vector<KingdomUIController*> CardAbilityController::CrystalsActive(bool active) const {
    // Crystals returns a copy of the list, so erasing from it leaves the board's own list
    // untouched.
    std::vector<KingdomUIController*> crystals = Crystals();
    std::erase_if(crystals, [active](const KingdomUIController* c) { return c->bonusActivated != active; });
    return crystals;
}

// Null covers a missing controller as well as an empty current place, so callers need just one
// check.
ManaGemItemController* CardAbilityController::CurrentManaGem() const {
    if (!GC || !GC->manaGemController)
        return nullptr;
    return GC->manaGemController->currentManaGem.Get();
}

// Serves losses as well as gains: the text is shown as given, "-1" included, and the god's value
// is neither read nor changed. Callers update the value and its display themselves.
void CardAbilityController::ShowGain(HexTile* god, const std::string& floaterText) {
    if (!god || !GC)
        return;
    GC->CreateValueIncreaseEffect(god, false);
    GC->CreateFloater(floaterText, god->node().WorldPosition());
}

void CardAbilityController::ShowFloater(const Node& at, const std::string& text) {
    if (GC)
        GC->CreateFloater(text, at.WorldPosition());
}

// Only the positions at the moment of the call are passed on, not the nodes.
void CardAbilityController::Trail(const Node& from, const Node& to, HexTile* colourSource) {
    if (GC)
        GC->CreatePathtrailFromPositionToPosition(from.WorldPosition(), to.WorldPosition(), colourSource);
}

void CardAbilityController::ResetDrawingOrder() {
    if (GC && GC->layerManager)
        GC->layerManager->ResetSortingOrder();
}

} // namespace tessmoor
