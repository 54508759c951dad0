#pragma once
// A submitted weekly game played again headless: the day's game from its start, the rule
// choices drawn with the day ticket's seed, the player's moves made one by one through the
// same input path as the player's, and the score the finished game comes to. The web service
// uses it to check a daily upload with the game's own code.
//
// The game runs on app-wide state (the engine, its managers, the preference store), so one
// replay runs at a time in a process: the call holds a lock for its whole length. Its work is
// bounded by the cap on moves (protocol/ReplayLimits.h) and by a bound on frames per move.
#include "platform/Result.h"
#include "protocol/ReplayMoves.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace tessmoor::sim {

struct Action;

struct WeeklyReplayRequest {
    int year = 0, month = 0, day = 0; // the week's Monday
    int weekdayIndex = 1;             // 1 Monday ... 6 Saturday
    std::string ticket;
    int32_t ticketSeed = 0;
    std::string moves; // the text of protocol/ReplayMoves.h
    // The score the client claims. The replay never reads it; a stand-in replay of a test whose
    // own game runs in the same process (two games cannot) may answer with it.
    int64_t claimedScore = 0;
};

struct WeeklyReplayResult {
    int score = 0;
    int moves = 0;
    // The engine's frames the replay took, its boot included.
    std::uint64_t frames = 0;
};

// The simulator's action that makes the move through the input path, as the player made it.
Action ActionOf(const protocol::ReplayMove& move);

// Why a replay refused the game.
enum class ReplayFault {
    unreadableMoves, // the moves are not moves
    impossibleMove,  // a move that the game as it stands does not allow
    notEnded,        // the moves end before the game does
    gameFault        // the game could not be played at all (data, start)
};

struct ReplayRefusal {
    ReplayFault fault = ReplayFault::gameFault;
    std::string message;
};

using WeeklyReplayOutcome = std::variant<WeeklyReplayResult, ReplayRefusal>;

// A bot's whole game of the request's day on its ticket (the request's moves are not read),
// closed and restored from its save after `restoreAfter` actions when that is above 0: the
// score and the moves the game recorded, as the daily upload sends them. For tests and
// benchmarks of the replay.
struct PlayedWeeklyGame {
    int score = 0;
    std::string moves;
};
Result<PlayedWeeklyGame> PlayWeeklyOnTicket(const WeeklyReplayRequest& day, int gameSeed, int restoreAfter = 0);

// The finished game's score, or why the moves do not make a finished game of that day.
WeeklyReplayOutcome ReplayWeeklyGame(const WeeklyReplayRequest& request);

} // namespace tessmoor::sim
