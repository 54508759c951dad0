/*
 * Turns a list of moves back into a finished game and its score, and produces such lists with a
 * bot. ReplayWeeklyGame reads the moves, boots the day's game on the request's ticket and makes
 * them one at a time, ending in a score or in a refusal that says what went wrong.
 * PlayWeeklyOnTicket builds its options the same way but lets the bot choose the moves. Both work
 * on process-wide state, so they start from an empty store and call ForgetGame once their game is
 * destroyed.
 */
#include "sim/WeeklyReplay.h"

#include "core/GameController.h"
#include "core/RuleRandom.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "protocol/ReplayLimits.h"
#include "protocol/ReplayMoves.h"
#include "sim/Options.h"
#include "sim/SimGame.h"

#include <mutex>

namespace tessmoor::sim {
namespace {
// Frames a whole replay may take, its boot included: the bots' honest games take about 2,400 on
// average, and 400 locks and unlocks (allowed moves to the cap that never end the game) about
// 3,000. A move that never settles (a fault of the game) is cut off at this bound, plus the
// bound of one move.
constexpr std::uint64_t kMaxReplayFrames = 30'000;

} // namespace

// Fields a move does not use are 0. The switch has no default, so a compiler can warn about a kind
// that is not handled; refresh leaves the switch and shares the final return.
Action ActionOf(const protocol::ReplayMove& move) {
    switch (move.kind) {
    case protocol::ReplayMoveKind::place:
        return {"place", move.slot, move.x, move.y};
    case protocol::ReplayMoveKind::lock:
        return {"lock", move.slot, 0, 0};
    case protocol::ReplayMoveKind::unlock:
        return {"unlock", 0, 0, 0};
    case protocol::ReplayMoveKind::abandon:
        return {"abandon", 0, 0, 0};
    case protocol::ReplayMoveKind::refresh:
        break;
    }
    return {"refresh", 0, 0, 0};
}

namespace {

// The question mark keeps the refusal's message whole when the move has no written form.
std::string DescribeMove(const protocol::ReplayMove& move) {
    return protocol::WriteReplayMove(move).value_or("?");
}

// Shared by the bot's game and the replay, so that both play the same day with the same ticket and
// seed; the caller still has to set the command.
Options WeeklyOptions(const WeeklyReplayRequest& request) {
    Options options;
    options.mode = GameMode::weekly;
    options.monday = Date{request.year, request.month, request.day};
    options.day = request.weekdayIndex;
    options.dayTicket = std::make_pair(request.ticket, request.ticketSeed);
    return options;
}

// Leaves no trace of a game for the next one of the process.
void ForgetGame() {
    RuleRandom::UseUnseeded();
    Log::Clear();
    Log::SetEnabled(false);
    Preferences::Use(nullptr);
}
} // namespace

Result<PlayedWeeklyGame> PlayWeeklyOnTicket(const WeeklyReplayRequest& day, int gameSeed, int restoreAfter) {
    Preferences::Use(nullptr);
    Options options = WeeklyOptions(day);
    options.command = "play";
    // Declared outside the block so that the result outlives the game, which must be destroyed
    // before ForgetGame swaps the store.
    Result<PlayedWeeklyGame> played = PlayedWeeklyGame{};
    {
        SimGame game(options, gameSeed);
        GameReport report;
        if (auto booted = game.Boot(); !booted) {
            played = Error{booted.error()};
        } else {
            for (int action = 0; action < protocol::maxReplayActions; ++action) {
                // With restoreAfter 3, actions 0, 1 and 2 are made and the scene is reloaded
                // before the fourth. The second test keeps the default 0 from matching the very
                // first round.
                if (action == restoreAfter && restoreAfter > 0)
                    if (auto restored = game.ReloadGameScene(); !restored) {
                        report.failure = "the restore failed: " + restored.error();
                        break;
                    }
                if (!game.Step(report))
                    break;
            }
            // A failure already found keeps its own message; only a game without one is finished
            // and reported.
            if (!report.failure)
                game.Finish(report);
            if (report.failure)
                played = Error{*report.failure};
            else
                played = PlayedWeeklyGame{report.score, report.playedMoves};
        }
    }
    ForgetGame();
    return played;
}

WeeklyReplayOutcome ReplayWeeklyGame(const WeeklyReplayRequest& request) {
    std::string fault;
    // Read before the lock is taken, so an unreadable or empty list neither waits for another
    // replay nor boots a game.
    const std::optional<std::vector<protocol::ReplayMove>> moves = protocol::ReadReplayMoves(request.moves, fault);
    if (!moves)
        return ReplayRefusal{ReplayFault::unreadableMoves, fault};
    if (moves->empty())
        return ReplayRefusal{ReplayFault::notEnded, "no moves: a game ends only after its placements"};

    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    // Every replay starts from a first start of the app, with nothing stored.
    Preferences::Use(nullptr);
    Options options = WeeklyOptions(request);
    options.command = "replay";

    // Only a placeholder: each path through the block below assigns its own outcome.
    WeeklyReplayOutcome outcome = ReplayRefusal{};
    {
        // The game seed is fixed, so replays of one request run alike; the rule choices come from
        // the ticket's seed in the options.
        SimGame game(options, 1);
        if (auto booted = game.Boot(); !booted) {
            outcome = ReplayRefusal{ReplayFault::gameFault, "the day's game did not start: " + booted.error()};
        } else if (GameController::Instance()->dayTicket != request.ticket) {
            outcome = ReplayRefusal{ReplayFault::gameFault, "the day's game did not take the ticket"};
        } else {
            // Lives outside the loop because it tells afterwards how the loop ended: it equals the
            // number of moves only when no move was refused.
            std::size_t done = 0;
            for (; done < moves->size(); ++done) {
                const protocol::ReplayMove& move = (*moves)[done];
                if (game.engine().time().frameCount > kMaxReplayFrames) {
                    outcome = ReplayRefusal{ReplayFault::impossibleMove,
                                            "the moves take more frames than any game (" +
                                                std::to_string(kMaxReplayFrames) + ") by move " +
                                                std::to_string(done + 1)};
                    break;
                }
                // Asked before each move, so surplus moves are refused, not ignored: if move 38
                // ends the game, a list of 40 is refused at move 39.
                if (game.Controller().gameEnd) {
                    outcome = ReplayRefusal{ReplayFault::impossibleMove,
                                            "move " + std::to_string(done + 1) + " (" + DescribeMove(move) +
                                                ") comes after the end of the game"};
                    break;
                }
                if (auto made = game.Perform(ActionOf(move)); !made) {
                    outcome = ReplayRefusal{ReplayFault::impossibleMove, "move " + std::to_string(done + 1) + " (" +
                                                                             DescribeMove(move) + "): " + made.error()};
                    break;
                }
            }
            GameController& gc = game.Controller();
            if (done == moves->size()) {
                if (!gc.gameEnd) {
                    outcome = ReplayRefusal{ReplayFault::notEnded, "the game has not ended after its " +
                                                                       std::to_string(done) + " moves (" +
                                                                       std::to_string(game.engine().time().frameCount) +
                                                                       " frames)"};
                } else if (!game.engine().RunUntil([&] { return gc.RunningSequenceCount() == 0; },
                                                   static_cast<int>(kMaxReplayFrames))) {
                    outcome = ReplayRefusal{ReplayFault::gameFault, "the game-over sequence did not end"};
                } else {
                    // Read only after the running sequences are done, because the game-over
                    // sequence still adds to the score.
                    outcome = WeeklyReplayResult{gc.score, static_cast<int>(done), game.engine().time().frameCount};
                }
            }
        }
    }
    ForgetGame();
    return outcome;
}

} // namespace tessmoor::sim
