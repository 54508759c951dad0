// tessmoor-sim --server: a weekly game takes its week and day from a running web service,
// plays on a day ticket of it and uploads its score and moves there, which the service takes
// with the score its replay of the moves reaches. Against both stores.
#include "ServerFixture.h"
#include "sim/SimProcess.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

// The service's day is read in UTC; the simulator's error stream says why it stopped.
SimRun RunSimAgainstService(const std::string& arguments) { return RunSim(arguments, SimErrors::Kept, "TZ=UTC0"); }

// Each test body runs once for each store kind. A test sets the service's clock before it starts
// the simulator, since the service decides which day is played, and then reads the store directly
// to see what arrived.
class SimServerTest : public ::testing::TestWithParam<server::test::StoreKind> {
protected:
    void SetUp() override {
        store = std::make_unique<server::test::TestStore>(GetParam());
        // A skip in SetUp also keeps the test body from running, so the tests can use the store
        // and the service without a check for null.
        if (!store->store)
            GTEST_SKIP() << "PostgreSQL tests skipped: " << store->skipReason;
        server::ServiceOptions options;
        options.rateLimitPerMinute = 0;
        service = std::make_unique<server::test::RunningServer>(*store->store, options);
    }
    // The order of these two members matters: they are destroyed in reverse, so the service goes
    // before the store it was built on.
    std::unique_ptr<server::test::TestStore> store;
    std::unique_ptr<server::test::RunningServer> service;
};

TEST_P(SimServerTest, AWeeklyGameOfTheServicesDayUploadsItsScore) {
    server::test::TestStore& storage = *store;
    service->clockSeconds = 1704888000; // Wednesday 2024-01-10 12:00 UTC
    const SimRun run = RunSimAgainstService("play --mode weekly --games 2 --seed 5 --server " + service->Url(""));
    ASSERT_EQ(run.status, 0) << run.out;
    // Entries are filed under the Monday of their week, written without leading zeros. Wednesday
    // 2024-01-10 therefore belongs to 2024-1-8 and has weekday index 3.
    const auto entries = storage.store->DailyEntries("2024-1-8");
    ASSERT_EQ(entries.size(), 2u) << run.out;
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.checked);
        EXPECT_EQ(entry.weekdayIndex, 3);
        EXPECT_EQ(entry.username, "TessmoorSim");
        // The stored score is looked up in the simulator's own output, which ties what the service
        // kept to what the game reported.
        EXPECT_NE(run.out.find("\"score\":" + std::to_string(entry.score) +
                                  ",\"monday\":\"2024-1-8\",\"weekdayIndex\":3"),
                  std::string::npos)
            << run.out;
    }
    // Both games of one run upload as the same user, and the second entry does not replace the
    // first.
    EXPECT_EQ(entries[0].userid, entries[1].userid);
    EXPECT_TRUE(storage.store->WeeklyEntries("2024-1-8").empty());
}

TEST_P(SimServerTest, ASaturdayGameAlsoUploadsTheWeeklyEntry) {
    server::test::TestStore& storage = *store;
    service->clockSeconds = 1705147200; // Saturday 2024-01-13 12:00 UTC
    const SimRun run = RunSimAgainstService("play --mode weekly --games 1 --seed 2 --server " + service->Url(""));
    ASSERT_EQ(run.status, 0) << run.out;
    const auto daily = storage.store->DailyEntries("2024-1-8");
    const auto weekly = storage.store->WeeklyEntries("2024-1-8");
    ASSERT_EQ(daily.size(), 1u);
    ASSERT_EQ(weekly.size(), 1u);
    // The weekly score is the mean over six days, with days not played counted as 0. A Saturday
    // score of 100 alone gives the list 0,0,0,0,0,100 and the score 16, as the division drops the
    // remainder.
    EXPECT_EQ(weekly[0].score, daily[0].score / 6);
    EXPECT_EQ(weekly[0].weeklyScores, "0,0,0,0,0," + std::to_string(daily[0].score));
    EXPECT_TRUE(weekly[0].checked);
}

TEST_P(SimServerTest, SundayAndAMissingServiceEndWithAMessage) {
    server::test::TestStore& storage = *store;
    service->clockSeconds = 1705233600; // Sunday 2024-01-14 12:00 UTC
    SimRun run = RunSimAgainstService("play --mode weekly --server " + service->Url(""));
    // Status 4 stands for a service that gives no playable day, be it Sunday or unreachable. The
    // last run below ends with 2, the status of refused options, because --server does not go with
    // a normal game.
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.out.find("Sunday"), std::string::npos) << run.out;
    run = RunSimAgainstService("play --mode weekly --server http://127.0.0.1:1");
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.out.find("gave no time (internet error)"), std::string::npos) << run.out;
    run = RunSimAgainstService("play --mode normal --server " + service->Url(""));
    EXPECT_EQ(run.status, 2);
    // This is checked after all three runs, so none of them may have left anything in the store.
    EXPECT_EQ(storage.store->Counts(), server::StoreCounts{});
}

// The last argument names each instance by its store, so a failure shows Sqlite or Postgres in the
// test's name in place of an index.
INSTANTIATE_TEST_SUITE_P(Stores, SimServerTest,
                         ::testing::Values(server::test::StoreKind::Sqlite, server::test::StoreKind::Postgres),
                         [](const auto& info) {
                             return info.param == server::test::StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
} // namespace tessmoor
