// The SQLite store: one file in WAL mode with synchronous=FULL, so a committed write is on
// disk before the call returns.
#include "Store.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <sqlite3.h>
#include <thread>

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

// One open database file with every statement prepared.
class Connection {
public:
    explicit Connection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("sqlite: cannot open \"" + path + "\": " + message);
        }
        sqlite3_busy_timeout(db_, 5000);
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=FULL");
        Execute("CREATE TABLE IF NOT EXISTS players (userid TEXT PRIMARY KEY, secret_hash TEXT NOT NULL)");
        Execute("CREATE TABLE IF NOT EXISTS daily_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "week TEXT NOT NULL, weekday INTEGER NOT NULL, userid TEXT NOT NULL, username TEXT NOT NULL, "
                "score INTEGER NOT NULL)");
        Execute("CREATE INDEX IF NOT EXISTS daily_by_week ON daily_entries (week, id)");
        Execute("CREATE TABLE IF NOT EXISTS weekly_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "week TEXT NOT NULL, userid TEXT NOT NULL, username TEXT NOT NULL, score INTEGER NOT NULL, "
                "weekly_scores TEXT NOT NULL, UNIQUE (week, userid))");
        addPlayer =
            std::make_unique<Statement>(db_, "INSERT INTO players (userid, secret_hash) VALUES (?, ?)");
        playerHash = std::make_unique<Statement>(db_, "SELECT secret_hash FROM players WHERE userid = ?");
        addDaily = std::make_unique<Statement>(
            db_, "INSERT INTO daily_entries (week, weekday, userid, username, score) VALUES (?, ?, ?, ?, ?)");
        putWeekly = std::make_unique<Statement>(
            db_, "INSERT INTO weekly_entries (week, userid, username, score, weekly_scores) VALUES (?, ?, ?, "
                 "?, ?) "
                 "ON CONFLICT (week, userid) DO UPDATE SET username = excluded.username, "
                 "score = excluded.score, weekly_scores = excluded.weekly_scores");
        daily = std::make_unique<Statement>(
            db_, "SELECT userid, username, score, weekday FROM daily_entries WHERE week = ? ORDER BY id");
        weekly = std::make_unique<Statement>(
            db_,
            "SELECT userid, username, score, weekly_scores FROM weekly_entries WHERE week = ? ORDER BY id");
        counts = std::make_unique<Statement>(db_, "SELECT (SELECT count(*) FROM players), "
                                                  "(SELECT count(*) FROM daily_entries), "
                                                  "(SELECT count(*) FROM weekly_entries)");
    }
    ~Connection() {
        addPlayer.reset();
        playerHash.reset();
        addDaily.reset();
        putWeekly.reset();
        daily.reset();
        weekly.reset();
        counts.reset();
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Execute(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("sqlite: " + message);
        }
    }

    std::unique_ptr<Statement> addPlayer, playerHash, addDaily, putWeekly, daily, weekly, counts;

private:
    sqlite3* db_ = nullptr;
};

// Writes go to one writer thread that commits everything queued meanwhile in one
// transaction, so that many uploads share one sync to disk; each caller waits until the
// transaction holding its write has committed. Reads use a connection of their own, which
// WAL lets read while the writer writes.
class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path) : writer_(path), reader_(path) {
        thread_ = std::thread([this] { WriteLoop(); });
    }
    ~SqliteStore() override {
        {
            std::lock_guard lock(queueMutex_);
            stopping_ = true;
        }
        queueReady_.notify_one();
        thread_.join();
    }

    std::string Kind() const override { return "sqlite"; }

    void AddPlayer(const std::string& userid, const std::string& secretHash) override {
        Write([&](Connection& c) { c.addPlayer->Reset().Bind(userid).Bind(secretHash).Step(); });
    }
    void AddDailyEntry(const DailyEntry& e) override {
        Write([&](Connection& c) {
            c.addDaily->Reset()
                .Bind(e.date)
                .Bind(int64_t{e.weekdayIndex})
                .Bind(e.userid)
                .Bind(e.username)
                .Bind(e.score)
                .Step();
        });
    }
    void PutWeeklyEntry(const WeeklyEntry& e) override {
        Write([&](Connection& c) {
            c.putWeekly->Reset()
                .Bind(e.date)
                .Bind(e.userid)
                .Bind(e.username)
                .Bind(e.score)
                .Bind(e.weeklyScores)
                .Step();
        });
    }

    std::optional<std::string> PlayerSecretHash(const std::string& userid) override {
        std::lock_guard lock(readMutex_);
        auto& s = reader_.playerHash->Reset().Bind(userid);
        if (!s.Step()) {
            return std::nullopt;
        }
        std::string hash = s.Text(0);
        s.Reset();
        return hash;
    }
    std::vector<DailyEntry> DailyEntries(const std::string& date) override {
        std::lock_guard lock(readMutex_);
        std::vector<DailyEntry> entries;
        auto& s = reader_.daily->Reset().Bind(date);
        while (s.Step()) {
            entries.push_back({s.Text(0), s.Text(1), s.Int(2), date, static_cast<int>(s.Int(3))});
        }
        return entries;
    }
    std::vector<WeeklyEntry> WeeklyEntries(const std::string& date) override {
        std::lock_guard lock(readMutex_);
        std::vector<WeeklyEntry> entries;
        auto& s = reader_.weekly->Reset().Bind(date);
        while (s.Step()) {
            entries.push_back({s.Text(0), s.Text(1), s.Int(2), date, s.Text(3)});
        }
        return entries;
    }
    StoreCounts Counts() override {
        std::lock_guard lock(readMutex_);
        auto& s = reader_.counts->Reset();
        StoreCounts counts;
        if (s.Step()) {
            counts = {s.Int(0), s.Int(1), s.Int(2)};
        }
        s.Reset();
        return counts;
    }
    void Ping() override {
        std::lock_guard lock(readMutex_);
        reader_.Execute("SELECT 1");
    }

private:
    struct PendingWrite {
        std::function<void(Connection&)> run;
        std::promise<void> committed;
    };

    void Write(std::function<void(Connection&)> run) {
        PendingWrite pending{std::move(run), {}};
        std::future<void> committed = pending.committed.get_future();
        {
            std::lock_guard lock(queueMutex_);
            queue_.push_back(&pending);
        }
        queueReady_.notify_one();
        committed.get();
    }

    void WriteLoop() {
        while (true) {
            std::vector<PendingWrite*> batch;
            {
                std::unique_lock lock(queueMutex_);
                queueReady_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) {
                    return;
                }
                batch.swap(queue_);
            }
            Commit(batch);
        }
    }

    // One transaction for the batch. A write that fails alone fails alone; when the commit
    // fails, every write of the batch fails, and none of them is stored.
    void Commit(const std::vector<PendingWrite*>& batch) {
        std::vector<std::exception_ptr> errors(batch.size());
        std::exception_ptr commitError;
        try {
            writer_.Execute("BEGIN IMMEDIATE");
            for (std::size_t i = 0; i < batch.size(); ++i) {
                try {
                    writer_.Execute("SAVEPOINT one_write");
                    batch[i]->run(writer_);
                    writer_.Execute("RELEASE one_write");
                } catch (const StoreError&) {
                    errors[i] = std::current_exception();
                    writer_.Execute("ROLLBACK TO one_write");
                    writer_.Execute("RELEASE one_write");
                }
            }
            writer_.Execute("COMMIT");
        } catch (const StoreError&) {
            commitError = std::current_exception();
            try {
                writer_.Execute("ROLLBACK");
            } catch (const StoreError&) {
                // Nothing was open: the failure came before or with the transaction's end.
            }
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (commitError || errors[i]) {
                batch[i]->committed.set_exception(commitError ? commitError : errors[i]);
            } else {
                batch[i]->committed.set_value();
            }
        }
    }

    Connection writer_;
    Connection reader_;
    std::mutex readMutex_;
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::vector<PendingWrite*> queue_;
    bool stopping_ = false;
    std::thread thread_;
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
