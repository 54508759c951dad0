#pragma once
// Where the service keeps players and leaderboard entries. One interface, two stores:
// SQLite in a single file (the default) and PostgreSQL, which many service processes can
// share. Every call is complete and durable when it returns; a failure throws StoreError.
// Implementations are safe to call from several threads.
#include <atomic>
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

// `id` is the stored order (larger is later); it is set by the store on reading and ignored on
// writing. `checked`: the service played the game again and reached the score (a weekly entry:
// made of checked daily entries only); an unchecked entry was taken as the client sent it,
// which the service does only when its operator allows it. Entries stored before the service
// checked scores read as unchecked.
struct DailyEntry {
    std::string userid;
    std::string username;
    int64_t score = 0;
    std::string date;
    int weekdayIndex = 0;
    int64_t id = 0;
    bool checked = true;
};

struct WeeklyEntry {
    std::string userid;
    std::string username;
    int64_t score = 0;
    std::string date;
    std::string weeklyScores;
    int64_t id = 0;
    bool checked = true;
};

// A day ticket: the seed of one player's game of one day (weekday 1 to 6 of the week date),
// taken by the first daily upload that names it. `dayNumber` is that day as days since
// 1970-01-01, which the sweep of closed days compares.
struct DayTicket {
    std::string ticket;
    std::string userid;
    std::string date;
    int weekdayIndex = 0;
    int64_t seed = 0;
    bool used = false;
    int64_t dayNumber = 0;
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
    // The upload of a player: stored only when `secretHash` is the player's stored hash, in
    // one step with that check. False, with nothing stored, when the id or the hash does not
    // match.
    virtual bool AddPlayersDailyEntry(const DailyEntry& entry, const std::string& secretHash) = 0;
    virtual bool PutPlayersWeeklyEntry(const WeeklyEntry& entry, const std::string& secretHash) = 0;
    // A new ticket of the player, stored only when `secretHash` is the player's stored hash.
    virtual bool AddPlayersDayTicket(const DayTicket& ticket, const std::string& secretHash) = 0;
    // Removes up to `limit` tickets of days before `firstDayKept` (a day number), used or not;
    // returns how many went. Small steps, so that a sweep never holds up the uploads for long.
    virtual int64_t SweepDayTickets(int64_t firstDayKept, int64_t limit) = 0;
    virtual std::optional<DayTicket> FindDayTicket(const std::string& ticket) = 0;
    // The checked daily entry of a game played on `ticket`: stored in one step with taking the
    // ticket, only while the ticket is the entry's player's and not yet taken and `secretHash`
    // is the player's. False, with nothing stored, otherwise.
    virtual bool AddTicketedDailyEntry(const DailyEntry& entry, const std::string& ticket,
                                       const std::string& secretHash) = 0;
    // The entries of a week date, in the order they were first stored.
    virtual std::vector<DailyEntry> DailyEntries(const std::string& date) = 0;
    virtual std::vector<WeeklyEntry> WeeklyEntries(const std::string& date) = 0;
    // The board queries below (the top entries, a player's entries, the scores above) read
    // checked entries only, unless unchecked ones were allowed; DailyEntries and WeeklyEntries
    // read every entry.
    void ShowUncheckedEntries(bool show) { showUnchecked_ = show; }
    // The first `limit` entries of a board in rank order: score high to low, equal scores in
    // stored order. A daily board is one weekday of the week.
    virtual std::vector<DailyEntry> TopDailyEntries(const std::string& date, int weekday, int64_t limit) = 0;
    virtual std::vector<WeeklyEntry> TopWeeklyEntries(const std::string& date, int64_t limit) = 0;
    // One player's entries of a week, in stored order.
    virtual std::vector<DailyEntry> PlayersDailyEntries(const std::string& date, const std::string& userid) = 0;
    virtual std::vector<WeeklyEntry> PlayersWeeklyEntries(const std::string& date, const std::string& userid) = 0;
    // How many different scores above `score` a board holds: the rank of `score` less one.
    virtual int64_t DailyScoresAbove(const std::string& date, int weekday, int64_t score) = 0;
    virtual int64_t WeeklyScoresAbove(const std::string& date, int64_t score) = 0;
    virtual StoreCounts Counts() = 0;
    // A cheap round trip to the storage.
    virtual void Ping() = 0;
    // A small durable write, as an upload makes: throws when the store cannot be written.
    virtual void CheckWritable() = 0;

protected:
    // The least `checked` value a board query reads: 1 for checked entries only, 0 for all.
    int64_t LeastChecked() const { return showUnchecked_ ? 0 : 1; }

private:
    std::atomic<bool> showUnchecked_{true};
};

// What a database address names: a SQLite file by its path, or a PostgreSQL connection URI.
// Throws StoreError for an address of neither kind.
struct StoreAddress {
    bool sqlite = true;
    std::string target;
};
StoreAddress ReadStoreAddress(const std::string& address);

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). The store is checked before it is
// handed out: a SQLite file must be sound and writable; the error names the file.
std::unique_ptr<Store> OpenStore(const std::string& address, int postgresPoolSize = 8);
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
// `poolSize` connections at most, opened as they are needed.
std::unique_ptr<Store> OpenPostgresStore(const std::string& connectionUri, int poolSize = 8);

} // namespace tessmoor::server
