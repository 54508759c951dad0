// The SQLite store: one file in WAL mode with synchronous=FULL, so a committed write is on
// disk before the call returns. One connection behind a mutex; SQLite writes one
// transaction at a time anyway.
#include "Store.h"

#include <mutex>
#include <sqlite3.h>

namespace tessmoor::server {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
            throw StoreError(std::string("sqlite: cannot prepare a statement: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the values from the first parameter on, ready for Step.
    Statement& Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        next_ = 1;
        return *this;
    }
    Statement& Bind(const std::string& text) {
        Check(
            sqlite3_bind_text(stmt_, next_++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int64_t value) {
        Check(sqlite3_bind_int64(stmt_, next_++, value));
        return *this;
    }
    // True while a row is ready.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_reset(stmt_);
            throw StoreError("sqlite: " + message);
        }
        return false;
    }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(stmt_, column));
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) {
            throw StoreError(std::string("sqlite: cannot bind a value: ") + sqlite3_errmsg(db_));
        }
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int next_ = 1;
};

class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("sqlite: cannot open \"" + path + "\": " + message);
        }
        sqlite3_busy_timeout(db_, 5000);
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=FULL");
        Execute("CREATE TABLE IF NOT EXISTS players (userid TEXT PRIMARY KEY, secret_hash TEXT NOT NULL)");
        Execute("CREATE TABLE IF NOT EXISTS daily_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, week TEXT "
                "NOT NULL, "
                "weekday INTEGER NOT NULL, userid TEXT NOT NULL, username TEXT NOT NULL, score INTEGER NOT "
                "NULL)");
        Execute("CREATE INDEX IF NOT EXISTS daily_by_week ON daily_entries (week, id)");
        Execute("CREATE TABLE IF NOT EXISTS weekly_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, week TEXT "
                "NOT NULL, "
                "userid TEXT NOT NULL, username TEXT NOT NULL, score INTEGER NOT NULL, weekly_scores TEXT "
                "NOT NULL, "
                "UNIQUE (week, userid))");
        addPlayer_ =
            std::make_unique<Statement>(db_, "INSERT INTO players (userid, secret_hash) VALUES (?, ?)");
        playerHash_ = std::make_unique<Statement>(db_, "SELECT secret_hash FROM players WHERE userid = ?");
        addDaily_ = std::make_unique<Statement>(
            db_, "INSERT INTO daily_entries (week, weekday, userid, username, score) VALUES (?, ?, ?, ?, ?)");
        putWeekly_ = std::make_unique<Statement>(
            db_,
            "INSERT INTO weekly_entries (week, userid, username, score, weekly_scores) VALUES (?, ?, ?, ?, "
            "?) "
            "ON CONFLICT (week, userid) DO UPDATE SET username = excluded.username, score = excluded.score, "
            "weekly_scores = excluded.weekly_scores");
        daily_ = std::make_unique<Statement>(
            db_, "SELECT userid, username, score, weekday FROM daily_entries WHERE week = ? ORDER BY id");
        weekly_ = std::make_unique<Statement>(
            db_,
            "SELECT userid, username, score, weekly_scores FROM weekly_entries WHERE week = ? ORDER BY id");
        counts_ = std::make_unique<Statement>(
            db_, "SELECT (SELECT count(*) FROM players), (SELECT count(*) FROM daily_entries), "
                 "(SELECT count(*) FROM weekly_entries)");
    }
    ~SqliteStore() override {
        addPlayer_.reset();
        playerHash_.reset();
        addDaily_.reset();
        putWeekly_.reset();
        daily_.reset();
        weekly_.reset();
        counts_.reset();
        sqlite3_close(db_);
    }

    std::string Kind() const override { return "sqlite"; }

    void AddPlayer(const std::string& userid, const std::string& secretHash) override {
        std::lock_guard lock(mutex_);
        addPlayer_->Reset().Bind(userid).Bind(secretHash).Step();
    }
    std::optional<std::string> PlayerSecretHash(const std::string& userid) override {
        std::lock_guard lock(mutex_);
        auto& s = playerHash_->Reset().Bind(userid);
        if (!s.Step()) {
            return std::nullopt;
        }
        std::string hash = s.Text(0);
        s.Reset();
        return hash;
    }
    void AddDailyEntry(const DailyEntry& e) override {
        std::lock_guard lock(mutex_);
        addDaily_->Reset()
            .Bind(e.date)
            .Bind(int64_t{e.weekdayIndex})
            .Bind(e.userid)
            .Bind(e.username)
            .Bind(e.score)
            .Step();
    }
    void PutWeeklyEntry(const WeeklyEntry& e) override {
        std::lock_guard lock(mutex_);
        putWeekly_->Reset()
            .Bind(e.date)
            .Bind(e.userid)
            .Bind(e.username)
            .Bind(e.score)
            .Bind(e.weeklyScores)
            .Step();
    }
    std::vector<DailyEntry> DailyEntries(const std::string& date) override {
        std::lock_guard lock(mutex_);
        std::vector<DailyEntry> entries;
        auto& s = daily_->Reset().Bind(date);
        while (s.Step()) {
            entries.push_back({s.Text(0), s.Text(1), s.Int(2), date, static_cast<int>(s.Int(3))});
        }
        return entries;
    }
    std::vector<WeeklyEntry> WeeklyEntries(const std::string& date) override {
        std::lock_guard lock(mutex_);
        std::vector<WeeklyEntry> entries;
        auto& s = weekly_->Reset().Bind(date);
        while (s.Step()) {
            entries.push_back({s.Text(0), s.Text(1), s.Int(2), date, s.Text(3)});
        }
        return entries;
    }
    StoreCounts Counts() override {
        std::lock_guard lock(mutex_);
        auto& s = counts_->Reset();
        StoreCounts counts;
        if (s.Step()) {
            counts = {s.Int(0), s.Int(1), s.Int(2)};
        }
        s.Reset();
        return counts;
    }
    void Ping() override {
        std::lock_guard lock(mutex_);
        Execute("SELECT 1");
    }

private:
    void Execute(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("sqlite: " + message);
        }
    }

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> addPlayer_, playerHash_, addDaily_, putWeekly_, daily_, weekly_, counts_;
};

} // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

std::unique_ptr<Store> OpenStore(const std::string& address) {
    if (address.rfind("sqlite:", 0) == 0) {
        const std::string path = address.substr(7);
        if (path.empty()) {
            throw StoreError("the database address \"sqlite:\" names no file");
        }
        return OpenSqliteStore(path);
    }
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
        return OpenPostgresStore(address);
    }
    throw StoreError("the database address must begin with \"sqlite:\" or \"postgresql://\"");
}

} // namespace tessmoor::server
