// Weekly replays on worker processes of the service's program: real games played again two at
// once with the scores they reached, refusals carried back whole, and a worker that ends
// replaced without losing the request.
#include "ReplayPool.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <thread>

namespace tessmoor::server::test {
namespace {

sim::WeeklyReplayRequest Wednesday(int32_t seed) {
    sim::WeeklyReplayRequest day;
    day.year = 2024;
    day.month = 1;
    day.day = 8;
    day.weekdayIndex = 3;
    day.ticket = "00112233445566778899aabbccddeeff";
    day.ticketSeed = seed;
    return day;
}

// A bot's game of the day on the ticket, as the upload would carry it.
sim::WeeklyReplayRequest PlayedGame(int32_t seed, int gameSeed, int& score) {
    sim::WeeklyReplayRequest request = Wednesday(seed);
    const auto played = sim::PlayWeeklyOnTicket(request, gameSeed);
    EXPECT_TRUE(played.ok()) << played.error();
    score = played.ok() ? played.value().score : -1;
    request.moves = played.ok() ? played.value().moves : "";
    return request;
}

int ScoreOf(const sim::WeeklyReplayOutcome& outcome) {
    if (const auto* refusal = std::get_if<sim::ReplayRefusal>(&outcome)) {
        ADD_FAILURE() << "refused: " << refusal->message;
        return -1;
    }
    return std::get<sim::WeeklyReplayResult>(outcome).score;
}

TEST(ReplayPoolTest, WorkersPlayGamesAtOnceAndAnEndedOneIsReplaced) {
    int firstScore = 0, secondScore = 0;
    const sim::WeeklyReplayRequest first = PlayedGame(101, 3, firstScore);
    const sim::WeeklyReplayRequest second = PlayedGame(202, 4, secondScore);
    ReplayPool pool(TESSMOOR_SERVER_PATH, 2);

    int firstReplayed = 0, secondReplayed = 0;
    std::thread other([&] { secondReplayed = ScoreOf(pool.Replay(second)); });
    firstReplayed = ScoreOf(pool.Replay(first));
    other.join();
    EXPECT_EQ(firstReplayed, firstScore);
    EXPECT_EQ(secondReplayed, secondScore);

    // A refusal comes back with its kind and its words.
    sim::WeeklyReplayRequest unreadable = first;
    unreadable.moves = "p0x";
    const auto refused = pool.Replay(unreadable);
    ASSERT_TRUE(std::holds_alternative<sim::ReplayRefusal>(refused));
    EXPECT_EQ(std::get<sim::ReplayRefusal>(refused).fault, sim::ReplayFault::unreadableMoves);
    EXPECT_FALSE(std::get<sim::ReplayRefusal>(refused).message.empty());

    // Both workers killed between requests: the next requests are answered by new ones.
    const std::vector<pid_t> before = pool.IdleWorkers();
    ASSERT_EQ(before.size(), 2u);
    for (const pid_t pid : before)
        kill(pid, SIGKILL);
    EXPECT_EQ(ScoreOf(pool.Replay(first)), firstScore);
    EXPECT_EQ(ScoreOf(pool.Replay(second)), secondScore);
    for (const pid_t pid : pool.IdleWorkers())
        EXPECT_TRUE(pid != before[0] && pid != before[1]) << pid;
}

TEST(ReplayPoolTest, AWorkerThatEndsOrNeverAnswersFailsTheReplayAndHoldsNothingUp) {
    // One that ends at once, and one that never answers.
    const std::filesystem::path silent = std::filesystem::temp_directory_path() / ("silent-" + std::to_string(getpid()));
    std::ofstream(silent) << "#!/bin/sh\nexec sleep 60\n";
    std::filesystem::permissions(silent, std::filesystem::perms::owner_all);
    // The one that ends has time enough to be seen ending on a loaded machine; the silent one
    // is given 200 ms.
    struct Case {
        std::string program;
        std::chrono::milliseconds answerTime;
        const char* says;
    };
    for (const Case& c : {Case{"/bin/true", std::chrono::milliseconds(4000), "ended"},
                          Case{silent.string(), std::chrono::milliseconds(200), "longer than 200 ms"}}) {
        ReplayPool pool(c.program, 1, c.answerTime);
        const auto began = std::chrono::steady_clock::now();
        const auto outcome = pool.Replay(Wednesday(1));
        ASSERT_TRUE(std::holds_alternative<sim::ReplayRefusal>(outcome)) << c.program;
        const auto& refusal = std::get<sim::ReplayRefusal>(outcome);
        EXPECT_EQ(refusal.fault, sim::ReplayFault::gameFault) << c.program;
        EXPECT_NE(refusal.message.find(c.says), std::string::npos) << refusal.message;
        // Within the answer time and a kill; the one that never answers is not asked twice.
        EXPECT_LT(std::chrono::steady_clock::now() - began, c.answerTime + std::chrono::seconds(5)) << c.program;
    }
    std::filesystem::remove(silent);
    EXPECT_THROW(ReplayPool("/no/such/program", 1), std::runtime_error);
}

} // namespace
} // namespace tessmoor::server::test
