#pragma once
// The draft: three slots, each showing at most one face-up card, each with a pile of
// face-down cards behind it. A slot can only be dealt a card while its pile has cards, and a
// deal takes the top face-down card away; what the dealt card is comes from `deck`, one
// shuffled list of card records for the whole draft, front first.
//
// The controller builds the deck for the game mode (the tutorial's fixed nine cards, a normal
// game's six random packs, reshuffles of that generated deck, the weekly pool of the day),
// keeps the draft's seeded generator, deals into empty slots, removes played cards, refreshes
// the draft, enters and leaves the lock selection, and rebuilds the piles of a restored game.
// A chaos game's deck is the 36 cards the player chose for the gods of the chaos selection,
// each with the look of its god, shuffled by the draft's unseeded generator.
#include "core/CardData.h"
#include "core/GameTypes.h"
#include "core/SeededRandom.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tessmoor {

class Card;
class DraftSlotController;
class Node;

class DraftController : public Component {
public:
    static constexpr int kSlotCount = 3;
    // Face-down cards per pile when the piles are spawned.
    static constexpr int kPileSize = 12;

    // Slots 0, 1, 2 in order; set when the draft is built.
    std::vector<DraftSlotController*> draftSlots;
    // The face-down piles; the last element is the top of the pile.
    std::vector<Handle<Card>> slot0Deck;
    std::vector<Handle<Card>> slot1Deck;
    std::vector<Handle<Card>> slot2Deck;
    // [slot0Deck, slot1Deck, slot2Deck], set whenever the piles are spawned or restored.
    std::vector<std::vector<Handle<Card>>*> slotDecks;
    // The cards still to be dealt, front first.
    CardList deck;
    // The normal-mode deck as generated for this game, kept for reshuffles; in a chaos game the
    // 36 chosen cards.
    CardList generatedNormalModeDeck;
    SeededRandom seededRand;
    // Steps of the seeded shuffles made in the game scene while this draft lives.
    int32_t randomSeedCalls = 0;
    // The names of the cards dealt since the current deal began.
    std::vector<CardName> lastDraftCards;

    // Reaction points of the draft cards' abilities, filled in by the ability controller; an
    // empty one does nothing.
    // Runs once per draft card with DraftCreatureInDraftChangeColor at the end of each deal.
    std::function<Co()> draftCreatureInDraftChangeColor;
    // Runs for a locked DraftGainRandomAbilityOnRefresh card that stays through a refresh.
    std::function<Co(Card&)> draftGainRandomAbilityOnRefresh;

    // Makes seededRand: unseeded in a normal or chaos game, the weekly seed in a weekly one.
    void SetupRandomSeed();
    // Builds `deck` for the mode and gives its cards their looks.
    void SetupDraftDecks(bool isNewGame);
    // Spawns 12 face-down cards on every pile, one every 0.1 s, the piles side by side, and
    // ends after 1.7 s. Without animation the piles are made at once.
    Co CoGenerateVisibleCardDecks(bool showAnimation);
    // Rebuilds the piles of a restored game at once with the given numbers of cards.
    void RestoreVisibleDecks(int slot0Amount, int slot1Amount, int slot2Amount);
    // The next record to deal: the front of `deck`, rebuilt while empty. Every record of the
    // same name leaves the deck with it. Null only when the mode cannot give a deck.
    CardRef GetCardFromDecks();
    // Removes every record named like cardData from `deck`.
    void RemoveCardFromDeck(const CardData& cardData);

    // Deals into the empty slots whose piles have cards, then checks that play can go on.
    Co CoCreateDraft();
    // Deals one card into slot draftSlotIndex, flipping the top card of its pile.
    Co CoDisplayCardInDraftSlot(int draftSlotIndex);
    // Fades a played card out and empties its slot; nothing when no slot holds it.
    Co CoRemoveCardFromDraft(Card* card);
    // Clears the unlocked cards (all cards while the turn engine's refreshDraft is set) and
    // deals again.
    Co CoRefreshDraftTiles();
    // Enters the lock selection, highlighting the unlocked cards, or leaves it.
    Co CoHighlightLockCards(bool isActive);
    // Returns every slot card and pile card to the pool at once.
    void ClearDraftTiles();

    // The pile of slot i.
    std::vector<Handle<Card>>& SlotDeck(int i);
    const std::vector<Handle<Card>>& SlotDeck(int i) const;
    // The card in slot i, or null.
    Card* SlotCard(int i) const;
    // What slot i's deck counter shows: its face-down cards, plus one while it holds a card.
    int DeckCounterAmount(int i) const;

    void Awake() override;
    void OnDestroy() override;

private:
    void GenerateNormalModeDeck();
    void SetupChaosDeck(bool isNewGame);
    void GiveLooks();
    bool AllSlotsAndPilesEmpty() const;
    // A face-down card on top of slot's pile, at its place in the pile unless it is to slide there.
    Card& AddPileCard(int slot, bool placeAtOnce);
    Co CoSpawnPile(int slot);
    // Fades the card of slot i out, returns it to the pool and empties the slot.
    Co CoClearSlot(int i);
    void UpdateDeckCounters() const;
    void ReturnToPool(Node& node) const;
};

// Where the draft stands on the reference canvas (1536 x 2272, origin at its centre, y up):
// three slots in a row below the board.
struct DraftLayout {
    Vec3 draftPosition{0, -250};
    std::array<Vec3, DraftController::kSlotCount> slotPositions{Vec3{-450, 0}, Vec3{0, 0}, Vec3{450, 0}};
};

// Makes the draft under `parent`: the controller's node and its three slots.
DraftController& BuildDraft(Node& parent, const DraftLayout& layout = {});

} // namespace tessmoor
