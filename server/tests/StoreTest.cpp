// The stores under concurrent writes: every write that returns is stored, and a write that
// fails fails alone, also when the SQLite store commits it together with others.
#include "ServerFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace tessmoor::server::test {
namespace {

class StoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        storage = std::make_unique<TestStore>(GetParam());
        if (!storage->store) {
            GTEST_SKIP() << "PostgreSQL tests skipped: " << storage->skipReason;
        }
    }
    std::unique_ptr<TestStore> storage;
};

TEST_P(StoreTest, ConcurrentWritesAreAllStoredAndAFailingOneFailsAlone) {
    Store& store = *storage->store;
    store.AddPlayer("taken", "hash");
    constexpr int writers = 12;
    constexpr int perWriter = 25;
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perWriter; ++i) {
                store.AddDailyEntry(
                    {"u" + std::to_string(t), "N" + std::to_string(t), t * 1000 + i, "2024-1-8", 1 + i % 6});
                try {
                    // Half the writers also try an id that exists: refused, nothing else harmed.
                    store.AddPlayer(t % 2 == 0 ? "taken" : "p" + std::to_string(t) + "x" + std::to_string(i),
                                    "h");
                } catch (const StoreError&) {
                    ++refused;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(refused, writers / 2 * perWriter);
    const StoreCounts counts = store.Counts();
    EXPECT_EQ(counts.dailyEntries, writers * perWriter);
    EXPECT_EQ(counts.players, 1 + writers / 2 * perWriter);
    // Each writer's entries keep the order it wrote them in.
    const auto entries = store.DailyEntries("2024-1-8");
    std::map<std::string, int64_t> last;
    for (const DailyEntry& e : entries) {
        if (last.count(e.userid)) {
            EXPECT_GT(e.score, last[e.userid]);
        }
        last[e.userid] = e.score;
    }
    EXPECT_EQ(*store.PlayerSecretHash("taken"), "hash");
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) {
                             return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace
} // namespace tessmoor::server::test
