/*
 * Builds the deck for the current game mode and deals it into the draft slots. The deck holds the
 * records still to be dealt; the piles are face-down pooled cards that carry no record and only
 * show how many are left. CoCreateDraft fills the empty slots: each deal takes a record from the
 * front of the deck, makes a face-up card with a god and removes the top card of that slot's pile.
 * When slots and piles are all empty, it sets up deck and piles again. SetupRandomSeed has to run
 * before a deck is built, and code that resumes after a wait checks its card handles again,
 * because cards can return to the pool meanwhile.
 */
#include "core/DraftController.h"

#include "audio/AudioManager.h"
#include "chaos/ChaosDeck.h"
#include "core/Card.h"
#include "core/DraftSlotController.h"
#include "core/GameController.h"
#include "core/GameDataManager.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/Shuffle.h"
#include "core/view/CardUI.h"
#include "core/view/UIController.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"
#include "persist/PersistentDataManager.h"
#include "ui/LayerManager.h"
#include "weekly/WeeklyChallengeManager.h"

#include <algorithm>
#include <string>

namespace tessmoor {

namespace {

// The tutorial deals these nine cards in this order, FireCreature3 twice.
constexpr std::array tutorialDeck{
    CardName::FireCreature3,   CardName::WaterCreature2, CardName::WoodCreature2,
    CardName::DesertCreature1, CardName::StoneCreature2, CardName::SnowCreature1,
    CardName::FireCreature3,   CardName::WaterCreature3, CardName::WoodCreature4};
// An upper limit: a catalogue with fewer packs uses all of them.
constexpr int normalModePackCount = 6;

// Spawning the piles.
constexpr float pileStepSeconds = 0.1f;
constexpr float pileSlideSeconds = 0.2f;
constexpr float pileSpawnSeconds = 1.7f;
constexpr float pileShadowAlpha = 0.3f;
constexpr Vec3 pileShadowOffset{5, -5};
constexpr int pileBaseLayer = 2;
constexpr int pileLayerStep = 3;
constexpr float pileHeightStep = 2;

// Dealing a card.
constexpr float dealStartHeight = -1500;
constexpr float flipSeconds = 0.2f;
// Longer than flipSeconds, 0.25 against 0.2, so a flip has finished its movement when the wait
// ends.
constexpr float flipWaitSeconds = 0.25f;
constexpr float flipRise = 50;
constexpr int onlyOneCardBonus = 5;
constexpr int onlyOneCardBonusTwice = 10;

constexpr float fadeOutSeconds = 0.3f;
constexpr float highlightSeconds = 0.2f;

GameController* Game() {
    return GameController::Instance();
}

// Without a game the mode counts as normal, so code that finds another mode here can use Game()
// without a null check.
GameMode Mode() {
    const GameController* game = Game();
    return game != nullptr ? game->gameMode : GameMode::normal;
}

bool IsTutorial() {
    const GameController* game = Game();
    return game != nullptr && game->isTutorial;
}

// Points at the manager's own list. Decks are built from clones of its records, since GiveLooks
// writes into the cards of the deck.
const CardList* Catalogue() {
    const GameDataManager* data = GameDataManager::Instance();
    if (data == nullptr || !data->dataIsLoaded) {
        Log::Error("The draft has no card catalogue to build its deck from.");
        return nullptr;
    }
    return &data->cardDatabase;
}

} // namespace

void DraftController::Awake() {
    // The counter is given the address of a member, so OnDestroy must detach the same address
    // before this object goes.
    SeededDrawCounter::Attach(&randomSeedCalls);
}

void DraftController::OnDestroy() {
    SeededDrawCounter::Detach(&randomSeedCalls);
}

void DraftController::SetupRandomSeed() {
    // A chaos game's deck is the player's own choice: seeded by the week, every chaos game of
    // a week would deal it in the same order.
    if (Mode() == GameMode::normal || Mode() == GameMode::chaos) {
        seededRand = SeededRandom();
    } else {
        seededRand = SeededRandom(Game()->WeeklySeedForToday());
    }
}

// Fills deck for the mode. With isNewGame false, normal and chaos games reuse the cards generated
// before, while the tutorial and weekly decks are built again from their source.
void DraftController::SetupDraftDecks(bool isNewGame) {
    switch (Mode()) {
    case GameMode::normal:
        if (IsTutorial()) {
            const CardList* catalogue = Catalogue();
            if (catalogue == nullptr) {
                return;
            }
            deck.clear();
            // The order is fixed, so nothing is shuffled. A name the catalogue lacks is left out,
            // which makes the deck shorter.
            for (const CardName name : tutorialDeck) {
                if (const CardRef card = FindCard(*catalogue, name)) {
                    deck.push_back(Clone(*card));
                }
            }
        } else if (generatedNormalModeDeck.empty() || isNewGame) {
            GenerateNormalModeDeck();
        } else {
            Log::Write("Reshuffle with generated deck.");
            // Copies the references, not the records. The shuffle then changes the order of deck
            // alone, and generatedNormalModeDeck keeps its own.
            deck = generatedNormalModeDeck;
            ShuffleWithSeed(deck, seededRand);
        }
        break;
    case GameMode::weekly: {
        const WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
        // WeekdayIndex counts from 1 and the pools from 0, so index 1 uses pool 0. Without a
        // manager the day is -1, and the test below stops before it touches the null pointer.
        const int day = weekly != nullptr ? weekly->WeekdayIndex() - 1 : -1;
        if (day < 0 || day >= static_cast<int>(weekly->CardPools().size())) {
            Log::Error("The weekly challenge has no card pool for the day being played.");
            return;
        }
        // Cloned, so the looks given below do not change the challenge's own pools.
        deck = Clone(weekly->CardPools()[static_cast<size_t>(day)]);
        ShuffleWithSeed(deck, seededRand);
        break;
    }
    case GameMode::chaos:
        SetupChaosDeck(isNewGame);
        // The chosen cards carry the looks of their god places.
        return;
    }
    // Runs after the shuffle, because looks are handed out in deck order.
    GiveLooks();
}

// Keeps the chosen cards in generatedNormalModeDeck, the same field the normal mode uses. A new
// game must therefore pass true, or a deck left there by the other mode would be shuffled and
// dealt.
void DraftController::SetupChaosDeck(bool isNewGame) {
    if (generatedNormalModeDeck.empty() || isNewGame) {
        const CardList* catalogue = Catalogue();
        const PersistentDataManager* data = PersistentDataManager::Instance();
        if (catalogue == nullptr || data == nullptr) {
            return;
        }
        Result<CardList> chosen = BuildChaosDeck(data->generalSaveData.chaosDeck, *catalogue);
        if (!chosen) {
            Log::Error(chosen.error());
            // An invalid choice leaves no cards from an earlier deck behind; GetCardFromDecks then
            // finds the deck empty and deals nothing.
            deck.clear();
            return;
        }
        Log::Write("Create chaos deck from the chosen gods.");
        generatedNormalModeDeck = std::move(chosen).value();
    } else {
        Log::Write("Reshuffle the chaos deck.");
    }
    deck = generatedNormalModeDeck;
    // The draft's own generator, unseeded in a chaos game: it is saved with the game, so a
    // restored game deals on in the order the saved one would have.
    ShuffleWithSeed(deck, seededRand);
}

// Picks up to six packs at random and takes all their cards, then shuffles them. Without a
// catalogue it returns early and leaves both decks as they were.
void DraftController::GenerateNormalModeDeck() {
    Log::Write("Create new generated deck.");
    const CardList* catalogue = Catalogue();
    if (catalogue == nullptr) {
        return;
    }
    CardList pool;
    for (const CardRef& card : Clone(*catalogue)) {
        if (card->cardName != CardName::WaterCreature7) {
            pool.push_back(card);
        }
    }
    // Lists each pack number once, in order of first appearance, so a pack with many cards is no
    // likelier to be picked than a small one.
    std::vector<int32_t> packs;
    for (const CardRef& card : pool) {
        if (std::find(packs.begin(), packs.end(), card->cardPack) == packs.end()) {
            packs.push_back(card->cardPack);
        }
    }
    // The packs come from the app-wide generator; only the order of the deck is seeded.
    Shuffle(packs);
    // The minimum keeps resize from growing the list: with 9 packs 6 remain, while with 4 all 4
    // stay and no made-up pack 0 is added.
    packs.resize(std::min<size_t>(packs.size(), normalModePackCount));

    deck.clear();
    for (size_t i = 0; i < pool.size(); ++i) {
        const CardData& card = *pool[i];
        if (std::find(packs.begin(), packs.end(), card.cardPack) != packs.end()) {
            Log::Write("Adding card " + std::to_string(i + 1) + " -> " +
                       std::string{ToString(card.cardName)} + " of pack " + std::to_string(card.cardPack));
            deck.push_back(pool[i]);
        }
    }
    ShuffleWithSeed(deck, seededRand);
    // Taken after the shuffle and sharing the records, so the looks GiveLooks sets next show in
    // both lists.
    generatedNormalModeDeck = deck;
}

// Counts the cards of each kingdom separately and uses the count to choose the look. A deck of
// Fire, Water, Fire asks for Fire look 0, Water look 0 and Fire look 1. It writes into the
// records, so the deck must not hold the catalogue's own.
void DraftController::GiveLooks() {
    std::array<int, kingdomTypeCount> counters{};
    for (const CardRef& card : deck) {
        int& counter = counters[static_cast<size_t>(card->kingdomType)];
        if (const auto look = GodNameFor(card->kingdomType, counter)) {
            card->godName = *look;
        } else {
            Log::Error("The deck holds more than six cards of " + std::string{ToString(card->kingdomType)} +
                       ": " + std::string{ToString(card->cardName)} + " keeps its look.");
        }
        counter += 1;
    }
}

// There is no range check: any index other than 0 and 1 gives the third pile.
std::vector<Handle<Card>>& DraftController::SlotDeck(int i) {
    return i == 0 ? slot0Deck : i == 1 ? slot1Deck : slot2Deck;
}

const std::vector<Handle<Card>>& DraftController::SlotDeck(int i) const {
    return i == 0 ? slot0Deck : i == 1 ? slot1Deck : slot2Deck;
}

// Null when the slot is empty or its card has gone back to the pool. BuildDraft must have filled
// draftSlots before this is called.
Card* DraftController::SlotCard(int i) const {
    return draftSlots[static_cast<size_t>(i)]->currentDraftCard.Get();
}

// The face-up card counts with its pile: 3 face-down cards and 1 in the slot show as 4.
int DraftController::DeckCounterAmount(int i) const {
    return static_cast<int>(SlotDeck(i).size()) + (SlotCard(i) != nullptr ? 1 : 0);
}

void DraftController::UpdateDeckCounters() const {
    if (const GameController* game = Game(); game != nullptr && game->uIController != nullptr) {
        game->uIController->UpdateDeckDisplayAmount();
    }
}

void DraftController::ReturnToPool(Node& node) const {
    ObjectPool& pool = GamePool();
    // Checked first because a card can reach the pool by another way while a coroutine here is
    // waiting.
    if (pool.IsTaken(node)) {
        pool.Return(node);
    }
}

// Puts one face-down card on top of a slot's pile. The pile size before the card is added decides
// its place: the third card has index 2, so it gets layer 2 + 3 * 2 = 8 and height 2 * 2 = 4.
// Setup is not called, as the card stands for no particular record.
Card& DraftController::AddPileCard(int slot, bool placeAtOnce) {
    std::vector<Handle<Card>>& pile = SlotDeck(slot);
    const int index = static_cast<int>(pile.size());
    Node& cardNode = GamePool().Take(Card::kTemplateName, draftSlots[static_cast<size_t>(slot)]->node());
    Card& card = *cardNode.GetComponent<Card>();
    // Pooled cards keep their old state, so god, lock and look are reset by hand here.
    card.currentHexTile = nullptr;
    card.isLocked = false;
    CardUI& look = *card.cardUI;
    look.ResetLook();
    look.ShowBack();
    look.SetTouchable(false);
    look.SetShadow(pileShadowAlpha, pileShadowOffset);
    look.MoveToLayer(pileBaseLayer + pileLayerStep * index, false);
    const Vec3 place{0, pileHeightStep * static_cast<float>(index)};
    cardNode.localPosition = placeAtOnce ? place : Vec3{};
    // The slide starts at the slot's origin; a restored pile skips it and lies in place at once.
    if (!placeAtOnce) {
        DoLocalMove(cardNode, place, pileSlideSeconds);
    }
    cardNode.localRotation = EngineRandom::LookRange(-3.0f, 2.0f);
    cardNode.SetName("Deck card " + std::to_string(index));
    pile.push_back(&card);
    return card;
}

Co DraftController::CoSpawnPile(int slot) {
    for (int i = 0; i < kPileSize; ++i) {
        AddPileCard(slot, false);
        // Updated after each card, so the displayed number counts up while the pile grows.
        UpdateDeckCounters();
        co_await Wait(pileStepSeconds);
    }
}

Co DraftController::CoGenerateVisibleCardDecks(bool showAnimation) {
    slotDecks = {&slot0Deck, &slot1Deck, &slot2Deck};
    if (!showAnimation) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            for (int i = 0; i < kPileSize; ++i) {
                AddPileCard(slot, true);
            }
        }
        UpdateDeckCounters();
        co_return;
    }
    AudioManager::PlaySoundEvent(SoundEvent::DeckShuffle);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // The three piles grow side by side, each in its own coroutine.
        Start(CoSpawnPile(slot));
    }
    // The piles are not awaited, so this fixed time has to cover them. Card n starts after (n - 1)
    // * 0.1 seconds and slides for 0.2, so 1.7 seconds is enough for 16 cards in a slot.
    co_await Wait(pileSpawnSeconds);
}

// Rebuilds only the piles, from the given amounts and without animation. The face-up cards and the
// deck are left alone, and an amount of 0 gives an empty pile.
void DraftController::RestoreVisibleDecks(int slot0Amount, int slot1Amount, int slot2Amount) {
    slotDecks = {&slot0Deck, &slot1Deck, &slot2Deck};
    const std::array amounts{slot0Amount, slot1Amount, slot2Amount};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // A restored pile replaces whatever the slot held before.
        for (const Handle<Card>& card : SlotDeck(slot)) {
            if (card) {
                ReturnToPool(card->node());
            }
        }
        SlotDeck(slot).clear();
        for (int j = 0; j < amounts[static_cast<size_t>(slot)]; ++j) {
            AddPileCard(slot, true);
        }
    }
    UpdateDeckCounters();
}

CardRef DraftController::GetCardFromDecks() {
    // An empty deck is refilled before the card is taken. Passing false lets a normal or chaos
    // game go on with the cards it already chose.
    if (deck.empty()) {
        SetupDraftDecks(false);
    }
    if (deck.empty()) {
        // Only a mode that builds no deck here (chaos without a deck) gets this far.
        Log::Error("The draft has no card left to deal and its mode gives no new deck.");
        return nullptr;
    }
    // This copy of the reference keeps the record alive after the deck lets go of it.
    CardRef front = deck.front();
    RemoveCardFromDeck(*front);
    return front;
}

void DraftController::RemoveCardFromDeck(const CardData& cardData) {
    // Copied before the erase, because cardData may belong to a record that the erase frees.
    const CardName name = cardData.cardName;
    std::erase_if(deck, [name](const CardRef& card) { return card->cardName == name; });
}

// A single card left in a slot, even a locked one, or in a pile keeps the draft from starting
// over.
bool DraftController::AllSlotsAndPilesEmpty() const {
    for (int i = 0; i < kSlotCount; ++i) {
        if (SlotCard(i) != nullptr || !SlotDeck(i).empty()) {
            return false;
        }
    }
    return true;
}

Co DraftController::CoCreateDraft() {
    Log::Write("Create Draft");
    if (AllSlotsAndPilesEmpty()) {
        // The piles have run out: the deck starts over on new piles.
        SetupDraftDecks(false);
        co_await CoGenerateVisibleCardDecks(true);
        if (!IsTutorial()) {
            // The new run finds full piles and goes on to the deal below. The tutorial stops here,
            // so its next deal must be started from elsewhere.
            Start(CoCreateDraft());
        }
        co_return;
    }

    int dealt = 0;
    bool mayDeal = true;
    lastDraftCards.clear();
    for (int i = 0; i < kSlotCount; ++i) {
        // Fetched again on each pass, because the deal in the pass before has waited in between.
        const GameController* game = Game();
        if (game != nullptr && game->onlyOneCardDraft && dealt > 0) {
            mayDeal = false;
        }
        // A slot that still holds a card keeps it, so after a refresh only the cleared slots are
        // dealt to.
        if (SlotCard(i) == nullptr && mayDeal && !SlotDeck(i).empty()) {
            co_await CoDisplayCardInDraftSlot(i);
            dealt += 1;
        }
    }
    // A second loop, so that the ability runs when all slots have been dealt, not halfway through.
    for (int i = 0; i < kSlotCount; ++i) {
        const Card* card = SlotCard(i);
        if (card != nullptr && card->cardAblilty == CardAblilty::DraftCreatureInDraftChangeColor &&
            draftCreatureInDraftChangeColor) {
            co_await draftCreatureInDraftChangeColor();
        }
    }

    GameController* game = Game();
    if (game == nullptr) {
        co_return;
    }
    // Cleared only now, because CoDisplayCardInDraftSlot reads it to decide on the bonus.
    game->onlyOneCardDraft = false;
    // The game is saved only if it can go on. Otherwise the end of the game is started on the
    // controller and not awaited here.
    if (game->isTutorial || game->CheckIfCanPlaceMoreCreatures()) {
        game->SaveRunningGame();
    } else {
        game->Start(game->CoGameOver(0));
    }
}

// Deals one card in two halves that look like a single card turning over: the top pile card
// narrows to zero width, then the new card widens from zero in its place. After both waits the new
// card is checked before it is touched again.
Co DraftController::CoDisplayCardInDraftSlot(int draftSlotIndex) {
    DraftSlotController& slot = *draftSlots[static_cast<size_t>(draftSlotIndex)];
    CardRef cD = GetCardFromDecks();
    if (!cD) {
        co_return;
    }
    // The card starts far below the slot and stays there until the first half of the flip is over.
    Card& card = TakeCardWithGod(GamePool(), slot.node(), {0, dealStartHeight}, cD, draftSlotIndex);
    Node& cardNode = card.node();
    card.cardUI->HideBack();
    slot.currentDraftCard = &card;
    card.draftSlotIndex = draftSlotIndex;

    if (GameController* game = Game(); game != nullptr &&
                                       card.cardAblilty == CardAblilty::DraftRefreshCosts1 &&
                                       game->refreshCostCounter != 1) {
        game->refreshCostCounter = 1;
        if (game->uIController != nullptr) {
            game->uIController->UpdateUI();
        }
    }

    // The top face-down card flips away and the new card takes its place.
    std::vector<Handle<Card>>& pile = SlotDeck(draftSlotIndex);
    const Handle<Card> top = pile.empty() ? Handle<Card>() : pile.back();
    // The new card takes over the layer of the card it replaces. With an empty pile it keeps its
    // own.
    card.cardUI->MoveToLayer(top ? top->cardUI->currentLayer : card.cardUI->currentLayer, true);
    lastDraftCards.push_back(card.cardName);
    AudioManager::PlaySoundEvent(SoundEvent::CardFlip);
    // Where the top card lies; the new card comes to rest there whatever its flip reached.
    const Vec3 restingPlace = top ? top->node().localPosition : Vec3{};
    if (top) {
        Node& topNode = top->node();
        DoLocalRotate(topNode, EngineRandom::LookRange(-3.0f, 3.0f), flipSeconds);
        DoLocalMove(topNode, restingPlace + Vec3{0, flipRise}, flipSeconds);
        DoScale(topNode, Vec3{0, 1, 1}, flipSeconds);
    }
    // The reference card cannot tell whether the card has returned to the pool; this handle can,
    // so it is tested after each wait.
    const Handle<Card> dealtCard(&card);
    co_await Wait(flipWaitSeconds);
    if (!dealtCard) {
        co_return;
    }

    // Starts where the old card's flip ended. On a pile of five the top card lies at height 2 * 4
    // = 8, so the new one appears at 58 and sinks to 8.
    cardNode.localPosition = restingPlace + Vec3{0, flipRise};
    cardNode.localScale = {0, 1, 1};
    if (top) {
        ReturnToPool(top->node());
        std::erase(pile, top);
    }
    // Must follow the removal from the pile. With 3 pile cards the count would be 4 while both the
    // old top and the new card are held, and is 3 again afterwards.
    UpdateDeckCounters();
    // The card now lies on the pile's next card: it takes its place above that card's back.
    if (GameController* game = Game(); game != nullptr && game->layerManager != nullptr) {
        game->layerManager->ResetSortingOrder();
    }
    DoLocalMove(cardNode, restingPlace, flipSeconds);
    DoScale(cardNode, 1.0f, flipSeconds);
    DoLocalRotate(cardNode, 0, flipSeconds);
    if (HexTile* riding = card.currentHexTile.Get()) {
        riding->node().localScale = {0, 0, 1};
        DoScale(riding->node(), 1.0f, flipSeconds);
    }
    co_await Wait(flipWaitSeconds);
    if (!dealtCard) {
        co_return;
    }

    GameController* game = Game();
    // Fetched again after the wait, since the god may have left the card by now.
    HexTile* riding = card.currentHexTile.Get();
    if (game != nullptr && game->onlyOneCardDraft && riding != nullptr) {
        // A god of value 7 becomes 12, or 17 when the ability counts twice, and that flag is then
        // used up. The bonus goes to the god alone; the record and the card's cardValue keep their
        // number.
        const int bonus = game->canUseAbilityTwice ? onlyOneCardBonusTwice : onlyOneCardBonus;
        game->canUseAbilityTwice = false;
        riding->hextileValue += bonus;
        game->CreateFloater("+" + std::to_string(bonus), riding->node().WorldPosition());
        game->CreateValueIncreaseEffect(riding, false);
        riding->UpdateUI();
    }
}

// Fades the slot's card and returns it to the pool. CoFadeOutCard sends back only the god, so the
// card is returned here, if it is still out after the wait. A different card put into the slot
// during the fade stays there.
Co DraftController::CoClearSlot(int i) {
    DraftSlotController& slot = *draftSlots[static_cast<size_t>(i)];
    const Handle<Card> card = slot.currentDraftCard;
    if (!card) {
        co_return;
    }
    co_await card->CoFadeOutCard(fadeOutSeconds);
    if (card) {
        ReturnToPool(card->node());
    }
    // A card that went back to the pool meanwhile has left the slot already.
    if (!slot.currentDraftCard || slot.currentDraftCard == card) {
        slot.currentDraftCard = nullptr;
    }
}

// Does nothing for null or for a card that is in no slot.
Co DraftController::CoRemoveCardFromDraft(Card* card) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (card != nullptr && SlotCard(i) == card) {
            co_await CoClearSlot(i);
            co_return;
        }
    }
}

// Clears the slots one after another, 0.3 seconds for each card, then deals new cards. Locked
// cards stay unless the game's refreshDraft is set; one that stays may trigger its ability
// instead.
Co DraftController::CoRefreshDraftTiles() {
    for (int i = 0; i < kSlotCount; ++i) {
        Card* card = SlotCard(i);
        if (card == nullptr) {
            continue;
        }
        const GameController* game = Game();
        const bool refreshAll = game != nullptr && game->refreshDraft;
        if (!card->isLocked || refreshAll) {
            co_await CoClearSlot(i);
        } else if (card->cardAblilty == CardAblilty::DraftGainRandomAbilityOnRefresh) {
            Log::Write("fire 10");
            if (draftGainRandomAbilityOnRefresh) {
                co_await draftGainRandomAbilityOnRefresh(*card);
            }
        }
    }
    co_await CoCreateDraft();
}

Co DraftController::CoHighlightLockCards(bool isActive) {
    if (GameController* game = Game()) {
        game->gameInteractionState = isActive ? GameInteractionState::cardLock : GameInteractionState::build;
    }
    for (int i = 0; i < kSlotCount; ++i) {
        Card* card = SlotCard(i);
        // Locked cards are left out when the highlight goes on, but not when it goes off, so a
        // card locked in between loses its highlight too.
        if (card != nullptr && (!isActive || !card->isLocked)) {
            card->cardUI->SetHighlight(isActive, highlightSeconds);
        }
    }
    co_await Wait(highlightSeconds);
}

// Empties slots and piles at once, without a fade. A god still on a card goes back with it through
// Card::OnReturnedToPool. The deck keeps its records.
void DraftController::ClearDraftTiles() {
    for (int i = 0; i < kSlotCount; ++i) {
        if (Card* card = SlotCard(i)) {
            ReturnToPool(card->node());
        }
        draftSlots[static_cast<size_t>(i)]->currentDraftCard = nullptr;
        for (const Handle<Card>& pileCard : SlotDeck(i)) {
            if (pileCard) {
                ReturnToPool(pileCard->node());
            }
        }
        SlotDeck(i).clear();
    }
}

DraftController& BuildDraft(Node& parent, const DraftLayout& layout) {
    Node& draftNode = parent.CreateChild("Draft");
    draftNode.localPosition = layout.draftPosition;
    auto& draft = draftNode.AddComponent<DraftController>();
    // Slots are added in index order, which the rest of the class relies on: slot i is
    // draftSlots[i] and belongs to pile i.
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        Node& slotNode = draftNode.CreateChild("DraftSlot" + std::to_string(i));
        slotNode.localPosition = layout.slotPositions[static_cast<size_t>(i)];
        draft.draftSlots.push_back(&slotNode.AddComponent<DraftSlotController>());
    }
    return draft;
}

} // namespace tessmoor
