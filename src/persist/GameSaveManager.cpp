#include "persist/GameSaveManager.h"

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
#include "core/RuleRandom.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "core/view/UIController.h"
#include "persist/PersistentDataManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "protocol/DayTicket.h"
#include "protocol/ReplayMoves.h"
#include "ui/LayerManager.h"
#include "weekly/WeeklyChallengeManager.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tessmoor {
namespace {

constexpr int kMaxKingdomsPerTile = 4;
// Far more than a game can hold; a larger number in a record is damage, not a game.
constexpr int32_t kMaxPileCards = 200;
// One limit for the deck, the generated deck, the gem pile and the destroyed creatures added
// together, not for each list.
constexpr int32_t kMaxListEntries = 1000;
// Values of gods and gems, crystal values and bonuses stay far below this in every game (a whole
// game scores a few hundred); a record beyond it is corrupt, and gains from values below it
// cannot overflow.
constexpr int32_t kMaxRecordValue = 1'000'000;
// A game takes a few hundred seeded draws at most; the restore replays the draws of a record.
constexpr int32_t kMaxSeededDraws = 1'000'000;

// A 32-bit integer converts equally well to either overload, so callers write int64_t{...} to
// choose this one; without it the call is ambiguous and does not compile.
bool ValueInRange(int64_t value) { return value >= -kMaxRecordValue && value <= kMaxRecordValue; }
bool ValueInRange(float value) {
    return std::isfinite(value) && value >= -static_cast<float>(kMaxRecordValue) &&
           value <= static_cast<float>(kMaxRecordValue);
}

// Copying a CardRef would share the record with the live game, so the record itself is cloned.
// Null stays null.
CardRef CopyOf(const CardRef& card) {
    return card ? Clone(*card) : nullptr;
}

std::vector<DestroyedCreature> CopyOf(const std::vector<DestroyedCreature>& list) {
    // The vector copy still shares the card records with the source, so each of them is replaced
    // by its own clone afterwards.
    std::vector<DestroyedCreature> copy = list;
    for (DestroyedCreature& d : copy)
        d.cardData = CopyOf(d.cardData);
    return copy;
}

// The turn engine's fields that the record keeps under the same names, in either direction.
template <typename From, typename To> void CopyTurnEngineFields(const From& from, To& to) {
    // Used for saving and for loading, so a field added here is covered both ways. The turn is not
    // in the list because a record may lack it.
    to.score = from.score;
    to.refreshDraft = from.refreshDraft;
    to.nextRefreshDoesNotCostMana = from.nextRefreshDoesNotCostMana;
    to.currentManaGemIsNotRemoved = from.currentManaGemIsNotRemoved;
    to.onlyOneCardDraft = from.onlyOneCardDraft;
    to.cantLockOrRefreshCooldown = from.cantLockOrRefreshCooldown;
    to.refreshCostCounter = from.refreshCostCounter;
    to.canUseAbilityTwice = from.canUseAbilityTwice;
    to.amountOfRefreshes = from.amountOfRefreshes;
    to.crystalCompleteBonus = from.crystalCompleteBonus;
    to.hasCompletedAllCrystals = from.hasCompletedAllCrystals;
    to.lastPlayedAbility = from.lastPlayedAbility;
    to.gameMode = from.gameMode;
}

// The first board tile at that grid place; the grid itself may not be built yet.
HexTile* GridTileAt(const BoardController& board, int32_t x, int32_t y) {
    // Gives null when no tile matches. CheckRecordFitsScene uses that to refuse a god that stands
    // off the board.
    for (HexTile* tile : board.gridHexTiles)
        if (tile->x == x && tile->y == y)
            return tile;
    return nullptr;
}

// A live game shares one card record between its generated deck, the deck reshuffled from it
// and the cards dealt from them, so that the looks a reshuffle gives reach them all. A restored
// record equal to a generated one is that record again; any other is a copy of its own.
CardRef SharedRecord(const CardRef& saved, const CardList& generated) {
    if (!saved)
        return nullptr;
    // Records are compared by content, not by address. If two generated cards are equal, a saved
    // card takes the first of them.
    for (const CardRef& record : generated)
        if (record && *record == *saved)
            return record;
    return Clone(*saved);
}

std::string At(int32_t x, int32_t y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

} // namespace

std::string GameSaveManager::StoredText() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    // A missing manager, a missing state and a cleared game all read as an empty text, which
    // RecordToRestore takes as no saved game.
    return data && data->generalSaveData.gameState ? *data->generalSaveData.gameState : std::string();
}

namespace {

// How a capture holds the cards: a record of its own owns copies; the record of a save, written
// out at once and let go, shares the live ones.
enum class CardHold { copied, shared };

CardRef Hold(const CardRef& card, CardHold hold) {
    return hold == CardHold::copied ? CopyOf(card) : card;
}

// Empties a record for a new capture: every field back at its default, the lists keeping their
// memory (the board's tiles their entries too, which a capture overwrites all of).
void Reset(GameState& s) {
    GameState fresh;
    const auto keepEmptied = [](auto& from, auto& into) {
        from.clear();
        into = std::move(from);
    };
    keepEmptied(s.destroyedCreatures, fresh.destroyedCreatures);
    keepEmptied(s.deck, fresh.deck);
    keepEmptied(s.generatedDeck, fresh.generatedDeck);
    keepEmptied(s.currentDraftCards, fresh.currentDraftCards);
    keepEmptied(s.manaGems, fresh.manaGems);
    keepEmptied(s.manaGemPile, fresh.manaGemPile);
    keepEmptied(s.powerCrystalDataList, fresh.powerCrystalDataList);
    keepEmptied(s.gameHexTiles, fresh.gameHexTiles);
    fresh.boardHexTiles = std::move(s.boardHexTiles);
    s = std::move(fresh);
}

// Captures the running game into s, which holds a fresh record's defaults (see Reset).
void Capture(const GameController& game, GameState& s, CardHold hold) {
    for (const DestroyedCreature& d : game.destroyedCreatures)
        s.destroyedCreatures.push_back({d.kingdomType, d.value, Hold(d.cardData, hold), d.godName});
    CopyTurnEngineFields(game, s);
    if (game.gameMode == GameMode::weekly)
        if (const WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance())
            s.weekDayIndex = weekly->WeekdayIndex();
    s.turn = game.turn;

    const DraftController& draft = *game.draftController;
    for (const CardRef& card : draft.deck)
        s.deck.push_back(Hold(card, hold));
    for (const CardRef& card : draft.generatedNormalModeDeck)
        s.generatedDeck.push_back(Hold(card, hold));
    s.randomSeedCalls = draft.randomSeedCalls;
    s.draftRandomSeed = draft.seededRand.Seed();
    s.draftRandomDraws = draft.seededRand.RawDrawCount();
    if (!game.dayTicket.empty())
        if (const std::optional<RuleRandomPosition> rules = RuleRandom::Position()) {
            s.dayTicket = game.dayTicket;
            s.ruleRandomSeed = rules->seed;
            s.ruleRandomDraws = rules->draws;
            s.playedMoves = game.playedMoves;
        }
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        const Card* card = draft.SlotCard(i);
        if (!card)
            continue;
        DraftCardData entry;
        entry.cardData = Hold(card->cardData, hold);
        if (const HexTile* god = card->currentHexTile.Get()) {
            entry.hexTileValue = god->hextileValue;
            entry.hexTileKingdomType = god->kingdomType;
            entry.godName = god->godName;
        }
        entry.draftSlotIndex = i;
        entry.isLocked = card->isLocked;
        s.currentDraftCards.push_back(std::move(entry));
    }
    s.deckSlot0Amount = static_cast<int32_t>(draft.SlotDeck(0).size());
    s.deckSlot1Amount = static_cast<int32_t>(draft.SlotDeck(1).size());
    s.deckSlot2Amount = static_cast<int32_t>(draft.SlotDeck(2).size());

    const ManaGemController& mana = *game.manaGemController;
    for (const auto& gem : mana.manaGems)
        if (gem)
            s.manaGems.push_back({gem->value, gem->slotPosition});
    s.manaGemPile = mana.manaGemPile;
    if (const ManaGemItemController* current = mana.currentManaGem.Get())
        s.currentManaGem = {current->value, current->slotPosition};

    const BoardController& board = *game.boardController;
    for (const KingdomUIController* c : board.kingdomUIs)
        s.powerCrystalDataList.push_back({c->maxProgress, c->currentProgress, c->kingdomType, c->kingdomValue,
                                          c->extraValue, c->bonusActivated, c->bonusExtraValue,
                                          c->bonusValue});
    s.boardHexTiles.resize(board.gridHexTiles.size());
    for (std::size_t i = 0; i < board.gridHexTiles.size(); ++i) {
        const HexTile* tile = board.gridHexTiles[i];
        if (tile->kingdomTypes.size() > static_cast<std::size_t>(kMaxKingdomsPerTile))
            Log::Error("MORE THAN 4 Kingdomtypes on " + tile->node().Name());
        s.boardHexTiles[i].kingdomTypes = tile->kingdomTypes;
    }
    for (const Handle<HexTile>& handle : board.gameHexTiles)
        if (const HexTile* god = handle.Get())
            s.gameHexTiles.push_back(
                {god->x, god->y, god->kingdomType, Hold(god->cardData, hold), god->hextileValue, god->godName});
}

} // namespace

GameState GameSaveManager::CaptureGameState(const GameController& game) {
    GameState s;
    Capture(game, s, CardHold::copied);
    return s;
}

void GameSaveManager::SaveGameState() {
    GameController* game = GameController::Instance();
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!game || game->isTutorial || !data || !game->boardController || !game->draftController ||
        !game->manaGemController)
        return;
    // The record and its text are made in the memory of the last save's; the text then changes
    // places with the one stored, whose memory the next save writes into.
    Capture(*game, saving_, CardHold::shared);
    WriteGameState(saving_, savingText_);
    // The record lets go of the live cards at once.
    Reset(saving_);
    if (data->generalSaveData.gameState)
        std::swap(*data->generalSaveData.gameState, savingText_);
    else
        data->generalSaveData.gameState = savingText_;
    data->Save();
}

void GameSaveManager::ClearSavedGame() {
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        // An empty text marks the cleared game; StoredText returns it just as it does for a state
        // that was never written.
        data->generalSaveData.gameState = std::string();
        data->Save();
    }
}

Result<void> GameSaveManager::CheckRecordFitsScene(const GameState& s, const GameController& game) {
    // The checks run from list sizes to single values and stop at the first fault, whose text ends
    // up in the log. Nothing is changed in the scene or the record.
    const BoardController& board = *game.boardController;
    // The restore walks the grid tiles and reads the saved tile at the same index, so both lists
    // need the same length. The crystals below are matched in the same way.
    if (s.boardHexTiles.size() != board.gridHexTiles.size())
        return Error{"it has " + std::to_string(s.boardHexTiles.size()) + " board tiles, the board " +
                     std::to_string(board.gridHexTiles.size())};
    if (s.powerCrystalDataList.size() != board.kingdomUIs.size())
        return Error{"it has " + std::to_string(s.powerCrystalDataList.size()) + " crystals, the board " +
                     std::to_string(board.kingdomUIs.size())};
    if (s.currentDraftCards.size() > static_cast<std::size_t>(DraftController::kSlotCount))
        return Error{"it has " + std::to_string(s.currentDraftCards.size()) + " draft cards for three slots"};
    for (const BoardHexTileData& tile : s.boardHexTiles)
        if (tile.kingdomTypes.size() > static_cast<std::size_t>(kingdomTypeCount))
            return Error{"a board tile carries more kingdoms than there are"};
    std::set<int32_t> slots;
    for (std::size_t i = 0; i < s.currentDraftCards.size(); ++i) {
        const DraftCardData& card = s.currentDraftCards[i];
        // A record without a slot index places its cards by their order in the list, as the
        // restore does.
        const int32_t slot = card.draftSlotIndex.value_or(static_cast<int32_t>(i));
        if (!card.cardData)
            return Error{"draft card " + std::to_string(i) + " has no card record"};
        // The range is tested before the insert, so only valid slots enter the set. The insert
        // fails for a slot already taken: of two cards in slot 1, the second is refused.
        if (slot < 0 || slot >= DraftController::kSlotCount || !slots.insert(slot).second)
            return Error{"draft card " + std::to_string(i) + " stands in slot " + std::to_string(slot) +
                         ", which is not a free draft slot"};
    }
    std::set<std::pair<int32_t, int32_t>> taken;
    for (const GameHexTileData& god : s.gameHexTiles) {
        if (!GridTileAt(board, god.x, god.y))
            return Error{"a god stands at " + At(god.x, god.y) + ", which is no tile of the board"};
        // A board tile holds one currentCreature, so a second god on it would replace the link to
        // the first.
        if (!taken.insert({god.x, god.y}).second)
            return Error{"two gods stand at " + At(god.x, god.y)};
        if (!god.cardData)
            return Error{"the god at " + At(god.x, god.y) + " has no card record"};
        if (!ValueInRange(int64_t{god.hexTileValue}))
            return Error{"the god at " + At(god.x, god.y) + " holds the value " + std::to_string(god.hexTileValue) +
                         ", beyond what a game reaches"};
    }
    for (const DraftCardData& card : s.currentDraftCards)
        if (!ValueInRange(int64_t{card.hexTileValue}))
            return Error{"a draft card's god holds the value " + std::to_string(card.hexTileValue) +
                         ", beyond what a game reaches"};
    for (const DestroyedCreature& d : s.destroyedCreatures)
        if (!ValueInRange(int64_t{d.value}))
            return Error{"a destroyed god holds the value " + std::to_string(d.value) + ", beyond what a game reaches"};
    std::set<int32_t> places;
    for (const ManaGemData& gem : s.manaGems) {
        // The place is used as an index into manaGems on restore, and each place holds one gem.
        if (gem.manaSlotPos < 0 || gem.manaSlotPos >= ManaGemController::kPlaceCount ||
            !places.insert(gem.manaSlotPos).second)
            return Error{"a mana gem stands at place " + std::to_string(gem.manaSlotPos)};
        if (gem.manaValue < 0 || gem.manaValue > kMaxRecordValue)
            return Error{"it has a mana gem of value " + std::to_string(gem.manaValue)};
    }
    // No current gem is written as value and place -1.
    if (!(s.currentManaGem.manaValue == -1 && s.currentManaGem.manaSlotPos == -1) &&
        (s.currentManaGem.manaValue < 0 || s.currentManaGem.manaValue > kMaxRecordValue))
        return Error{"it has a mana gem of value " + std::to_string(s.currentManaGem.manaValue)};
    for (const int32_t value : s.manaGemPile)
        if (value < 0 || value > kMaxRecordValue)
            return Error{"it has a mana gem of value " + std::to_string(value) + " in the pile"};
    for (const int32_t amount : {s.deckSlot0Amount, s.deckSlot1Amount, s.deckSlot2Amount})
        if (amount < 0 || amount > kMaxPileCards)
            return Error{"a slot deck holds " + std::to_string(amount) + " cards"};
    // The sum is formed in size_t from the lengths of lists already in memory, so it cannot wrap.
    if (s.deck.size() + s.generatedDeck.size() + s.manaGemPile.size() + s.destroyedCreatures.size() >
        static_cast<std::size_t>(kMaxListEntries))
        return Error{"its lists are longer than any game makes"};
    for (const PowerCrystalData& c : s.powerCrystalDataList) {
        // The restore converts the target to int32_t, which is undefined for NaN and for values
        // outside that type. The bound keeps the conversion valid.
        if (!std::isfinite(c.maxProgress) || c.maxProgress < 0 || c.maxProgress > 1.0e6f)
            return Error{"a crystal has the target " + std::to_string(c.maxProgress)};
        if (!ValueInRange(c.kingdomValue) || !ValueInRange(c.extraValue) || !ValueInRange(c.currentProgress) ||
            !ValueInRange(int64_t{c.bonusValue}) || !ValueInRange(int64_t{c.bonusExtraValue}))
            return Error{"it holds a crystal value beyond what a game reaches"};
        // Every recount activates a crystal whose value reaches a target above 0, and a save
        // follows a recount. (Its progress alone can stand at a lowered target while its gods
        // are gone.)
        if (c.maxProgress > 0 && c.kingdomValue >= c.maxProgress && !c.bonusActivated)
            return Error{"a crystal stands at its target but is not active"};
    }
    if (!ValueInRange(int64_t{s.crystalCompleteBonus}) || !ValueInRange(int64_t{s.score}))
        return Error{"its score is beyond what a game reaches"};
    if (s.draftRandomDraws && *s.draftRandomDraws < 0)
        return Error{"its draft source has taken a negative number of draws"};
    if (s.weekDayIndex < 0 || s.randomSeedCalls < 0)
        return Error{"it has a negative day or count of seeded draws"};
    // The restore repeats the draws one by one, so a damaged count in the billions would stall the
    // loading.
    if (s.draftRandomDraws.value_or(0) > kMaxSeededDraws || s.randomSeedCalls > kMaxSeededDraws)
        return Error{"it counts more seeded draws than a game takes"};
    // Ticket, seed and draw count must be all present or all absent; comparing the ticket with
    // each of the other two covers every mix.
    if (s.dayTicket.has_value() != s.ruleRandomSeed.has_value() ||
        s.dayTicket.has_value() != s.ruleRandomDraws.has_value())
        return Error{"it holds a day ticket without its source, or a source without its ticket"};
    if (s.dayTicket) {
        // The ticket must have the exact length of the protocol and consist of lower-case
        // hexadecimal digits; capitals are refused.
        if (s.dayTicket->size() != protocol::dayTicketLength ||
            s.dayTicket->find_first_not_of("0123456789abcdef") != std::string::npos)
            return Error{"its day ticket is not one the service gives"};
        if (*s.ruleRandomDraws < 0 || *s.ruleRandomDraws > kMaxSeededDraws)
            return Error{"its rule choices' source has taken more draws than a game takes"};
        std::string fault;
        // A ticket without stored moves is checked as an empty list of moves. The reader puts its
        // reason into fault.
        if (!protocol::ReadReplayMoves(s.playedMoves.value_or(""), fault))
            return Error{"its moves cannot be read: " + fault};
    }
    return {};
}

std::optional<GameState> GameSaveManager::RecordToRestore(GameMode selectedMode, int32_t weekdayIndex) {
    const std::string text = StoredText();
    if (text.empty())
        return std::nullopt;
    Result<GameState> record = ReadGameState(text);
    std::optional<std::string> fault;
    if (!record) {
        fault = record.error();
    } else if (const GameController* game = GameController::Instance(); game && game->boardController) {
        // The comparison needs a board in the scene. When there is none, only a text that cannot
        // be read counts as a fault.
        if (const Result<void> fits = CheckRecordFitsScene(record.value(), *game); !fits)
            fault = "the saved game does not fit the board: " + fits.error();
    }
    if (fault) {
        Log::Error("Game State corrupt.");
        Log::Error(*fault);
        // A faulty record is erased at once, so the next start does not run into it again.
        ClearSavedGame();
        return std::nullopt;
    }
    const GameState& s = record.value();
    // A sound record of another mode, or of another weekday in the weekly mode, is not restored
    // but stays stored. It can still be continued once its own mode and day are chosen.
    if (s.gameMode != selectedMode)
        return std::nullopt;
    if (s.gameMode == GameMode::weekly && s.weekDayIndex != weekdayIndex)
        return std::nullopt;
    // Moves the state out of the result, so s must not be used after this point.
    return std::move(record).value();
}

Co GameSaveManager::CoRestoreGameState() {
    // All the work is done before the single co_await at the end, so the game is not handed a
    // frame with half of the state in place. The game controller must exist and currentGameState
    // must have passed the checks.
    GameController& game = *GameController::Instance();
    const GameState& s = currentGameState;
    DraftController& draft = *game.draftController;
    BoardController& board = *game.boardController;
    ManaGemController& mana = *game.manaGemController;
    ObjectPool& pool = GamePool();

    // Comes first, because the later SharedRecord calls look for their card among these records.
    // The list must not be replaced after that, or the cards would hold records it no longer
    // contains.
    draft.generatedNormalModeDeck = Clone(s.generatedDeck);
    const CardList& generated = draft.generatedNormalModeDeck;
    game.destroyedCreatures = CopyOf(s.destroyedCreatures);
    // The copies made above are exchanged for the generated records they equal, so a destroyed
    // creature shares its record with the deck again.
    for (DestroyedCreature& d : game.destroyedCreatures)
        d.cardData = SharedRecord(d.cardData, generated);
    CopyTurnEngineFields(s, game);
    // A record without a turn leaves the controller's turn as it is.
    if (s.turn)
        game.turn = *s.turn;

    draft.deck.clear();
    for (const CardRef& card : s.deck)
        draft.deck.push_back(SharedRecord(card, generated));
    // The source stands where the saved one stood: its own seed when the record has it, and the
    // draws it had taken. A record without them replays the whole count on a weekly source.
    draft.SetupRandomSeed();
    if (s.draftRandomSeed)
        draft.seededRand = SeededRandom(*s.draftRandomSeed);
    // With 12 stored draws, Next runs 12 times. Without a stored number a weekly game uses
    // randomSeedCalls, and any other mode draws nothing.
    const int32_t replay =
        s.draftRandomDraws.value_or(s.gameMode == GameMode::weekly ? s.randomSeedCalls : 0);
    for (int32_t i = 0; i < replay; ++i)
        draft.seededRand.Next();
    draft.randomSeedCalls = s.randomSeedCalls;
    // A game on a day ticket draws its rule choices on from where the saved one stood.
    if (s.dayTicket && s.ruleRandomSeed) {
        game.dayTicket = *s.dayTicket;
        game.playedMoves = s.playedMoves.value_or("");
        RuleRandom::UseTicketSeed(*s.ruleRandomSeed, s.ruleRandomDraws.value_or(0));
    } else {
        // Ticket and moves of a game played earlier in the session must not carry over into this
        // one.
        game.dayTicket.clear();
        game.playedMoves.clear();
        RuleRandom::UseUnseeded();
    }
    draft.lastDraftCards.clear();
    // The piles have to stand before the draft cards are placed, because each card takes its
    // position and layer from the top card of its pile.
    draft.RestoreVisibleDecks(s.deckSlot0Amount, s.deckSlot1Amount, s.deckSlot2Amount);

    for (std::size_t i = 0; i < s.currentDraftCards.size(); ++i) {
        const DraftCardData& entry = s.currentDraftCards[i];
        const int slot = entry.draftSlotIndex.value_or(static_cast<int32_t>(i));
        DraftSlotController& slotController = *draft.draftSlots[static_cast<std::size_t>(slot)];
        const CardRef record = SharedRecord(entry.cardData, generated);
        Card& card = TakeCardWithGod(pool, slotController.node(), {}, record, slot);
        Node& cardNode = card.node();
        HexTile& god = *card.currentHexTile;
        card.cardUI->HideBack();
        // The god taken along with the card gets its saved value, kingdom and name before UpdateUI
        // draws it. The value can differ from that of a newly dealt god.
        god.hextileValue = entry.hexTileValue;
        god.kingdomType = entry.hexTileKingdomType;
        god.godName = entry.godName;
        god.UpdateUI();
        slotController.currentDraftCard = &card;
        card.draftSlotIndex = slot;
        // The list was emptied above and is filled again with the names of the restored cards, in
        // record order.
        draft.lastDraftCards.push_back(card.cardName);
        if (entry.isLocked) {
            card.isLocked = true;
            card.cardUI->ShowLock(true, false);
        }
        const std::vector<Handle<Card>>& pile = draft.SlotDeck(slot);
        // The card lies 2 units above the top card of its pile and 3 layers over it. With an empty
        // pile it stays where TakeCardWithGod put it.
        if (!pile.empty() && pile.back()) {
            const Card& top = *pile.back();
            cardNode.SetWorldPosition(top.node().WorldPosition() + Vec3{0, 2, 0});
            card.cardUI->MoveToLayer(top.cardUI->currentLayer + 3, true);
        }
    }

    mana.ClearTax();
    for (const ManaGemData& entry : s.manaGems) {
        Node& gemNode = pool.Take(ManaGemItemController::kTemplateName, mana.node());
        // The node comes from a pool, so its scale is set anew and not taken from an earlier use.
        gemNode.localScale = {1, 1, 1};
        ManaGemItemController& gem = *gemNode.GetComponent<ManaGemItemController>();
        gem.SetupGem(entry.manaValue);
        gem.slotPosition = entry.manaSlotPos;
        mana.manaGems[static_cast<std::size_t>(entry.manaSlotPos)] = &gem;
        // The gem in the castle place is the current one and is linked and shown as such. The
        // others stand at their slot positions.
        if (entry.manaSlotPos == ManaGemController::kCastlePlace) {
            if (mana.castleSlot)
                gemNode.SetWorldPosition(mana.castleSlot->WorldPosition());
            mana.currentManaGem = &gem;
            gem.PresentAsCurrent();
        } else if (static_cast<std::size_t>(entry.manaSlotPos) < mana.manaGemSlotPositions.size()) {
            gemNode.SetWorldPosition(
                mana.manaGemSlotPositions[static_cast<std::size_t>(entry.manaSlotPos)]->WorldPosition());
        }
    }
    // Set before UpdateUI, so that the mana display is refreshed with gems and pile both in place.
    mana.manaGemPile = s.manaGemPile;
    mana.UpdateUI();

    // Runs before crystals, tiles and gods are filled in, so that the saved values are written
    // over the set-up and not the other way round.
    board.Setup();
    // The crystals take their saved fields now (their set-up writes their kingdoms onto their
    // target tiles, which the saved tiles then replace); they are drawn, and could act, only
    // once every god stands on its tile again.
    for (std::size_t k = 0; k < s.powerCrystalDataList.size(); ++k) {
        const PowerCrystalData& entry = s.powerCrystalDataList[k];
        KingdomUIController& crystal = *board.kingdomUIs[k];
        // The kingdom is assigned before Setup, which writes the crystal's kingdom onto its target
        // tiles.
        crystal.kingdomType = entry.kingdomType;
        // The target is cut to a whole number, so 12.7 would become 12. The saved progress and
        // values are assigned after the call, so they have the last word over whatever Setup
        // leaves in them.
        crystal.Setup(static_cast<float>(static_cast<int32_t>(entry.maxProgress)), true, false);
        crystal.currentProgress = entry.currentProgress;
        crystal.kingdomValue = entry.kingdomValue;
        crystal.extraValue = entry.extraValue;
        crystal.bonusActivated = entry.bonusActivated;
        crystal.bonusValue = entry.bonusValue;
        crystal.bonusExtraValue = entry.bonusExtraValue;
    }
    for (std::size_t i = 0; i < board.gridHexTiles.size(); ++i) {
        HexTile& tile = *board.gridHexTiles[i];
        // Replaces the kingdoms that the crystals' set-up has just written, so the tiles end as
        // they were saved. This loop must stay behind the crystal loop.
        tile.kingdomTypes = s.boardHexTiles[i].kingdomTypes;
        tile.hexTileUI->SetupBoardTile(tile.kingdomTypes);
    }
    for (const GameHexTileData& entry : s.gameHexTiles) {
        // Not null here, because CheckRecordFitsScene refuses a god whose place is not on the
        // board.
        HexTile* tile = GridTileAt(board, entry.x, entry.y);
        Node& godNode = pool.Take(HexTile::kTemplateName, tile->node());
        HexTile& god = *godNode.GetComponent<HexTile>();
        godNode.localPosition = {};
        // The tile is occupied now, so its collider goes off. Tile and god then point at each
        // other through currentCreature and currentBoardHex, and both links must be set.
        tile->SetColliderEnabled(false);
        tile->currentCreature = &god;
        god.x = tile->x;
        god.y = tile->y;
        god.currentBoardHex = tile;
        god.kingdomType = entry.kingdomType;
        god.cardData = SharedRecord(entry.cardData, generated);
        god.hextileValue = entry.hexTileValue;
        god.godName = entry.godName;
        // Gods and board tiles are both HexTile objects; this flag tells them apart.
        god.isBoardHex = false;
        // The shadow as a placed god leaves it: under the god and faded out.
        if (god.hexTileUI && god.hexTileUI->hexTileShadow) {
            god.hexTileUI->hexTileShadow->localPosition = {0, 7, 0};
            god.hexTileUI->hexTileShadow->color.a = 0;
        }
        god.UpdateUI();
        // The gods are added in the order of the record, which is the order the list had when it
        // was saved.
        board.gameHexTiles.push_back(&god);
    }
    // A second pass over the crystals: the first gave them their values, and this one draws them
    // now that tiles and gods are in place.
    for (std::size_t k = 0; k < s.powerCrystalDataList.size(); ++k) {
        KingdomUIController& crystal = *board.kingdomUIs[k];
        crystal.UpdateBonusUI();
        crystal.Start(crystal.CoUpdateUI());
        crystal.SetupFromLoad();
        // The look is drawn from the values; the progress held is the one saved, which can
        // stand apart from the value (a crystal whose gods are all gone keeps its last progress).
        crystal.currentProgress = s.powerCrystalDataList[k].currentProgress;
    }

    if (game.layerManager)
        game.layerManager->ResetSortingOrder();
    // Counts the score anew from the restored crystals, gems and bonus and stores it over the
    // saved one. The text counts up to it as after a normal turn.
    if (game.uIController)
        game.uIController->UpdateUI(false);
    board.StartIdleFloating();
    // Worked out from the restored cards and not read from the record. It has to follow the draft
    // loop, which sets isLocked, and precede UpdateLockButton, which reads it.
    game.canLockCard = !AnyCardLocked(draft);
    if (game.uIController)
        game.uIController->UpdateLockButton();
    // Input is opened last, when every object that a tap could reach has its state.
    game.canTap = true;
    game.gameInteractionState = GameInteractionState::build;
    game.ToggleCreatureColliders(true);
    // The method needs at least one co_await to be a coroutine; this one lets a frame pass before
    // the caller goes on.
    co_await NextFrame();
}

} // namespace tessmoor
