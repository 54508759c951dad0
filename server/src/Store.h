#pragma once
// Where the service keeps players and leaderboard entries. One interface, two stores:
// SQLite in a single file (the default) and PostgreSQL, which many service processes can
// share. Every call is complete and durable when it returns; a failure throws StoreError.
// Implementations are safe to call from several threads.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessmoor::server {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DailyEntry {
    std::string userid;
    std::string username;
    int64_t score = 0;
    std::string date;
    int weekdayIndex = 0;
};

struct WeeklyEntry {
    std::string userid;
    std::string username;
    int64_t score = 0;
    std::string date;
    std::string weeklyScores;
};

struct StoreCounts {
    int64_t players = 0;
    int64_t dailyEntries = 0;
    int64_t weeklyEntries = 0;
    bool operator==(const StoreCounts&) const = default;
};

class Store {
public:
    virtual ~Store() = default;
    // "sqlite" or "postgresql".
    virtual std::string Kind() const = 0;
    virtual void AddPlayer(const std::string& userid, const std::string& secretHash) = 0;
    // The stored hash of the player's secret; nothing for an unknown player.
    virtual std::optional<std::string> PlayerSecretHash(const std::string& userid) = 0;
    // Daily entries accumulate: a player may hold several for one weekday.
    virtual void AddDailyEntry(const DailyEntry& entry) = 0;
    // A player holds one weekly entry per week; a new upload replaces it.
    virtual void PutWeeklyEntry(const WeeklyEntry& entry) = 0;
    // The entries of a week date, in the order they were first stored.
    virtual std::vector<DailyEntry> DailyEntries(const std::string& date) = 0;
    virtual std::vector<WeeklyEntry> WeeklyEntries(const std::string& date) = 0;
    virtual StoreCounts Counts() = 0;
    // A cheap round trip to the storage.
    virtual void Ping() = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://...").
std::unique_ptr<Store> OpenStore(const std::string& address);
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
std::unique_ptr<Store> OpenPostgresStore(const std::string& connectionUri);

} // namespace tessmoor::server
