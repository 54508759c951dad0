#pragma once
// One headless game of the simulator: a virtual-clock engine with the app's scenes, a
// bot that acts through synthetic touches like a player, and the invariants checked
// after every turn.
#include "platform/Engine.h"
#include "sim/Options.h"

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessmoor {
class Card;
class GameController;
class HexTile;
} // namespace tessmoor

namespace tessmoor::sim {

struct GameReport {
    int score = 0;
    int turns = 0;
    int refreshes = 0;
    int locks = 0;
    int gemsScored = 0;
    int crystalsActivated = 0;
    int completionBonus = 0;
    std::map<std::string, int> abilities;
    // Set when an invariant broke or the game did not end.
    std::optional<std::string> failure;
    int failedTurn = 0;
    // Actions the bot made: placements, refreshes and locks (moves it took back not counted).
    int actions = 0;
    // Moves the bot tried and took back because they brought back a state of the game.
    int movesTakenBack = 0;
    // A game played on a day ticket: the moves the game recorded, as the daily upload sends them.
    std::string playedMoves;
};

// A game that came back to a state it was in.
struct CycleSeen {
    int fromAction = 0; // the state after this many actions came back
    int length = 0;     // after this many more
    std::vector<std::string> moves; // the moves of one round
};

class SimGame {
public:
    // `gameSeed` makes the game reproducible: it seeds the unseeded generators and the
    // engine's random range.
    SimGame(const Options& options, int gameSeed);
    ~SimGame();

    // Starts the app and the game scene; an error when the data cannot be loaded.
    Result<void> Boot();
    GameReport Play();
    // One action of the bot and the turn it starts, settled; false once the game has ended or
    // an invariant broke (then report.failure says which).
    bool Step(GameReport& report);
    // The report of a game played to its end with Step.
    void Finish(GameReport& report);
    // Leaves the result screen of a finished game with the back key, as a player does (the
    // full set closes there); true when the main scene has loaded. Nothing to leave (a weekly
    // game) is no error.
    Result<void> LeaveResultScreen();
    // Leaves the game scene and enters it again, as a player who closes and reopens the app
    // would; the saved game, if any, is restored.
    Result<void> ReloadGameScene();
    GameController& Controller() const;
    Engine& engine() const { return *engine_; }
    // Runs frames until the turn engine takes input again or the game has ended; false
    // when that does not happen within a bounded number of frames.
    bool WaitUntilSettled();
    // One player action through the input path, settled; an error when the action cannot be
    // made in the game as it stands.
    Result<void> Perform(const Action& action);
    // The state right after the first deal, as one JSON object.
    std::string DescribeStart() const;
    // The first broken invariant of the game as it stands, if any.
    std::optional<std::string> CheckInvariants() const;
    // The record of the game as it stands after the last action.
    const std::string& CurrentRecord() const { return record_; }
    // The moves made so far, one text each ("place SLOT X Y", "refresh", "lock SLOT").
    const std::vector<std::string>& Moves() const { return moves_; }
    // The first time the game came back to a state it was in, if it did.
    const std::optional<CycleSeen>& FirstCycle() const { return cycle_; }
    // A chaos game right after its first deal: its records are the chosen cards with the
    // looks of their places.
    std::optional<std::string> CheckChaosStart() const;

    // Lifts the card's god and carries it onto the tile, as a finger does.
    void DragCardToTile(Card& card, HexTile& tile);

private:
    bool PlaceOne();
    // One action of the bot, settled; false when it found none.
    bool Act(GameReport& report);
    // The game's record as it stands.
    std::string CaptureRecord() const;
    // Puts the game back where `record` has it, through the restore of a saved game.
    bool TakeBack(const std::string& record);
    bool TryRefresh();
    bool TryLock();
    void CollectAbilities(GameReport& report);

    Options options_;
    int gameSeed_;
    std::unique_ptr<Engine> engine_;
    int tick_ = 0;
    std::mt19937 botRandom_;
    bool screenChanged_ = false;
    // Every state the game has been in (its full key) and after how many actions.
    std::unordered_map<std::string, int> seenAt_;
    // Whether the move, made in the state the game is in now, brought back an earlier state.
    bool Refused(const std::string& move) const;
    // The moves that brought back an earlier state, by the state key they were made in.
    std::map<std::string, std::set<std::string>, std::less<>> refused_;
    std::string record_;
    // The key of the state the game is in, held by seenAt_ (whose keys stay where they are).
    const std::string* key_ = nullptr;
    std::string lastMove_;
    std::vector<std::string> moves_;
    std::optional<CycleSeen> cycle_;
};

std::string ToJsonLine(const GameReport& report, int gameSeed);

} // namespace tessmoor::sim
