// The PostgreSQL store: one connection behind a mutex, every statement prepared once by
// name and run with its values as parameters. A lost connection is opened again on the
// next call; the call that found it lost fails.
#include "Store.h"

#include <libpq-fe.h>
#include <mutex>

namespace tessmoor::server {

namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

struct Prepared {
    const char* name;
    const char* sql;
    int parameters;
};

constexpr Prepared addPlayer{"add_player", "INSERT INTO players (userid, secret_hash) VALUES ($1, $2)", 2};
constexpr Prepared playerHash{"player_hash", "SELECT secret_hash FROM players WHERE userid = $1", 1};
constexpr Prepared addDaily{"add_daily",
                            "INSERT INTO daily_entries (week, weekday, userid, username, score) "
                            "VALUES ($1, $2::integer, $3, $4, $5::bigint)",
                            5};
constexpr Prepared putWeekly{"put_weekly",
                             "INSERT INTO weekly_entries (week, userid, username, score, weekly_scores) "
                             "VALUES ($1, $2, $3, $4::bigint, $5) ON CONFLICT (week, userid) DO UPDATE SET "
                             "username = excluded.username, score = excluded.score, "
                             "weekly_scores = excluded.weekly_scores",
                             5};
constexpr Prepared daily{
    "daily", "SELECT userid, username, score, weekday FROM daily_entries WHERE week = $1 ORDER BY id", 1};
constexpr Prepared weekly{
    "weekly", "SELECT userid, username, score, weekly_scores FROM weekly_entries WHERE week = $1 ORDER BY id",
    1};
constexpr Prepared counts{"counts",
                          "SELECT (SELECT count(*) FROM players), (SELECT count(*) FROM daily_entries), "
                          "(SELECT count(*) FROM weekly_entries)",
                          0};
constexpr Prepared allStatements[] = {addPlayer, playerHash, addDaily, putWeekly, daily, weekly, counts};

class PostgresStore final : public Store {
public:
    explicit PostgresStore(std::string uri) : uri_(std::move(uri)) {
        std::lock_guard lock(mutex_);
        Connect();
    }
    ~PostgresStore() override {
        if (conn_ != nullptr) {
            PQfinish(conn_);
        }
    }

    std::string Kind() const override { return "postgresql"; }

    void AddPlayer(const std::string& userid, const std::string& secretHash) override {
        std::lock_guard lock(mutex_);
        Run(addPlayer, {userid, secretHash});
    }
    std::optional<std::string> PlayerSecretHash(const std::string& userid) override {
        std::lock_guard lock(mutex_);
        const ResultPtr r = Run(playerHash, {userid});
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        return std::string(PQgetvalue(r.get(), 0, 0));
    }
    void AddDailyEntry(const DailyEntry& e) override {
        std::lock_guard lock(mutex_);
        Run(addDaily,
            {e.date, std::to_string(e.weekdayIndex), e.userid, e.username, std::to_string(e.score)});
    }
    void PutWeeklyEntry(const WeeklyEntry& e) override {
        std::lock_guard lock(mutex_);
        Run(putWeekly, {e.date, e.userid, e.username, std::to_string(e.score), e.weeklyScores});
    }
    std::vector<DailyEntry> DailyEntries(const std::string& date) override {
        std::lock_guard lock(mutex_);
        const ResultPtr r = Run(daily, {date});
        std::vector<DailyEntry> entries;
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            entries.push_back({PQgetvalue(r.get(), row, 0), PQgetvalue(r.get(), row, 1),
                               std::stoll(PQgetvalue(r.get(), row, 2)), date,
                               std::stoi(PQgetvalue(r.get(), row, 3))});
        }
        return entries;
    }
    std::vector<WeeklyEntry> WeeklyEntries(const std::string& date) override {
        std::lock_guard lock(mutex_);
        const ResultPtr r = Run(weekly, {date});
        std::vector<WeeklyEntry> entries;
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            entries.push_back({PQgetvalue(r.get(), row, 0), PQgetvalue(r.get(), row, 1),
                               std::stoll(PQgetvalue(r.get(), row, 2)), date, PQgetvalue(r.get(), row, 3)});
        }
        return entries;
    }
    StoreCounts Counts() override {
        std::lock_guard lock(mutex_);
        const ResultPtr r = Run(counts, {});
        return {std::stoll(PQgetvalue(r.get(), 0, 0)), std::stoll(PQgetvalue(r.get(), 0, 1)),
                std::stoll(PQgetvalue(r.get(), 0, 2))};
    }
    void Ping() override {
        std::lock_guard lock(mutex_);
        Run(counts, {});
    }

private:
    void Connect() {
        if (conn_ != nullptr) {
            PQfinish(conn_);
        }
        conn_ = PQconnectdb(uri_.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message names host and port but never the password.
            throw StoreError(std::string("postgresql: cannot connect: ") + PQerrorMessage(conn_));
        }
        Execute("CREATE TABLE IF NOT EXISTS players (userid TEXT PRIMARY KEY, secret_hash TEXT NOT NULL)");
        Execute(
            "CREATE TABLE IF NOT EXISTS daily_entries (id BIGSERIAL PRIMARY KEY, week TEXT NOT NULL, "
            "weekday INTEGER NOT NULL, userid TEXT NOT NULL, username TEXT NOT NULL, score BIGINT NOT NULL)");
        Execute("CREATE INDEX IF NOT EXISTS daily_by_week ON daily_entries (week, id)");
        Execute("CREATE TABLE IF NOT EXISTS weekly_entries (id BIGSERIAL PRIMARY KEY, week TEXT NOT NULL, "
                "userid TEXT NOT NULL, username TEXT NOT NULL, score BIGINT NOT NULL, weekly_scores TEXT NOT "
                "NULL, "
                "UNIQUE (week, userid))");
        for (const Prepared& p : allStatements) {
            const ResultPtr r(PQprepare(conn_, p.name, p.sql, p.parameters, nullptr));
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
                throw StoreError(std::string("postgresql: cannot prepare a statement: ") +
                                 PQerrorMessage(conn_));
            }
        }
    }

    void Execute(const char* sql) {
        const ResultPtr r(PQexec(conn_, sql));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            throw StoreError(std::string("postgresql: ") + PQerrorMessage(conn_));
        }
    }

    ResultPtr Run(const Prepared& statement, const std::vector<std::string>& values) {
        if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
            Connect();
        }
        std::vector<const char*> pointers;
        for (const std::string& v : values) {
            pointers.push_back(v.c_str());
        }
        ResultPtr r(PQexecPrepared(conn_, statement.name, static_cast<int>(values.size()), pointers.data(),
                                   nullptr, nullptr, 0));
        const auto status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string message = PQerrorMessage(conn_);
            if (PQstatus(conn_) != CONNECTION_OK) {
                // Prepared statements die with the connection: the next call connects anew.
                PQfinish(conn_);
                conn_ = nullptr;
            }
            throw StoreError("postgresql: " + message);
        }
        return r;
    }

    std::mutex mutex_;
    std::string uri_;
    PGconn* conn_ = nullptr;
};

} // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& connectionUri) {
    return std::make_unique<PostgresStore>(connectionUri);
}

} // namespace tessmoor::server
