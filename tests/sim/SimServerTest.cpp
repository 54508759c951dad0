// tessmoor-sim --server: a weekly game takes its week and day from a running web service
// and uploads its score there.
#include "ServerFixture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace tessmoor {
namespace {

struct SimRun {
    int exitCode = -1;
    std::string output;
};

SimRun RunSim(const std::string& arguments) {
    // The simulator finds its assets from the repository's root.
    const std::string command = std::string("cd ") + TESSMOOR_ASSET_DIR + "/.. && TZ=UTC0 " +
                                TESSMOOR_SIM_PATH + " " + arguments + " 2>&1";
    SimRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.output += buffer;
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class SimServerTest : public ::testing::Test {
protected:
    SimServerTest() : storage(server::test::StoreKind::Sqlite) {
        server::ServiceOptions options;
        options.rateLimitPerMinute = 0;
        service = std::make_unique<server::test::RunningServer>(*storage.store, options);
    }
    server::test::TestStore storage;
    std::unique_ptr<server::test::RunningServer> service;
};

TEST_F(SimServerTest, AWeeklyGameOfTheServicesDayUploadsItsScore) {
    service->clockSeconds = 1704888000; // Wednesday 2024-01-10 12:00 UTC
    const SimRun run = RunSim("play --mode weekly --games 2 --seed 5 --server " + service->Url(""));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto entries = storage.store->DailyEntries("2024-1-8");
    ASSERT_EQ(entries.size(), 2u) << run.output;
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.weekdayIndex, 3);
        EXPECT_EQ(entry.username, "TessmoorSim");
        EXPECT_NE(run.output.find("\"score\":" + std::to_string(entry.score) +
                                  ",\"monday\":\"2024-1-8\",\"weekdayIndex\":3"),
                  std::string::npos)
            << run.output;
    }
    EXPECT_EQ(entries[0].userid, entries[1].userid);
    EXPECT_TRUE(storage.store->WeeklyEntries("2024-1-8").empty());
}

TEST_F(SimServerTest, ASaturdayGameAlsoUploadsTheWeeklyEntry) {
    service->clockSeconds = 1705147200; // Saturday 2024-01-13 12:00 UTC
    const SimRun run = RunSim("play --mode weekly --games 1 --seed 2 --server " + service->Url(""));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto daily = storage.store->DailyEntries("2024-1-8");
    const auto weekly = storage.store->WeeklyEntries("2024-1-8");
    ASSERT_EQ(daily.size(), 1u);
    ASSERT_EQ(weekly.size(), 1u);
    EXPECT_EQ(weekly[0].score, daily[0].score / 6);
    EXPECT_EQ(weekly[0].weeklyScores, "0,0,0,0,0," + std::to_string(daily[0].score));
}

TEST_F(SimServerTest, SundayAndAMissingServiceEndWithAMessage) {
    service->clockSeconds = 1705233600; // Sunday 2024-01-14 12:00 UTC
    SimRun run = RunSim("play --mode weekly --server " + service->Url(""));
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.output.find("Sunday"), std::string::npos) << run.output;
    run = RunSim("play --mode weekly --server http://127.0.0.1:1");
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.output.find("gave no time (internet error)"), std::string::npos) << run.output;
    run = RunSim("play --mode normal --server " + service->Url(""));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(storage.store->Counts(), server::StoreCounts{});
}

} // namespace
} // namespace tessmoor
