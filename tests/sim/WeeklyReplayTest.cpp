// A weekly game played on a day ticket comes to the same score when it is played again from
// its recorded moves and the ticket's seed, also when the game was closed and restored on the
// way; and moves that are no game of that day are refused.
#include "core/GameController.h"
#include "core/RuleRandom.h"
#include "platform/PreferenceStore.h"
#include "protocol/ReplayMoves.h"
#include "sim/SimGame.h"
#include "sim/WeeklyReplay.h"

#include <gtest/gtest.h>

namespace tessmoor::sim {
namespace {

const std::string kTicket = "0123456789abcdef0123456789abcdef";

WeeklyReplayRequest Wednesday(int32_t ticketSeed) {
    WeeklyReplayRequest request;
    request.year = 2024;
    request.month = 1;
    request.day = 8;
    request.weekdayIndex = 3;
    request.ticket = kTicket;
    request.ticketSeed = ticketSeed;
    return request;
}

// A bot's game of Wednesday 2024-01-10 on a ticket with that seed.
PlayedWeeklyGame PlayOnTicket(int gameSeed, int32_t ticketSeed, int restoreAfter = 0) {
    Result<PlayedWeeklyGame> played = PlayWeeklyOnTicket(Wednesday(ticketSeed), gameSeed, restoreAfter);
    EXPECT_TRUE(played.ok()) << played.error();
    return played.ok() ? played.value() : PlayedWeeklyGame{};
}

WeeklyReplayOutcome Replay(const std::string& moves, int32_t ticketSeed, int weekday = 3) {
    WeeklyReplayRequest request = Wednesday(ticketSeed);
    request.weekdayIndex = weekday;
    request.moves = moves;
    return ReplayWeeklyGame(request);
}

TEST(WeeklyReplay, GamesOnATicketReplayToTheirScoreAlsoAfterARestore) {
    for (const auto& [gameSeed, ticketSeed, restoreAfter] :
         std::vector<std::tuple<int, int32_t, int>>{{1, 77, 0}, {2, 123456789, 0}, {3, 5, 6}, {4, 2147483646, 11}}) {
        const PlayedWeeklyGame played = PlayOnTicket(gameSeed, ticketSeed, restoreAfter);
        ASSERT_FALSE(played.moves.empty());
        const WeeklyReplayOutcome replayed = Replay(played.moves, ticketSeed);
        ASSERT_TRUE(std::holds_alternative<WeeklyReplayResult>(replayed))
            << gameSeed << ": " << std::get<ReplayRefusal>(replayed).message;
        EXPECT_EQ(std::get<WeeklyReplayResult>(replayed).score, played.score) << "game " << gameSeed;
    }
    // Nothing of the ticket is left behind for the next game.
    EXPECT_FALSE(RuleRandom::Position());
}

TEST(WeeklyReplay, AGameEndedFromThePauseMenuReplaysToItsScore) {
    // Two placements of a bot's game, then the pause menu's abandon, which scores the gems left.
    const PlayedWeeklyGame whole = PlayOnTicket(6, 4242);
    const std::string firstTwo = whole.moves.substr(0, whole.moves.find('p', whole.moves.find('p', 1) + 1));
    Preferences::Use(nullptr);
    Options options;
    options.command = "play";
    options.mode = GameMode::weekly;
    options.monday = Date{2024, 1, 8};
    options.day = 3;
    options.dayTicket = std::make_pair(kTicket, 4242);
    int score = 0;
    std::string recorded;
    {
        SimGame game(options, 6);
        ASSERT_TRUE(game.Boot().ok());
        std::string fault;
        const auto moves = protocol::ReadReplayMoves(firstTwo, fault);
        ASSERT_TRUE(moves) << fault;
        for (const protocol::ReplayMove& move : *moves)
            ASSERT_TRUE(game.Perform(ActionOf(move)).ok());
        ASSERT_TRUE(game.Perform({"abandon", 0, 0, 0}).ok());
        GameController& gc = game.Controller();
        ASSERT_TRUE(game.engine().RunUntil([&] { return gc.RunningSequenceCount() == 0; }, 1000000));
        score = gc.score;
        recorded = gc.playedMoves;
    }
    EXPECT_EQ(recorded, firstTwo + "a");
    const WeeklyReplayOutcome replayed = Replay(recorded, 4242);
    ASSERT_TRUE(std::holds_alternative<WeeklyReplayResult>(replayed)) << std::get<ReplayRefusal>(replayed).message;
    EXPECT_EQ(std::get<WeeklyReplayResult>(replayed).score, score);
    const WeeklyReplayOutcome twice = Replay(recorded + "a", 4242);
    ASSERT_TRUE(std::holds_alternative<ReplayRefusal>(twice));
    EXPECT_NE(std::get<ReplayRefusal>(twice).message.find("after the end of the game"), std::string::npos);
}

TEST(WeeklyReplay, TheTicketsSeedDecidesTheRuleChoices) {
    // The same moves on other seeds: a game whose abilities pick at random does not come to
    // the same end on every seed.
    const PlayedWeeklyGame played = PlayOnTicket(1, 77);
    int differing = 0;
    for (const int32_t other : {78, 79, 80, 81, 82}) {
        const WeeklyReplayOutcome replayed = Replay(played.moves, other);
        const auto* result = std::get_if<WeeklyReplayResult>(&replayed);
        differing += !result || result->score != played.score ? 1 : 0;
    }
    EXPECT_GT(differing, 0);
}

TEST(WeeklyReplay, MovesThatAreNoFinishedGameOfTheDayAreRefused) {
    const PlayedWeeklyGame played = PlayOnTicket(2, 99);
    struct Case {
        std::string moves;
        ReplayFault fault;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"", ReplayFault::notEnded, "no moves"},
        {played.moves.substr(0, 8), ReplayFault::notEnded, "has not ended"},
        {played.moves + "r", ReplayFault::impossibleMove, "after the end of the game"},
        {"p099", ReplayFault::impossibleMove, "move 1 (p099): place: (9, 9) is no free tile"},
        {"u", ReplayFault::impossibleMove, "move 1 (u): unlock: no card is locked"},
        {"p0x3", ReplayFault::unreadableMoves, "a placement needs"},
        {std::string(2000, 'r'), ReplayFault::unreadableMoves, "longer than"},
    };
    for (const Case& c : cases) {
        const WeeklyReplayOutcome replayed = Replay(c.moves, 99);
        ASSERT_TRUE(std::holds_alternative<ReplayRefusal>(replayed)) << c.message;
        const ReplayRefusal& refusal = std::get<ReplayRefusal>(replayed);
        EXPECT_EQ(refusal.fault, c.fault) << refusal.message;
        EXPECT_NE(refusal.message.find(c.message), std::string::npos) << refusal.message;
    }
    // Another day's game is another board: the moves do not fit it.
    const WeeklyReplayOutcome otherDay = Replay(played.moves, 99, 4);
    const auto* result = std::get_if<WeeklyReplayResult>(&otherDay);
    EXPECT_TRUE(!result || result->score != played.score);
}

} // namespace
} // namespace tessmoor::sim
