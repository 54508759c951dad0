// The abilities that work on the draft: they count, lock, copy or change the cards waiting in
// the three slots, read the slot decks, set the turn engine's flags for the next deal and the
// next refreshes, and the reactions of cards that act while they wait in the draft.
//
// The played card is cardThatTriggeredThisAbility. While an ability runs on placement that card
// still sits in its slot but no longer carries its god; the trigger step takes it out of the
// draft afterwards, unless an ability has already put something else into its slot.
#include "abilities/CardAbilityController.h"
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/GamePool.h"
#include "core/DraftSlotController.h"
#include "core/GameController.h"
#include "core/GameDataManager.h"
#include "core/HexTile.h"
#include "core/view/CardUI.h"
#include "core/view/UIController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"

#include <algorithm>
#include <array>
#include <string>

namespace tessmoor {

namespace {

// Where a card that has left its slot without going back to the pool is parked.
constexpr Vec3 kOffScreen{5555, 5555, 0};
// The drawing layer of a copy on a slot whose deck is empty.
constexpr int kCopyLayerOnEmptyDeck = 15;
constexpr int kCopyLayerAboveDeck = 3;
constexpr Vec3 kCopyOffsetAboveDeck{0, 2, 0};

constexpr int32_t kWoodCardGain = 5;
constexpr int32_t kLockedCardGain = 7;
constexpr int32_t kCantLockGain = 5;
constexpr int32_t kDeckSizeForMissingCards = 11;
constexpr int32_t kMissingCardsWithoutSlot = 12;
constexpr float kChangeColorSeconds = 0.5f;

std::string CardLine(const Card& card) {
    return std::string(ToString(card.cardName)) + " - " + std::to_string(card.cardID);
}

int SlotOf(const DraftController& draft, const Card* card) {
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        if (card != nullptr && draft.SlotCard(i) == card)
            return i;
    return -1;
}

// A random god next to the placed god's tile, with a trail to it; null when there is none.
HexTile* PickAdjacentCreature(CardAbilityController& abilities, HexTile* creature, HexTile* boardHex) {
    const std::vector<HexTile*> adjacent = abilities.AdjacentCreatures(boardHex);
    Log::Write(std::to_string(adjacent.size()));
    if (adjacent.empty())
        return nullptr;
    HexTile* picked = CardAbilityController::PickRandom(adjacent);
    abilities.Trail(creature->node(), picked->node(), creature);
    return picked;
}

void Gain(HexTile& god, int32_t amount) {
    god.hextileValue += amount;
    god.UpdateUI();
}

// Puts a locked copy of source (a god on the board or on a draft card) into the draft slot
// slotIndex, which the caller has emptied. The copy shares source's card record, so it keeps
// its ability, and takes source's current value, kingdom and look.
void PutLockedCopyIntoSlot(DraftController& draft, const HexTile& source, int slotIndex) {
    DraftSlotController& slot = *draft.draftSlots[static_cast<size_t>(slotIndex)];
    // A pooled god keeps the slot of its last use; the copy belongs to this slot.
    Card& card = TakeCardWithGod(GamePool(), slot.node(), {}, source.cardData, slotIndex);
    Node& cardNode = card.node();
    HexTile& god = *card.currentHexTile;
    god.hextileValue = source.hextileValue;
    god.kingdomType = source.kingdomType;
    god.godName = source.godName;
    god.UpdateUI();

    slot.currentDraftCard = &card;
    card.draftSlotIndex = slotIndex;

    const std::vector<Handle<Card>>& pile = draft.SlotDeck(slotIndex);
    Card* top = pile.empty() ? nullptr : pile.back().Get();
    if (top == nullptr) {
        card.cardUI->MoveToLayer(kCopyLayerOnEmptyDeck, true);
    } else {
        card.cardUI->MoveToLayer(top->cardUI->cardBack->sortingOrder + kCopyLayerAboveDeck, true);
        cardNode.localPosition = top->node().localPosition + kCopyOffsetAboveDeck;
    }

    card.isLocked = true;
    card.cardUI->ShowLock(true, false);
    Log::Write(ToString(card.cardName));
}

} // namespace

Co CardAbilityController::CoAddCopyOfLockedCard(HexTile* /*creature*/, HexTile* /*boardHex*/) {
    DraftController& draft = *GC->draftController;
    std::vector<Card*> locked;
    for (Card* card : DraftCards())
        if (card->isLocked)
            locked.push_back(card);
    if (locked.empty()) {
        co_await NextFrame();
        co_return;
    }
    const Card* source = PickRandom(locked);
    Log::Write("Locked: " + std::to_string(locked.size()));
    if (!source->currentHexTile) {
        // Only a card whose god has left it carries none; there is nothing to copy.
        co_await NextFrame();
        co_return;
    }

    Card* played = cardThatTriggeredThisAbility.Get();
    int slotIndex = -1;
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        if (played != nullptr && draft.SlotCard(i) != nullptr && draft.SlotCard(i)->cardID == played->cardID)
            slotIndex = i;
    if (slotIndex >= 0) {
        Log::Write("Remove from draft");
        Log::Write("wait 5");
        Log::Write("spawn");
        Card* leaving = draft.SlotCard(slotIndex);
        leaving->node().localPosition = kOffScreen;
        PutLockedCopyIntoSlot(draft, *source->currentHexTile, slotIndex);
    }
    co_await NextFrame();
}

Co CardAbilityController::CoCopyAdjacentToEmptyDecks(HexTile* creature, HexTile* boardHex) {
    DraftController& draft = *GC->draftController;
    HexTile* source = PickAdjacentCreature(*this, creature, boardHex);
    if (source == nullptr) {
        co_await NextFrame();
        co_return;
    }
    for (Card* card : DraftCards())
        Log::Write(CardLine(*card));
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        if (draft.SlotCard(i) == nullptr && draft.SlotDeck(i).empty())
            PutLockedCopyIntoSlot(draft, *source, i);
    co_await NextFrame();
}

Co CardAbilityController::CoMoveAdjacentCreatureToDraftAndLock(HexTile* creature, HexTile* boardHex) {
    DraftController& draft = *GC->draftController;
    HexTile* moving = PickAdjacentCreature(*this, creature, boardHex);
    if (moving == nullptr) {
        co_await NextFrame();
        co_return;
    }

    const std::vector<Card*> cards = DraftCards();
    for (Card* card : cards)
        Log::Write(CardLine(*card));
    if (cards.empty()) {
        co_await NextFrame();
        co_return;
    }
    Card* played = cardThatTriggeredThisAbility.Get();
    const auto playedInDraft = std::find_if(cards.begin(), cards.end(),
                                            [&](Card* c) { return played != nullptr && c->cardID == played->cardID; });
    Card* target =
        playedInDraft != cards.end()
            ? *playedInDraft
            : *std::min_element(cards.begin(), cards.end(), [](Card* a, Card* b) { return a->cardID < b->cardID; });
    const int slotIndex = SlotOf(draft, target);
    Log::Write("Remove from draft with id: " + std::to_string(target->cardID));
    if (target == played)
        target->node().localPosition = kOffScreen;
    else
        GamePool().Return(target->node());
    Log::Write("wait 5");
    Log::Write("spawn");
    PutLockedCopyIntoSlot(draft, *moving, slotIndex);

    TakeCreatureOffBoard(moving);
    GamePool().Return(moving->node());
    co_await NextFrame();
}

Co CardAbilityController::CoGain3ForEachWoodCreatureInDraft(HexTile* creature, HexTile* /*boardHex*/) {
    const Card* played = cardThatTriggeredThisAbility.Get();
    int32_t total = 0;
    for (Card* card : DraftCards()) {
        if ((played != nullptr && card->cardName == played->cardName) || card->kingdomType != KingdomType::Wood)
            continue;
        Gain(*creature, kWoodCardGain);
        total += kWoodCardGain;
    }
    if (total > 0)
        ShowGain(creature, Plus(total));
    co_await NextFrame();
}

Co CardAbilityController::CoGain1ForEachCardInDeck(HexTile* creature, HexTile* /*boardHex*/) {
    const int s = creature->slotIndex;
    const int32_t amount = s >= 0 && s < DraftController::kSlotCount
                               ? static_cast<int32_t>(GC->draftController->SlotDeck(s).size()) + 1
                               : 0;
    Gain(*creature, amount);
    ShowGain(creature, Plus(amount));
    co_await NextFrame();
}

Co CardAbilityController::CoGain1ForEachCardMissingInDeck(HexTile* creature, HexTile* /*boardHex*/) {
    const int s = creature->slotIndex;
    const int32_t amount =
        s >= 0 && s < DraftController::kSlotCount
            ? kDeckSizeForMissingCards - static_cast<int32_t>(GC->draftController->SlotDeck(s).size())
            : kMissingCardsWithoutSlot;
    if (amount > 0) {
        Gain(*creature, amount);
        ShowGain(creature, Plus(amount));
    }
    co_await NextFrame();
}

Co CardAbilityController::CoLockedCardsGain3(HexTile* creature, HexTile* /*boardHex*/) {
    for (Card* card : DraftCards()) {
        HexTile* god = card->currentHexTile.Get();
        if (!card->isLocked || god == nullptr)
            continue;
        Gain(*god, kLockedCardGain);
        Trail(creature->node(), god->node(), creature);
        ShowFloater(card->node(), Plus(kLockedCardGain));
        GC->CreateValueIncreaseEffect(god, false);
    }
    co_await NextFrame();
}

Co CardAbilityController::CoLockAllCardsInDraft(HexTile* creature, HexTile* /*boardHex*/) {
    const Card* played = cardThatTriggeredThisAbility.Get();
    for (Card* card : DraftCards()) {
        if ((played != nullptr && card->cardName == played->cardName) || card->isLocked)
            continue;
        Trail(creature->node(), card->node(), creature);
        card->isLocked = true;
        card->cardUI->ShowLock(true, false);
    }
    co_await NextFrame();
}

Co CardAbilityController::CoGainValueOfCreaturesInDraft(HexTile* creature) {
    int32_t sum = 0;
    for (Card* card : DraftCards()) {
        HexTile* god = card->currentHexTile.Get();
        if (god == nullptr)
            continue;
        sum += god->hextileValue;
        Trail(god->node(), creature->node(), creature);
    }
    Gain(*creature, sum);
    ShowGain(creature, Plus(sum));
    co_await NextFrame();
}

Co CardAbilityController::CoNextRefreshIsFree(HexTile* /*creature*/, HexTile* /*boardHex*/) {
    GC->nextRefreshDoesNotCostMana = true;
    if (GC->uIController)
        GC->uIController->UpdateUI();
    co_await NextFrame();
}

Co CardAbilityController::CoOnlyOneCardNextTurnItGains5(HexTile* /*creature*/, HexTile* /*boardHex*/) {
    // The deal reads the flag: it stops after one card and gives that card's god the bonus.
    GC->onlyOneCardDraft = true;
    co_await NextFrame();
}

Co CardAbilityController::CoCantLockOrRefreshNextTurn(HexTile* creature, HexTile* /*boardHex*/) {
    // Two next-turn sequences lower it back to 0, so the controls are barred for one turn.
    GC->cantLockOrRefreshCooldown = 2;
    Gain(*creature, kCantLockGain);
    ShowGain(creature, Plus(kCantLockGain));
    co_await NextFrame();
}

Co CardAbilityController::CoGain1ForEachRefreshThisGame(HexTile* creature, HexTile* /*boardHex*/) {
    const int32_t amount = GC->amountOfRefreshes;
    Gain(*creature, amount);
    ShowGain(creature, Plus(amount));
    co_await NextFrame();
}

Co CardAbilityController::DraftGainRandomAbilityOnRefresh(Card* cardIn) {
    Handle<Card> card(cardIn);
    Log::Write("Random ability");
    const GameDataManager* data = GameDataManager::Instance();
    CardList candidates;
    if (data != nullptr)
        for (const CardRef& entry : data->cardDatabase)
            if (entry->cardName != CardName::WaterCreature7 && entry->cardName != CardName::FireCreature10)
                candidates.push_back(entry);
    if (!card || candidates.empty()) {
        co_await NextFrame();
        co_return;
    }
    const CardAblilty picked = PickRandom(candidates)->cardAbility;
    Log::Write(ToString(card->cardAblilty));
    if (card->cardData)
        card->cardData->cardAbility = picked;
    card->cardAblilty = picked;
    if (HexTile* god = card->currentHexTile.Get(); god != nullptr && god->cardData)
        god->cardData->cardAbility = picked;
    Log::Write(ToString(picked));
    // Only the text changes: a full set-up of the look would also hide the lock.
    card->cardUI->UpdateCardDesc(picked);
    co_await NextFrame();
}

Co CardAbilityController::DraftCreatureInDraftChangeColor() {
    Log::Write("Change God Colors");
    DraftController& draft = *GC->draftController;
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        const Card* card = draft.SlotCard(i);
        Handle<HexTile> god(card != nullptr ? card->currentHexTile.Get() : nullptr);
        if (!god)
            continue;
        std::vector<KingdomType> kingdoms;
        for (int k = 0; k < kingdomTypeCount; ++k)
            if (static_cast<KingdomType>(k) != god->kingdomType)
                kingdoms.push_back(static_cast<KingdomType>(k));
        god->kingdomType = PickRandom(kingdoms);
        const GodName oldName = god->godName;
        god->godName = GodNameFor(god->kingdomType, RandomIndex(godNamesPerKingdom)).value_or(oldName);
        Log::Write(ToString(oldName));
        Log::Write(ToString(god->godName));
        god->UpdateUI();
        GC->CreateValueIncreaseEffect(god.Get(), false);
        co_await Wait(kChangeColorSeconds);
    }
    co_await NextFrame();
}

Co CardAbilityController::DraftCopyLastPlayedCreature(Card* triggerCard, HexTile* creature) {
    HexTile* god = triggerCard != nullptr ? triggerCard->currentHexTile.Get() : nullptr;
    if (god != nullptr && creature != nullptr) {
        god->kingdomType = creature->kingdomType;
        god->hextileValue = creature->hextileValue;
        god->godName = creature->godName;
        Log::Write("DraftCopyLastPlayedCreature");
        god->UpdateUI();
        ResetDrawingOrder();
    }
    co_await NextFrame();
}

} // namespace tessmoor
