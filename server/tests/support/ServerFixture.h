#pragma once
// A service on a free loopback port inside the test process, over either store, and a
// plain HTTP client to talk to it.
#include "AccountStore.h"
#include "HttpServer.h"
#include "Service.h"
#include "Store.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessmoor::server::test {

struct HttpAnswer {
    // 0 when the request failed below HTTP.
    long status = 0;
    std::string body;
    std::map<std::string, std::string> headers; // names in lower case
};

// Blocking requests with libcurl's easy interface.
HttpAnswer HttpGet(const std::string& url, const std::vector<std::string>& headers = {});
HttpAnswer HttpPost(const std::string& url, const std::string& body,
                    const std::vector<std::string>& headers = {});
// Any method, with a body when `body` is set.
HttpAnswer HttpRequest(const std::string& method, const std::string& url, const std::string* body,
                       const std::vector<std::string>& headers = {});
// Form body in the given order, values escaped.
std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields);

// The address of the throw-away PostgreSQL cluster of this test run, with a fresh schema
// of its own; nothing when no cluster runs (`why` then says why).
std::optional<std::string> FreshPostgresAddress(std::string& why);

enum class StoreKind { Sqlite, Postgres };

// A store in a temporary SQLite file or a fresh PostgreSQL schema. Postgres() is null
// with `skipReason` set when no cluster runs.
struct TestStore {
    explicit TestStore(StoreKind kind);
    ~TestStore();
    // Runs SQL on the store's database over a connection of its own; throws when it fails.
    void RunSql(const std::string& sql) const;
    std::unique_ptr<Store> store;
    // The accounts, in the same database.
    std::unique_ptr<AccountStore> accounts;
    std::string address;
    std::string skipReason;
    std::string folder;
};

class RunningServer {
public:
    RunningServer(Store& store, ServiceOptions options, std::size_t maxBody = 8 * 1024);
    // On a free loopback port with two network threads; the other HTTP settings as given.
    RunningServer(Store& store, ServiceOptions options, HttpOptions http);
    ~RunningServer();
    std::string Url(const std::string& path) const;
    uint16_t Port() const;
    int OpenConnections() const;
    std::atomic<int64_t> clockSeconds{1704715200}; // Monday 2024-01-08 12:00 UTC

private:
    std::unique_ptr<Service> service_;
    std::unique_ptr<HttpServer> http_;
    std::thread thread_;
};

// A fresh id and its secret from the service.
struct PlayerKey {
    std::string userid;
    std::string secret;
};
PlayerKey NewPlayer(const RunningServer& server);

inline constexpr const char* dailyUpload =
    "/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php";
inline constexpr const char* weeklyUpload =
    "/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeLeaderboardWithCallback.php";
inline constexpr const char* dailyDownload =
    "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeDailyLeaderboard.php";
inline constexpr const char* weeklyDownload = "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeLeaderboard.php";

} // namespace tessmoor::server::test
