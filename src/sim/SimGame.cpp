#include "sim/SimGame.h"

#include "chaos/ChaosDeck.h"
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/DraftQueries.h"
#include "core/DraftSlotController.h"
#include "core/GameController.h"
#include "core/GameDataManager.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/KingdomUIController.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/Shuffle.h"
#include "core/view/UIController.h"
#include "platform/Assets.h"
#include "platform/Device.h"
#include "platform/EngineRandom.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/TouchDriver.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/PreferenceStore.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentDataManager.h"
#include "protocol/ReplayLimits.h"
#include "sim/CycleBot.h"
#include "sim/StateKey.h"
#include "state/GameState.h"
#include "shell/Scenes.h"
#include "tutorial/TutorialController.h"
#include "tutorial/TutorialSeen.h"
#include "weekly/WeeklyChallengeManager.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

namespace tessmoor::sim {
namespace {
constexpr int kMaxActions = protocol::maxReplayActions;
constexpr int kMaxFramesPerAction = 200000;
// So far above the card that the card, following the finger at its pace, passes the height
// at which its god leaves it in one frame.
constexpr float kLiftHeight = 600.0f;
// Frames of finger movement per leg of a drag, and resting on the tile before letting go.
constexpr int kDragSteps = 6;

// One placement the bot could make, where the highest rank wins. The text is more than a label:
// Step stores it in refused_ and PlaceOne looks it up there, so the same move must always be
// written the same way.
struct Move {
    Card* card = nullptr;
    HexTile* tile = nullptr;
    double rank = 0;
    std::string text;
};
} // namespace

SimGame::SimGame(const Options& options, int gameSeed) : options_(options), gameSeed_(gameSeed) {
    // Room for the states of a long game: growing the table hashes every whole record again.
    seenAt_.reserve(256);
}

// The engine goes first, while the tick override it may still call is in place. The override
// captures this object, so it must be removed before the object is gone, and the screen is reset
// only if Boot changed it.
SimGame::~SimGame() {
    engine_.reset();
    Device::OverrideTickCount(nullptr);
    if (screenChanged_)
        Device::SetScreen(Device::Screen{});
}

// Needs a loaded game scene, as the instance is not checked. Reloading the scene replaces what is
// running, so Step calls this anew after a move instead of keeping a reference across it.
GameController& SimGame::Controller() const {
    return *GameController::Instance();
}

Result<void> SimGame::Boot() {
    // Every source of chance in the run follows from the game's seed.
    // The app-wide shuffle generator outlives a game; each game starts it afresh. This
    // comes before the tick override: its first use builds it from the tick count, which
    // would shift the ticks of the first game of a run against all later ones.
    AppShuffleRandom() = SeededRandom(gameSeed_);
    tick_ = gameSeed_;
    Device::OverrideTickCount([this] { return tick_++; });
    EngineRandom::SeedForTesting(static_cast<std::uint32_t>(gameSeed_));
    botRandom_.seed(static_cast<std::uint32_t>(gameSeed_));
    engine_ = std::make_unique<Engine>(ClockMode::Virtual);
    // Nothing draws a headless game.
    engine_->tweens().SetLooksSeen(false);
    if (options_.screenWidth > 0 && options_.screenHeight > 0) {
        // The camera fits the canvas into the screen as the window does.
        const float w = static_cast<float>(options_.screenWidth), h = static_cast<float>(options_.screenHeight);
        Device::SetScreen({options_.screenWidth, options_.screenHeight, options_.screenDpi > 0 ? options_.screenDpi : 400});
        engine_->camera().SetScreenSize(w, h);
        engine_->camera().SetOrthographicHeight(FitCanvas(w, h).orthographicHeight);
        screenChanged_ = true;
    }
    Assets::SetRootFromEnvironment(TESSMOOR_ASSET_DIR);
    Log::SetEnabled(true);
    Log::SetEcho(options_.log);
    Log::Clear();

    NextGameSettings next;
    next.mode = options_.mode;
    if (options_.monday)
        next.monday = {options_.monday->year, options_.monday->month, options_.monday->day};
    next.weekdayIndex = options_.day;
    next.dayTicket = options_.dayTicket;
    SetNextGame(next);

    // Only the tutorial command plays the tutorial; every other one starts as a player who
    // has seen it.
    const bool tutorial = options_.command == "tutorial";
    if (tutorial) {
        // The tutorial's bubbles are sized to their texts, so it runs with them.
        if (Result<bool> texts = Localization::Load(); !texts)
            return Error{texts.error()};
        if (!Localization::SetCurrentLanguage(options_.language))
            return Error{"no texts in the language '" + options_.language + "'"};
    }
    if (!tutorial)
        if (auto marked = StoreTutorialAsShown(Preferences::Get()); !marked)
            return Error{marked.error()};

    RegisterGameScenes(engine_->scenes());
    engine_->scenes().LoadSceneNow(kSplashScene);
    const bool ready = engine_->RunUntil(
        [tutorial] {
            GameController* gc = GameController::Instance();
            if (tutorial)
                return (gc && gc->tutorialController && gc->tutorialController->canContinue) ||
                       StartupError().has_value();
            return (gc && gc->IsReady()) || StartupError().has_value();
        },
        kMaxFramesPerAction);
    if (auto error = StartupError())
        return Error{*error};
    if (!ready)
        return Error{"the game scene did not become ready"};
    if (options_.mode == GameMode::chaos)
        if (auto fault = CheckChaosStart())
            return Error{"the chaos game did not start from its deck: " + *fault};
    record_ = CaptureRecord();
    key_ = &seenAt_.try_emplace(FullStateKey(record_), 0).first->first;
    return {};
}

std::string SimGame::CaptureRecord() const {
    return WriteGameState(GameSaveManager::CaptureGameState(Controller()));
}

// Goes back to an earlier state the way a player resumes a game: the record becomes the saved game
// and the scene is loaded again from it. It succeeds only if the reloaded game writes exactly the
// same text, so a record that does not survive the round trip is reported and not played on.
bool SimGame::TakeBack(const std::string& record) {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data)
        return false;
    data->generalSaveData.gameState = record;
    data->Save();
    return ReloadGameScene().ok() && CaptureRecord() == record;
}

// Returns the first difference found between the running chaos game and the chosen deck, or
// nothing if they agree.
std::optional<std::string> SimGame::CheckChaosStart() const {
    const GameController& gc = Controller();
    if (gc.gameMode != GameMode::chaos)
        return "the game plays in mode " + std::string{ToString(gc.gameMode)};
    // Before any god is placed the chosen cards are the records of the game, once each, with
    // the looks of their places.
    std::map<CardName, GodName> chosen;
    // The place in the chosen deck decides the look: the card at index 0 gets the look of place 0,
    // and so on. Reordering the options therefore changes what is expected here.
    for (std::size_t k = 0; k < options_.chaosDeck.size(); ++k)
        chosen[options_.chaosDeck[k].cardName] = ChaosPlaceLook(static_cast<int>(k));
    const CardList& kept = gc.draftController->generatedNormalModeDeck;
    std::map<CardName, GodName> dealt;
    for (const CardRef& card : kept)
        if (!dealt.emplace(card->cardName, card->godName).second)
            return "the game's deck holds " + std::string{ToString(card->cardName)} + " twice";
    // Comparing the maps checks names and looks together; a right card with the look of another
    // place fails too.
    if (dealt != chosen)
        return "the game's " + std::to_string(dealt.size()) + " cards and their looks are not the " +
               std::to_string(chosen.size()) + " chosen ones";
    // Cards shown in the draft slots have already left the deck, so both are added up. With 20
    // chosen cards and 3 of them on show, 17 must be left in the deck.
    std::size_t cards = gc.draftController->deck.size();
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        if (Card* card = gc.draftController->SlotCard(i)) {
            ++cards;
            if (!chosen.count(card->cardName))
                return "draft slot " + std::to_string(i) + " shows " + std::string{ToString(card->cardName)};
        }
    if (cards != chosen.size())
        return std::to_string(cards) + " cards are dealt or left to deal, not " + std::to_string(chosen.size());
    return std::nullopt;
}

// Returns false if the frame limit runs out first. The end of the game counts as settled at once,
// even while the closing sequence still runs, which is why Finish lets more time pass before it
// reads the score.
bool SimGame::WaitUntilSettled() {
    return engine_->RunUntil(
        [] {
            // A deal on new piles runs alongside the turn and ends with its own save.
            GameController* gc = GameController::Instance();
            // and a lock ends a little after the card shows it; a player's next touch comes later.
            return gc->gameEnd || (gc->canTap && gc->RunningSequenceCount() == 0 &&
                                   gc->draftController->RunningSequenceCount() == 0);
        },
        kMaxFramesPerAction);
}

bool SimGame::Refused(const std::string& move) const {
    // Looked up by the state first: the key is the whole record, too long to copy per move.
    const auto moves = refused_.find(*key_);
    return moves != refused_.end() && moves->second.count(move) != 0;
}

bool SimGame::PlaceOne() {
    GameController& gc = Controller();
    std::vector<Move> moves;
    // Unsigned: a large seed wraps instead of overflowing (the same value for every seed that fits).
    std::mt19937 botRandom(static_cast<std::uint32_t>(gameSeed_) * 7919u + static_cast<std::uint32_t>(gc.turn));
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        Card* card = gc.draftController->SlotCard(i);
        if (!card || !card->cardData || !card->currentHexTile)
            continue;
        const CardData& record = *card->cardData;
        for (HexTile* tile : gc.boardController->gridHexTiles) {
            if (tile->currentCreature)
                continue;
            if (!gc.TileAcceptsCard(*tile, record))
                continue;
            const int price = GameController::PriceOfTile(*tile, record);
            Move m{card, tile, 0,
                   "place " + std::to_string(i) + " " + std::to_string(tile->x) + " " + std::to_string(tile->y)};
            if (Refused(m.text))
                continue;
            if (options_.bot == "cycle") {
                m.rank = CycleBotRank(gc, *card, *tile, price, botRandom);
            } else if (options_.bot == "greedy") {
                // Value now, crystals the god feeds through the tile, and mana kept.
                m.rank = record.cardValue * 2.0 - price * 3.0;
                for (KingdomUIController* crystal : gc.boardController->kingdomUIs)
                    if (!crystal->bonusActivated &&
                        std::find(crystal->targetHextiles.begin(), crystal->targetHextiles.end(), tile) !=
                            crystal->targetHextiles.end())
                        m.rank += crystal->bonusValue;
            } else {
                m.rank = std::uniform_real_distribution<double>(0, 1)(botRandom);
            }
            moves.push_back(m);
        }
    }
    if (moves.empty())
        return false;
    const Move best = *std::max_element(moves.begin(), moves.end(),
                                        [](const Move& a, const Move& b) { return a.rank < b.rank; });
    lastMove_ = best.text;
    DragCardToTile(*best.card, *best.tile);
    return true;
}

void SimGame::DragCardToTile(Card& card, HexTile& tile) {
    Log::Write("Bot: place " + ToStringOrNumber(card.cardData->cardName) + " on (" + std::to_string(tile.x) + ", " +
               std::to_string(tile.y) + ")");
    // Lift the god off its card first, as a finger does, then carry it over the tile: a
    // straight line to a tile just above the draft may never take the god off the card. The
    // finger moves only until the god has left its card, and once more onto the tile (which
    // shows the god there), then rests until the moment a drag of kDragSteps frames per leg
    // and as many resting on the tile lets go: the frames in between get no input and only wait.
    const Vec3 from = card.node().WorldPosition();
    const double step = static_cast<double>(engine_->FixedStep());
    double release = engine_->time().time;
    for (int i = 0; i < 3 * kDragSteps + 1; ++i)
        release += step;
    TouchDriver touch(*engine_);
    touch.Began(from);
    for (int i = 0; i < 2 * kDragSteps && card.cardIsVisible; ++i)
        touch.Moved(from + Vec3{0, kLiftHeight, 0});
    touch.Moved(tile.node().WorldPosition());
    engine_->RunUntilTime(release);
    touch.Ended(tile.node().WorldPosition());
}

// Plays one named action and judges it by what changed in the game, since a touch itself reports
// nothing. It leaves the bot's history alone: no state is noted, no repeat is looked for and no
// move is taken back.
Result<void> SimGame::Perform(const Action& action) {
    GameController& gc = Controller();
    if (gc.gameEnd)
        return Error{"the game has ended"};
    DraftController& draft = *gc.draftController;
    // Turns a slot number out of range into null, so a bad number in an action ends in the same
    // error as an empty slot.
    const auto slotCard = [&](int slot) -> Card* {
        return slot >= 0 && slot < DraftController::kSlotCount ? draft.SlotCard(slot) : nullptr;
    };
    TouchDriver touch(*engine_);
    if (action.kind == "place") {
        Card* card = slotCard(action.slot);
        HexTile* tile = gc.boardController->TileAt(action.x, action.y);
        if (!card)
            return Error{"place: draft slot " + std::to_string(action.slot) + " holds no card"};
        if (!tile || tile->currentCreature)
            return Error{"place: (" + std::to_string(action.x) + ", " + std::to_string(action.y) +
                         ") is no free tile of the board"};
        const int turnBefore = gc.turn;
        DragCardToTile(*card, *tile);
        WaitUntilSettled();
        // An accepted placement moves the turn on. A placement that ends the game may leave the
        // turn number as it was, so the end counts as acceptance too.
        if (gc.turn == turnBefore && !gc.gameEnd)
            return Error{"place: the god was not accepted there (price or rules)"};
    } else if (action.kind == "refresh") {
        const int before = gc.amountOfRefreshes;
        touch.Tap(gc.uIController->refreshButton->WorldPosition());
        WaitUntilSettled();
        if (gc.amountOfRefreshes == before)
            return Error{"refresh: the draft cannot be refreshed now"};
    } else if (action.kind == "lock") {
        Card* card = slotCard(action.slot);
        if (!card)
            return Error{"lock: draft slot " + std::to_string(action.slot) + " holds no card"};
        // Held by handle because the card is looked at again after the wait, when it may no longer
        // exist; the check below treats an empty handle as a failed lock.
        const Handle<Card> target(card);
        touch.Tap(gc.uIController->lockButton->WorldPosition());
        // Locking takes two touches: the button switches the game to choosing a card, then the
        // card is tapped. The pause gives that switch time to happen before it is checked.
        engine_->RunFor(0.3);
        if (gc.gameInteractionState != GameInteractionState::cardLock)
            return Error{"lock: no card can be locked now"};
        touch.Tap(card->node().WorldPosition());
        WaitUntilSettled();
        if (!target || !target->isLocked)
            return Error{"lock: the card was not locked"};
    } else if (action.kind == "unlock") {
        // The same button also starts a lock, so with no card locked the tap would not be an
        // unlock at all.
        if (!AnyCardLocked(draft))
            return Error{"unlock: no card is locked"};
        touch.Tap(gc.uIController->lockButton->WorldPosition());
        WaitUntilSettled();
        if (AnyCardLocked(draft))
            return Error{"unlock: the cards stayed locked"};
    } else if (action.kind == "abandon") {
        // As the pause menu's abandon does: the game ends and scores the gems left.
        gc.RecordAbandon();
        gc.Start(gc.CoGameOver(1));
        WaitUntilSettled();
    } else {
        return Error{"unknown action '" + action.kind + "'"};
    }
    // Skipped once the game has ended, because the closing sequence may still be changing the
    // score and the gems.
    if (!gc.gameEnd)
        if (auto fault = CheckInvariants())
            return Error{"invariant broken: " + *fault};
    return {};
}

bool SimGame::TryRefresh() {
    GameController& gc = Controller();
    if (!gc.canTap || gc.cantLockOrRefreshCooldown != 0 || !gc.manaGemController->currentManaGem ||
        Refused("refresh"))
        return false;
    const int before = gc.amountOfRefreshes;
    lastMove_ = "refresh";
    Log::Write("Bot: refresh");
    TouchDriver(*engine_).Tap(gc.uIController->refreshButton->WorldPosition());
    WaitUntilSettled();
    return gc.amountOfRefreshes > before;
}

// Tries to lock one draft card with the two touches that Perform uses too. Any condition that is
// not met returns false, and Act then goes on to a placement.
bool SimGame::TryLock() {
    GameController& gc = Controller();
    if (!gc.canTap || !gc.canLockCard || gc.cantLockOrRefreshCooldown != 0)
        return false;
    ManaGemItemController* gem = gc.manaGemController->currentManaGem.Get();
    if (!gem || gem->value < 1)
        return false;
    std::vector<Card*> unlocked;
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        if (Card* c = gc.draftController->SlotCard(i); c && !c->isLocked)
            unlocked.push_back(c);
    if (unlocked.empty())
        return false;
    Log::Write("Bot: lock");
    TouchDriver touch(*engine_);
    touch.Tap(gc.uIController->lockButton->WorldPosition());
    engine_->RunFor(0.3);
    if (gc.gameInteractionState != GameInteractionState::cardLock)
        return false;
    // The choice follows the turn and uses no random number: on turn 7 with 3 unlocked cards, 7 %
    // 3 = 1 picks the second of them.
    Card* target = unlocked[static_cast<std::size_t>(gc.turn) % unlocked.size()];
    // Step recognises a lock by this leading word and then captures the state itself, so the
    // prefix must stay as it is.
    lastMove_ = "lock " + std::to_string(target->draftSlotIndex);
    touch.Tap(target->node().WorldPosition());
    WaitUntilSettled();
    return target->isLocked;
}

void SimGame::CollectAbilities(GameReport& report) {
    // Each god that comes onto the board (placed, summoned or moved in from the draft)
    // triggers the ability of its card once; a copy card counts as CopyLastPlayedAbility.
    static const std::string marker = " triggers ability: ";
    // The text after the marker is the key: a line ending in " triggers ability: X" adds one to X.
    // Clearing the log afterwards keeps a line from being counted again at the next call.
    for (const std::string& line : Log::Lines())
        if (const std::size_t at = line.find(marker); at != std::string::npos)
            report.abilities[line.substr(at + marker.size())] += 1;
    Log::Clear();
}

// Checks a game at rest and returns the first broken rule, or nothing. Call it after
// WaitUntilSettled, since gods, cards and gems on the move need not add up.
std::optional<std::string> SimGame::CheckInvariants() const {
    GameController& gc = Controller();
    BoardController& board = *gc.boardController;
    std::ostringstream fault;

    const int expected = gc.uIController->ComputeScore();
    // Finish acts on this fault alone and knows it by its first word, "score". The wording must
    // keep that start, and the check must stay first so that no other fault hides it.
    if (gc.score != expected)
        return "score " + std::to_string(gc.score) + " is not the board's " + std::to_string(expected);

    // Collects the tiles that the board's gods stand on, so that the loop over the grid further
    // down can find tiles naming a god the board does not list.
    std::set<const HexTile*> tiles;
    for (const Handle<HexTile>& handle : board.gameHexTiles) {
        HexTile* god = handle.Get();
        if (!god)
            return std::string("a god of the board went back to the pool");
        // God and tile must point at each other, agree on the coordinates and be parent and child
        // in the scene.
        HexTile* tile = god->currentBoardHex.Get();
        if (!tile || tile->currentCreature != god || god->x != tile->x || god->y != tile->y ||
            god->node().Parent() != &tile->node())
            return "the god at (" + std::to_string(god->x) + ", " + std::to_string(god->y) +
                   ") does not stand on its tile";
        if (!tiles.insert(tile).second)
            return "the tile (" + std::to_string(tile->x) + ", " + std::to_string(tile->y) +
                   ") holds two gods";
    }
    for (HexTile* tile : board.gridHexTiles)
        if (tile->currentCreature && !tiles.count(tile))
            return "the tile (" + std::to_string(tile->x) + ", " + std::to_string(tile->y) +
                   ") names a god that is not on the board";

    // A god still riding on a draft card must not be in the board's list as well, or it would be
    // in two places at once.
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        if (Card* c = gc.draftController->SlotCard(i); c && c->currentHexTile)
            for (const Handle<HexTile>& handle : board.gameHexTiles)
                if (handle.Get() == c->currentHexTile.Get())
                    return "the god of draft slot " + std::to_string(i) + " also stands on the board";

    if (options_.mode == GameMode::chaos) {
        // A chaos game deals only the chosen cards, each at most once per pass through the deck.
        std::set<CardName> chosen;
        for (const ChaosDeckInfo& record : options_.chaosDeck)
            chosen.insert(record.cardName);
        std::set<CardName> waiting;
        for (const CardRef& card : gc.draftController->deck)
            if (!chosen.count(card->cardName) || !waiting.insert(card->cardName).second)
                return "the chaos deck holds " + std::string{ToString(card->cardName)} +
                       ", which is not one chosen card";
        // (A draft card may be another: abilities move gods from the board back into the draft.)
    }

    const ManaGemController& mana = *gc.manaGemController;
    int gems = 0;
    for (std::size_t place = 0; place < mana.manaGems.size(); ++place)
        if (ManaGemItemController* gem = mana.manaGems[place].Get()) {
            // Empty places are allowed and not counted; the total is compared with the pool's
            // count at the end.
            ++gems;
            if (gem->slotPosition != static_cast<int>(place))
                return "the gem at place " + std::to_string(place) + " says it stands at " +
                       std::to_string(gem->slotPosition);
        }

    // Compares what the pool has lent with what the game holds, which reveals objects that were
    // lost or given back too early. Piles of 4, 4 and 3 cards behind three shown cards make 14
    // lent cards.
    ObjectPool& pool = GamePool();
    std::size_t cards = 0, ridingGods = 0;
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        cards += gc.draftController->SlotDeck(i).size();
        if (Card* c = gc.draftController->SlotCard(i)) {
            ++cards;
            if (c->currentHexTile)
                ++ridingGods;
        }
    }
    if (pool.TakenCount("Card") != cards)
        return "the pool lends " + std::to_string(pool.TakenCount("Card")) + " cards, the draft holds " +
               std::to_string(cards);
    // Gods on the board and gods on draft cards come from the same pool: 5 and 3 of them make 8.
    if (pool.TakenCount("HexTile") != board.gameHexTiles.size() + ridingGods)
        return "the pool lends " + std::to_string(pool.TakenCount("HexTile")) + " gods, the game holds " +
               std::to_string(board.gameHexTiles.size() + ridingGods);
    if (pool.TakenCount("CostItem") != static_cast<std::size_t>(gems))
        return "the pool lends " + std::to_string(pool.TakenCount("CostItem")) + " gems, the row holds " +
               std::to_string(gems);
    return std::nullopt;
}

bool SimGame::Act(GameReport& report) {
    // Rolled for every bot but used by the random one: 0 to 5 tries a lock, 6 to 13 a refresh, and
    // 14 to 99 goes straight to a placement.
    const int roll = std::uniform_int_distribution<int>(0, 99)(botRandom_);
    bool acted = false;
    // The lock is counted only when TryLock succeeded.
    if (options_.bot == "random" && roll < 6)
        acted = TryLock() && (++report.locks, true);
    else if (options_.bot == "random" && roll < 14)
        acted = TryRefresh();
    // A failed lock or refresh falls through to a placement, so the roll never costs the bot its
    // move.
    return acted || PlaceOne() || TryRefresh();
}

bool SimGame::Step(GameReport& report) {
    if (Controller().gameEnd || report.failure)
        return false;
    for (;;) {
        const int locksBefore = report.locks;
        if (!Act(report)) {
            report.failure = refused_.empty() ? "no move is possible but the game has not ended"
                                              : "no move is possible but the game has not ended: every move "
                                                "left brings back a state the game was in (a cycle)";
            return false;
        }
        if (!WaitUntilSettled()) {
            report.failure = "the turn did not end";
            return false;
        }
        // A move taken back reloads the scene: the turn engine is asked for again each time.
        if (Controller().gameEnd)
            break;
        // Every placement and refresh ends with a save of the game as it stands; a lock does not.
        std::string record = lastMove_.rfind("lock", 0) == 0 ? CaptureRecord() : GameSaveManager::StoredText();
        if (record.empty())
            record = CaptureRecord();
        // One look-up: a key seen before stays where it is and `seen` names the earlier state.
        const auto [seen, fresh] = seenAt_.try_emplace(FullStateKey(record), report.actions + 1);
        if (fresh) {
            record_ = std::move(record);
            key_ = &seen->first;
            break;
        }
        if (!cycle_) {
            CycleSeen c;
            c.fromAction = seen->second;
            c.length = report.actions + 1 - seen->second;
            c.moves.assign(moves_.begin() + seen->second, moves_.end());
            c.moves.push_back(lastMove_);
            cycle_ = std::move(c);
        }
        if (!options_.avoidRepeats) {
            record_ = std::move(record);
            key_ = &seen->first;
            break;
        }
        // The move brought back a state the game was in: take it back and choose another.
        Log::Write("Bot: " + lastMove_ + " brings back the state after action " + std::to_string(seen->second) +
                   "; taken back");
        refused_[*key_].insert(lastMove_);
        report.locks = locksBefore;
        report.movesTakenBack += 1;
        Log::Clear();
        if (!TakeBack(record_)) {
            report.failure = "a move that brought back an earlier state could not be taken back";
            return false;
        }
    }
    report.actions += 1;
    moves_.push_back(lastMove_);
    CollectAbilities(report);
    if (!Controller().gameEnd)
        if (auto fault = CheckInvariants()) {
            report.failure = *fault;
            return false;
        }
    return !Controller().gameEnd;
}

// Does nothing and succeeds when no result menu is showing. Otherwise it presses Back and waits
// until the main menu is active with no load pending, so the next step does not meet a
// half-changed scene.
Result<void> SimGame::LeaveResultScreen() {
    Node& root = engine_->scenes().SceneRoot();
    if (!root.FindChild("ResultMenu"))
        return {};
    engine_->input().FeedKeyDown(Key::Back);
    const bool left = engine_->RunUntil(
        [this] { return engine_->scenes().ActiveSceneName() == kMainScene && !engine_->scenes().IsLoadPending(); },
        kMaxFramesPerAction);
    if (!left)
        return Error{"the result screen did not lead to the main menu"};
    return {};
}

// Starts the game scene again from the saved data, which TakeBack has just replaced. References
// into the old scene must not be used afterwards.
Result<void> SimGame::ReloadGameScene() {
    engine_->scenes().LoadSceneNow(kGameScene);
    const bool ready = engine_->RunUntil(
        [] {
            GameController* gc = GameController::Instance();
            return gc && gc->IsReady();
        },
        kMaxFramesPerAction);
    if (!ready)
        return Error{"the game scene did not become ready again"};
    return {};
}

GameReport SimGame::Play() {
    GameReport report;
    for (int action = 0; action < kMaxActions && Step(report); ++action) {
    }
    Finish(report);
    return report;
}

// Fills in the report after the last step, for failed games too, so a failure still comes with the
// score and the turn it was reached in.
void SimGame::Finish(GameReport& report) {
    GameController& gc = Controller();
    if (!report.failure && !gc.gameEnd) {
        report.failure = "the game did not end";
        // With a cycle from action 4 of length 5 the message says that after 9 actions the game
        // was back in the state after action 4.
        if (cycle_)
            *report.failure += ": after " + std::to_string(cycle_->fromAction + cycle_->length) +
                               " actions it came back to the state it was in after " +
                               std::to_string(cycle_->fromAction) + " (a cycle of " + std::to_string(cycle_->length) +
                               " actions)";
    }
    if (!report.failure) {
        // The game-over sequence scores the gems; let it finish.
        engine_->RunFor(30);
        // After the end only the score is held to its rule; other faults found here are ignored.
        if (auto fault = CheckInvariants(); fault && fault->rfind("score", 0) == 0)
            report.failure = *fault;
    }
    report.failedTurn = gc.turn;
    report.score = gc.score;
    // The turn counter stands at the turn in progress, so a game that stops on turn 12 has 11
    // turns behind it.
    report.turns = gc.turn - 1;
    report.refreshes = gc.amountOfRefreshes;
    report.gemsScored = gc.manaGemScore;
    report.completionBonus = gc.crystalCompleteBonus;
    report.playedMoves = gc.playedMoves;
    for (KingdomUIController* crystal : gc.boardController->kingdomUIs)
        report.crystalsActivated += crystal->bonusActivated ? 1 : 0;
    // Picks up abilities logged during the closing sequence, or in a step that failed before it
    // collected them.
    CollectAbilities(report);
}

// Describes the game as it stands now, so it shows the start only if called before the first move.
std::string SimGame::DescribeStart() const {
    GameController& gc = Controller();
    nlohmann::ordered_json j;
    // Fill each array before adding the next key: the ordered object keeps its members in a
    // vector, and a new key can move them and leave the reference dangling.
    auto& crystals = j["crystals"] = nlohmann::ordered_json::array();
    for (KingdomUIController* c : gc.boardController->kingdomUIs)
        crystals.push_back({{"kingdom", ToString(c->kingdomType)}, {"target", c->maxProgress}});
    auto& tiles = j["tiles"] = nlohmann::ordered_json::array();
    for (HexTile* t : gc.boardController->gridHexTiles) {
        nlohmann::ordered_json types = nlohmann::ordered_json::array();
        for (KingdomType k : t->kingdomTypes)
            types.push_back(ToString(k));
        tiles.push_back({{"x", t->x}, {"y", t->y}, {"kingdomTypes", types}});
    }
    auto& row = j["manaRow"] = nlohmann::ordered_json::array();
    // An empty place is written as null, so the position in the array stays the place in the row.
    for (const auto& gem : gc.manaGemController->manaGems)
        row.push_back(gem ? nlohmann::ordered_json(gem->value) : nlohmann::ordered_json(nullptr));
    j["manaPile"] = gc.manaGemController->manaGemPile;
    auto& deck = j["deck"] = nlohmann::ordered_json::array();
    for (const CardRef& c : gc.draftController->deck)
        deck.push_back(ToString(c->cardName));
    auto& slots = j["slots"] = nlohmann::ordered_json::array();
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        Card* c = gc.draftController->SlotCard(i);
        slots.push_back(c ? nlohmann::ordered_json(ToString(c->cardName)) : nlohmann::ordered_json(nullptr));
    }
    auto& pools = j["pools"] = nlohmann::ordered_json::array();
    // Without a weekly manager the list stays empty, but the key is still written.
    if (WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance())
        for (const CardList& pool : weekly->CardPools()) {
            nlohmann::ordered_json names = nlohmann::ordered_json::array();
            for (const CardRef& c : pool)
                names.push_back(ToString(c->cardName));
            pools.push_back(names);
        }
    return j.dump();
}

// Writes the report as one line of JSON with its keys in the order set here. The failure, the
// failed turn and the played moves are not part of it.
std::string ToJsonLine(const GameReport& r, int gameSeed) {
    nlohmann::ordered_json j;
    j["seed"] = gameSeed;
    j["score"] = r.score;
    j["turns"] = r.turns;
    j["refreshes"] = r.refreshes;
    j["locks"] = r.locks;
    j["gemsScored"] = r.gemsScored;
    j["crystalsActivated"] = r.crystalsActivated;
    j["completionBonus"] = r.completionBonus;
    j["actions"] = r.actions;
    // Written only when a move was taken back, so a reader must take a missing key as zero.
    if (r.movesTakenBack > 0)
        j["movesTakenBack"] = r.movesTakenBack;
    j["abilities"] = r.abilities;
    return j.dump();
}

} // namespace tessmoor::sim
