// Board documents under load: one build per change however many ask at once, a bounded
// document that still holds the asking player's own entries with their true ranks, the board
// page from the same boards, and store failures told once with their cause.
#include "Secrets.h"
#include "ServerFixture.h"

#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tessmoor::server::test {
namespace {

// Passes every call to a real store; whole-board reads are counted and can be held at a gate,
// and writes can be made to fail.
class WatchedStore final : public Store {
public:
    // Holds a reference only, so the wrapped store must outlive this one.
    explicit WatchedStore(Store& inner) : inner_(inner) {}

    // Holds back only the board reads that come after it. Pair it with Open() before a future from
    // std::async goes out of scope, since the destructor of such a future waits for its thread,
    // and that thread may be standing at the gate.
    void Close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        // notify_all, because held reads and AwaitReads() wait on the same condition variable with
        // different predicates; waking one thread could wake the wrong one.
        changed_.notify_all();
    }
    // Waits until `count` whole-board reads have begun.
    void AwaitReads(int count) {
        // Held() counts a read once the inner store has answered, so on return the rows of those
        // reads are already fixed. The count runs from construction, not from the last Close(),
        // and the wait has no time limit.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return boardReads_ >= count; });
    }
    int BoardReads() {
        std::lock_guard lock(mutex_);
        return boardReads_;
    }
    // While not empty, the calls that go through Writing() throw a StoreError with this text. It
    // is read without the mutex, so change it only while no request is running.
    std::string failWrites;

    std::string Kind() const override { return inner_.Kind(); }
    // The comma operator runs Writing() first; when it throws, the inner store is never reached
    // and nothing is stored.
    void AddPlayer(const std::string& u, const std::string& h) override { Writing(), inner_.AddPlayer(u, h); }
    std::optional<std::string> PlayerSecretHash(const std::string& u) override { return inner_.PlayerSecretHash(u); }
    void AddDailyEntry(const DailyEntry& e) override { Writing(), inner_.AddDailyEntry(e); }
    void PutWeeklyEntry(const WeeklyEntry& e) override { Writing(), inner_.PutWeeklyEntry(e); }
    bool AddPlayersDailyEntry(const DailyEntry& e, const std::string& h) override {
        // The value returned is that of the right operand, the inner store's answer; Writing()
        // only gets the chance to throw before it.
        return Writing(), inner_.AddPlayersDailyEntry(e, h);
    }
    bool PutPlayersWeeklyEntry(const WeeklyEntry& e, const std::string& h) override {
        return Writing(), inner_.PutPlayersWeeklyEntry(e, h);
    }
    bool AddPlayersDayTicket(const DayTicket& t, const std::string& h) override {
        return Writing(), inner_.AddPlayersDayTicket(t, h);
    }
    int64_t SweepDayTickets(int64_t first, int64_t limit) override { return inner_.SweepDayTickets(first, limit); }
    std::optional<DayTicket> FindDayTicket(const std::string& t) override { return inner_.FindDayTicket(t); }
    bool AddTicketedDailyEntry(const DailyEntry& e, const std::string& t, const std::string& h) override {
        return Writing(), inner_.AddTicketedDailyEntry(e, t, h);
    }
    // A board read is held after it has read, so that a held build holds what was stored then.
    std::vector<DailyEntry> DailyEntries(const std::string& d) override { return Held(inner_.DailyEntries(d)); }
    std::vector<WeeklyEntry> WeeklyEntries(const std::string& d) override { return Held(inner_.WeeklyEntries(d)); }
    std::vector<DailyEntry> TopDailyEntries(const std::string& d, int weekday, int64_t limit) override {
        // One daily board reads six weekdays; it counts once.
        auto entries = inner_.TopDailyEntries(d, weekday, limit);
        return weekday == 1 ? Held(std::move(entries)) : entries;
    }
    std::vector<WeeklyEntry> TopWeeklyEntries(const std::string& d, int64_t limit) override {
        return Held(inner_.TopWeeklyEntries(d, limit));
    }
    // A single player's reads are neither counted nor held, so BoardReads() stays a count of
    // whole-board reads, whoever asks.
    std::vector<DailyEntry> PlayersDailyEntries(const std::string& d, const std::string& u) override {
        return inner_.PlayersDailyEntries(d, u);
    }
    std::vector<WeeklyEntry> PlayersWeeklyEntries(const std::string& d, const std::string& u) override {
        return inner_.PlayersWeeklyEntries(d, u);
    }
    int64_t DailyScoresAbove(const std::string& d, int w, int64_t s) override { return inner_.DailyScoresAbove(d, w, s); }
    int64_t WeeklyScoresAbove(const std::string& d, int64_t s) override { return inner_.WeeklyScoresAbove(d, s); }
    StoreCounts Counts() override { return inner_.Counts(); }
    void Ping() override { inner_.Ping(); }
    // Fails together with the writes while Ping() still passes, which lets a test tell a store
    // that answers from one that can also be written.
    void CheckWritable() override { Writing(), inner_.CheckWritable(); }

private:
    void Writing() const {
        if (!failWrites.empty()) {
            throw StoreError(failWrites);
        }
    }
    // The argument is read from the inner store before this body runs, so no store call happens
    // under the mutex. Waiting releases the mutex, so several reads can be held at once and Open()
    // can still get in. With the gate open the predicate is true at once and the read passes
    // straight through.
    template <class Entries> Entries Held(Entries entries) {
        std::unique_lock lock(mutex_);
        ++boardReads_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        return entries;
    }
    Store& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int boardReads_ = 0;
};

// `extra` is appended as it stands, so it must begin with '&' and be percent-encoded already, as
// in "&userid=a%20b%27".
ServiceRequest Download(const char* path, const std::string& extra = "") {
    return {"POST", path, "action=get&date=2024-1-8" + extra, "127.0.0.1"};
}

// Serves daily and weekly documents, as both keep their list under the same key. The status is
// checked with EXPECT because gtest's ASSERT macros need a function that returns void; a body that
// is not such a document then makes the JSON library throw, which fails the test too.
std::vector<nlohmann::json> Entries(const ServiceResponse& response) {
    EXPECT_EQ(response.status, 200u) << response.Body();
    const auto list = nlohmann::json::parse(response.Body()).at("weeklyChallengeHighscoreData");
    return {list.begin(), list.end()};
}

// Each test gets a new store behind a WatchedStore. Services work through `watched`, while tests
// may write to `storage->store` directly, past the gate, the failures and the service itself.
class BoardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage = std::make_unique<TestStore>(StoreKind::Sqlite);
        watched = std::make_unique<WatchedStore>(*storage->store);
    }
    // The boards of older clients' uploads, which the service takes as they come when its
    // operator allows unchecked scores.
    std::unique_ptr<Service> MakeService(ServiceOptions options = {}) {
        // These settings replace whatever the test passed in; the other options, such as
        // boardEntries and pageLines, are kept.
        options.rateLimitPerMinute = 0;
        options.allowUncheckedScores = true;
        options.clock = [] { return int64_t{1704715200}; }; // Monday 2024-01-08 12:00 UTC
        // Requests may run on several threads, so lines are added under logMutex. The callback
        // refers to the fixture, so a service must not outlive it.
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line);
        };
        return std::make_unique<Service>(*watched, options);
    }
    // A player with a secret, and a daily entry of it uploaded through the service.
    PlayerKey AddPlayer(const std::string& name) {
        // The ids follow from the name: "a" gives user "aid" with secret "asecret", which the
        // expected lines below rely on. The store is given only the hash of the secret, while
        // uploads send the secret itself.
        PlayerKey key{name + "id", name + "secret"};
        storage->store->AddPlayer(key.userid, Sha256Hex(key.secret));
        return key;
    }
    // Carries no ticket and no moves, so it is taken only because MakeService() allows unchecked
    // scores. The shown name is "N" plus the user id, "Ntopid" for the player "top".
    static ServiceRequest Upload(const PlayerKey& key, int64_t score, int weekday) {
        return {"POST", dailyUpload,
                FormBody({{"action", "update"},
                          {"username", "N" + key.userid},
                          {"userid", key.userid},
                          {"score", std::to_string(score)},
                          {"weekdayIndex", std::to_string(weekday)},
                          {"date", "2024-1-8"},
                          {"usersecret", key.secret}}),
                "127.0.0.1"};
    }

    // Declared before `watched`, which refers to the store in it: members are destroyed in reverse
    // order, so the wrapper goes first.
    std::unique_ptr<TestStore> storage;
    std::unique_ptr<WatchedStore> watched;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST_F(BoardsTest, ManyRequestsAtOnceBuildTheBoardOnceAndAWriteIsSeenByTheNextRequest) {
    auto service = MakeService();
    const PlayerKey me = AddPlayer("me");
    ASSERT_EQ(service->Handle(Upload(me, 40, 2)).body, "RESULT_OK");

    watched->Close();
    std::vector<std::future<ServiceResponse>> answers;
    for (int i = 0; i < 8; ++i) {
        // std::launch::async forces a thread per request. A deferred call would start only at
        // get(), and AwaitReads() below would wait forever.
        answers.push_back(std::async(std::launch::async, [&] { return service->Handle(Download(dailyDownload)); }));
    }
    watched->AwaitReads(1);
    // The others arrive while the first build is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A request that has still not arrived finds the finished board, so a slow machine weakens
    // this check but does not make it fail.
    watched->Open();
    std::set<std::string> bodies;
    for (auto& answer : answers) {
        const ServiceResponse response = answer.get();
        EXPECT_EQ(Entries(response).size(), 1u);
        bodies.insert(response.Body());
    }
    // The count covers the whole test so far, so this also shows that the first upload read no
    // whole board.
    EXPECT_EQ(watched->BoardReads(), 1) << "eight requests at once, one build";
    EXPECT_EQ(bodies.size(), 1u);

    // Cached: no read. After a write through this service: one read, and the write is in it.
    EXPECT_EQ(Entries(service->Handle(Download(dailyDownload))).size(), 1u);
    EXPECT_EQ(watched->BoardReads(), 1);
    ASSERT_EQ(service->Handle(Upload(me, 41, 2)).body, "RESULT_OK");
    EXPECT_EQ(Entries(service->Handle(Download(dailyDownload))).size(), 2u);
    EXPECT_EQ(watched->BoardReads(), 2);
    // The page reads the same boards: the daily one is cached, the weekly one is built once.
    EXPECT_EQ(service->Handle({"GET", "/Tessmoor/WeeklyChallenge/", "", "127.0.0.1"}).status, 200u);
    // Without a date the page shows the week of the service's clock, which is 2024-1-8 here, so
    // both requests use the same two boards and the count rises by the weekly one alone, from 2 to
    // 3.
    EXPECT_EQ(service->Handle({"GET", "/Tessmoor/WeeklyChallenge/?date=2024-1-8", "", "127.0.0.1"}).status, 200u);
    EXPECT_EQ(watched->BoardReads(), 3);
}

TEST_F(BoardsTest, AWriteDuringABuildIsNotHiddenByThatBuild) {
    auto service = MakeService();
    const PlayerKey me = AddPlayer("me");
    watched->Close();
    auto early = std::async(std::launch::async, [&] { return service->Handle(Download(dailyDownload)); });
    // From here on the early request holds the rows of a board that was still empty.
    watched->AwaitReads(1);
    // The upload lands after the board was read and before its build ends; the build may answer
    // the request that began before the upload, but a request after the upload must see it.
    std::thread opener([&] {
        // The gate is opened from another thread because the main thread may itself be waiting for
        // the held build in the calls below. The delay gives the upload time to land first.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        watched->Open();
    });
    // Weekday 1 matters: it is the day whose read is held, so its rows were surely read before
    // this upload and the early answer must have 0 entries. Another weekday might be read only
    // after the gate opens.
    ASSERT_EQ(service->Handle(Upload(me, 40, 1)).body, "RESULT_OK");
    const ServiceResponse later = service->Handle(Download(dailyDownload));
    opener.join();
    EXPECT_EQ(Entries(early.get()).size(), 0u);
    EXPECT_EQ(Entries(later).size(), 1u);
}

TEST_F(BoardsTest, TheDocumentHoldsTheFirstEntriesOfEachDayAndTheAskingPlayersOwnWithTheirRanks) {
    ServiceOptions options;
    // The bound holds for each weekday, not for the whole document: Tuesday's five entries give
    // two lines and Friday's one entry still gets its own.
    options.boardEntries = 2;
    auto service = MakeService(options);
    // Tuesday: 100, 90, 90, 80, 70 in this stored order; Friday: one entry.
    const PlayerKey a = AddPlayer("a"), b = AddPlayer("b"), c = AddPlayer("c"), d = AddPlayer("d"),
                    e = AddPlayer("e");
    for (const auto& [key, score] : std::vector<std::pair<PlayerKey, int>>{{a, 100}, {b, 90}, {c, 90}, {d, 80}, {e, 70}}) {
        ASSERT_EQ(service->Handle(Upload(key, score, 2)).body, "RESULT_OK");
    }
    ASSERT_EQ(service->Handle(Upload(e, 5, 5)).body, "RESULT_OK");
    // One entry as "weekday:score@rank:userid". get<std::string>() throws on a JSON number, so
    // this also checks that the document writes these values as strings.
    auto lines = [](const std::vector<nlohmann::json>& entries) {
        std::vector<std::string> out;
        for (const auto& x : entries) {
            out.push_back(x.at("weekdayIndex").get<std::string>() + ":" + x.at("score").get<std::string>() + "@" +
                          x.at("rank").get<std::string>() + ":" + x.at("userid").get<std::string>());
        }
        return out;
    };
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines(Entries(service->Handle(Download(dailyDownload)))),
              (Lines{"2:100@1:aid", "2:90@2:bid", "5:5@1:eid"}));
    // Equal scores share a rank: the second 90 is beyond the first two lines and still rank 2.
    EXPECT_EQ(lines(Entries(service->Handle(Download(dailyDownload, "&userid=cid")))),
              (Lines{"2:100@1:aid", "2:90@2:bid", "5:5@1:eid", "2:90@2:cid"}));
    // A rank is one more than the number of different higher scores: above 70 stand 100, 90 and
    // 80, so it is 4, though the entry is fifth in order. The player's Friday entry is already
    // among the first lines and is not repeated.
    EXPECT_EQ(lines(Entries(service->Handle(Download(dailyDownload, "&userid=eid")))),
              (Lines{"2:100@1:aid", "2:90@2:bid", "5:5@1:eid", "2:70@4:eid"}));
    // A player among the first lines gets the shared document as it is.
    const ServiceResponse mine = service->Handle(Download(dailyDownload, "&userid=aid"));
    EXPECT_NE(mine.sharedBody, nullptr);
    EXPECT_EQ(mine.Body(), service->Handle(Download(dailyDownload)).Body());
    // An unknown player adds nothing, nor does a text that is no player id.
    EXPECT_EQ(Entries(service->Handle(Download(dailyDownload, "&userid=nobody"))).size(), 3u);
    EXPECT_EQ(Entries(service->Handle(Download(dailyDownload, "&userid=a%20b%27"))).size(), 3u);

    // The weekly board alike: one entry per player, 30, 20, 20, 10.
    storage->store->PutWeeklyEntry({"w1", "W1", 30, "2024-1-8", "1,1,1,1,1,1"});
    // These entries go past the service, which therefore learns nothing of them. That works
    // because no weekly board has been asked for yet, so none is cached.
    storage->store->PutWeeklyEntry({"w2", "W2", 20, "2024-1-8", "1,1,1,1,1,1"});
    storage->store->PutWeeklyEntry({"w3", "W3", 20, "2024-1-8", "1,1,1,1,1,1"});
    storage->store->PutWeeklyEntry({"w4", "W4", 10, "2024-1-8", "1,1,1,1,1,1"});
    auto weekly = [&](const std::string& extra) {
        std::vector<std::string> out;
        for (const auto& x : Entries(service->Handle(Download(weeklyDownload, extra)))) {
            out.push_back(x.at("userid").get<std::string>() + "@" + x.at("rank").get<std::string>());
        }
        return out;
    };
    EXPECT_EQ(weekly(""), (Lines{"w1@1", "w2@2"}));
    // Above 10 stand the different scores 30 and 20, which makes the fourth entry rank 3.
    EXPECT_EQ(weekly("&userid=w4"), (Lines{"w1@1", "w2@2", "w4@3"}));
}

TEST_F(BoardsTest, TheBoardPageShowsItsLinesPageByPage) {
    ServiceOptions options;
    options.boardEntries = 5;
    // Five entries at two lines a page make pages of 2, 2 and 1 lines, so page 3 is the last.
    options.pageLines = 2;
    auto service = MakeService(options);
    for (int i = 1; i <= 5; ++i) {
        storage->store->AddDailyEntry({"u" + std::to_string(i), "Name" + std::to_string(i), 100 - i, "2024-1-8", 3});
    }
    auto page = [&](const std::string& query) {
        return service->Handle({"GET", "/Tessmoor/WeeklyChallenge/" + query, "", "127.0.0.1"});
    };
    const std::string first = page("?date=2024-1-8").Body();
    EXPECT_NE(first.find("<td>1.</td><td>99</td><td>Name1</td>"), std::string::npos);
    EXPECT_NE(first.find("<td>2.</td><td>98</td><td>Name2</td>"), std::string::npos);
    EXPECT_EQ(first.find("Name3"), std::string::npos);
    EXPECT_NE(first.find("href=\"?date=2024-1-8&amp;page=2\""), std::string::npos);
    const std::string third = page("?page=3&date=2024-1-8").Body();
    EXPECT_NE(third.find("<td>5.</td><td>95</td><td>Name5</td>"), std::string::npos);
    EXPECT_EQ(third.find("Name4"), std::string::npos);
    EXPECT_NE(third.find("page=2\">Previous lines"), std::string::npos);
    EXPECT_EQ(third.find("Next lines"), std::string::npos);
    // Page 4 is past the end, 0 and x are no page numbers, 2024-1-9 is a Tuesday and not the
    // Monday that names a week, and %zz is no valid percent escape.
    for (const std::string bad : {"?page=4", "?page=0", "?page=x", "?date=2024-1-9", "?page=%zz"}) {
        EXPECT_EQ(page(bad).status, 400u) << bad;
    }
    // A made page is kept, and made again once an upload changed its board.
    EXPECT_EQ(page("?date=2024-1-8").Body(), first);
    const PlayerKey top = AddPlayer("top");
    ASSERT_EQ(service->Handle(Upload(top, 500, 3)).body, "RESULT_OK");
    const std::string changed = page("?date=2024-1-8").Body();
    EXPECT_NE(changed.find("<td>1.</td><td>500</td><td>Ntopid</td>"), std::string::npos) << changed;
    EXPECT_NE(changed.find("<td>2.</td><td>99</td><td>Name1</td>"), std::string::npos);
}

TEST_F(BoardsTest, AStoreThatCannotBeWrittenFailsHealthAndIsToldOncePerCause) {
    auto service = MakeService();
    const PlayerKey me = AddPlayer("me");
    ASSERT_EQ(service->Handle({"GET", "/health", "", "127.0.0.1"}).status, 200u);
    // The text holds a file path on purpose: the log must show it in full, the public answer must
    // not.
    watched->failWrites = "sqlite \"/data/store.sqlite3\": attempt to write a readonly database";
    const ServiceResponse health = service->Handle({"GET", "/health", "", "127.0.0.1"});
    EXPECT_EQ(health.status, 503u);
    EXPECT_EQ(health.body.find("/data/store.sqlite3"), std::string::npos) << "no paths to the public";
    for (int i = 0; i < 3; ++i) {
        const ServiceResponse upload = service->Handle(Upload(me, 10 + i, 1));
        EXPECT_EQ(upload.status, 503u);
        EXPECT_EQ(upload.body.find("RESULT_OK"), std::string::npos);
    }
    // Another text counts as another cause. The first failure was the health request's and was
    // logged at once; the three uploads were only counted, and their sum is written when this new
    // cause arrives, just before its own line.
    watched->failWrites = "sqlite \"/data/store.sqlite3\": disk I/O error";
    EXPECT_EQ(service->Handle(Upload(me, 20, 1)).status, 503u);
    std::lock_guard lock(logMutex);
    ASSERT_EQ(logLines.size(), 3u);
    EXPECT_EQ(logLines[0], "store failure: sqlite \"/data/store.sqlite3\": attempt to write a readonly database");
    EXPECT_EQ(logLines[1], "the same failure came 3 more times: sqlite \"/data/store.sqlite3\": attempt to write a "
                           "readonly database");
    EXPECT_EQ(logLines[2], "store failure: sqlite \"/data/store.sqlite3\": disk I/O error");
}

} // namespace
} // namespace tessmoor::server::test

namespace tessmoor::server::test {
namespace {

TEST_F(BoardsTest, TheTimeAndTheHealthAnswerWhileEveryWorkerWaitsForTheStore) {
    ServiceOptions options;
    options.rateLimitPerMinute = 0;
    HttpOptions http;
    http.workers = 2;
    // Declared before the futures, so they are destroyed first and their requests have ended
    // before the server goes away.
    RunningServer server(*watched, options, http);
    watched->Close();
    std::vector<std::future<HttpAnswer>> downloads;
    // Two builds held at the store: both workers wait.
    for (const char* path : {dailyDownload, weeklyDownload}) {
        // `path` is captured by value because the loop variable changes while the thread may still
        // be starting.
        downloads.push_back(std::async(std::launch::async, [&server, path] {
            return HttpPost(server.Url(path), "action=get&date=2024-1-8");
        }));
    }
    // One counted read comes from the daily board and one from the weekly, so two held reads mean
    // that both workers are taken.
    watched->AwaitReads(2);
    auto time = std::async(std::launch::async, [&] { return HttpGet(server.Url("/time.php")); });
    auto health = std::async(std::launch::async, [&] { return HttpGet(server.Url("/health")); });
    // The result is kept and the gate opened before anything calls get(). If the answers do wait
    // behind the builds, the test then fails after a few seconds instead of hanging.
    const bool timeAnswered = time.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    const bool healthAnswered = health.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    watched->Open();
    EXPECT_TRUE(timeAnswered) << "/time.php waited behind the board builds";
    EXPECT_TRUE(healthAnswered) << "/health waited behind the board builds";
    EXPECT_EQ(time.get().status, 200);
    EXPECT_EQ(health.get().status, 200);
    for (auto& d : downloads) {
        EXPECT_EQ(d.get().status, 200);
    }
}

} // namespace
} // namespace tessmoor::server::test
