// The SQLite store: one file in WAL mode with synchronous=FULL, so a committed write is on
// disk before the call returns.
#include "Calendar.h"
#include "SqliteStatement.h"
#include "Store.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <type_traits>
#include <chrono>

namespace tessmoor::server {

namespace {

using Statement = SqliteStatement;

std::string Problem(const std::string& path, const std::string& what) {
    return SqliteProblem(path, what);
}

// One open database file with every statement prepared.
class Connection {
public:
    // A destructor does not run for an object whose constructor threw, so a failed Prepare has to
    // finalize its statements and close the file here before passing the error on.
    explicit Connection(const std::string& path) : path_(path), db_(OpenSqliteFile(path)) {
        try {
            Prepare();
        } catch (const StoreError&) {
            Close();
            throw;
        }
    }
    ~Connection() { Close(); }
    // A copy would share one database handle and close it twice, and the statements hold a
    // reference to this object's path_.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Execute(const char* sql) { ExecuteSqlite(db_, path_, sql); }
    // Rows changed by the last statement.
    int Changes() const { return sqlite3_changes(db_); }
    // The file's pages and indexes as SQLite's quick check reads them; throws on the first fault.
    void CheckSound() {
        Statement check(db_, path_, "PRAGMA quick_check(1)");
        if (check.Step() && check.Text(0) != "ok") {
            std::string finding = check.Text(0);
            // SQLite's finding may span lines; the error is kept to one.
            std::replace(finding.begin(), finding.end(), '\n', ' ');
            throw StoreError(Problem(path_, "the database is damaged: " + finding));
        }
    }

    // These are declared ahead of path_ and db_, so members' normal destruction would end them
    // last, after the path they refer to. Close resets them earlier for that reason. Each
    // Connection has its own full set, since a prepared statement belongs to one database handle.
    std::unique_ptr<Statement> addPlayer, playerHash, addDaily, putWeekly, addPlayersDaily, putPlayersWeekly,
        daily, weekly, topDaily, topWeekly, playersDaily, playersWeekly, dailyAbove, weeklyAbove, counts,
        health, addTicket, findTicket, takeTicket, sweepTickets;

private:
    // The order matters: settings, then tables, then columns that older files lack, then indexes
    // on those columns, and the statements last, because SQLite compiles a statement against the
    // schema as it stands. Each step may run again on a file that already has everything.
    void Prepare() {
        // Set first, so that the steps below wait up to 5000 ms for a lock held by another
        // connection instead of failing at once.
        sqlite3_busy_timeout(db_, 5000);
        Execute("PRAGMA journal_mode=WAL");
        // SQLite keeps the WAL mode in the file, but this setting belongs to the connection, so
        // each one has to make it.
        Execute("PRAGMA synchronous=FULL");
        Execute("CREATE TABLE IF NOT EXISTS players (userid TEXT PRIMARY KEY, secret_hash TEXT NOT NULL)");
        // AUTOINCREMENT never hands out an id twice, even after deletes, so ordering by id is
        // ordering by insertion.
        Execute("CREATE TABLE IF NOT EXISTS daily_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "week TEXT NOT NULL, weekday INTEGER NOT NULL, userid TEXT NOT NULL, username TEXT NOT NULL, "
                "score INTEGER NOT NULL)");
        Execute("CREATE INDEX IF NOT EXISTS daily_by_week ON daily_entries (week, id)");
        // The columns follow the filter and sort of topDaily, so SQLite can walk the index from
        // the best score down and stop at the limit rather than sort the whole day.
        Execute("CREATE INDEX IF NOT EXISTS daily_by_rank ON daily_entries (week, weekday, score DESC, id)");
        Execute("CREATE INDEX IF NOT EXISTS daily_by_player ON daily_entries (week, userid, id)");
        // The UNIQUE pair is what the two ON CONFLICT (week, userid) clauses below name; without
        // it they would not prepare.
        Execute("CREATE TABLE IF NOT EXISTS weekly_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                "week TEXT NOT NULL, userid TEXT NOT NULL, username TEXT NOT NULL, score INTEGER NOT NULL, "
                "weekly_scores TEXT NOT NULL, UNIQUE (week, userid))");
        Execute("CREATE INDEX IF NOT EXISTS weekly_by_rank ON weekly_entries (week, score DESC, id)");
        Execute("CREATE TABLE IF NOT EXISTS health_checks (id INTEGER PRIMARY KEY, at INTEGER NOT NULL)");
        // Files from before the service checked scores get the mark, their entries unchecked.
        for (const char* table : {"daily_entries", "weekly_entries"})
            if (!HasColumn(table, "checked"))
                Execute((std::string("ALTER TABLE ") + table + " ADD COLUMN checked INTEGER NOT NULL DEFAULT 0").c_str());
        // On a file that has the table already this does nothing, whatever its columns are, hence
        // the separate test for day_number. The column allows NULL, which marks a ticket not
        // numbered yet.
        Execute("CREATE TABLE IF NOT EXISTS day_tickets (ticket TEXT PRIMARY KEY, userid TEXT NOT NULL, "
                "week TEXT NOT NULL, weekday INTEGER NOT NULL, seed INTEGER NOT NULL, used INTEGER NOT NULL, "
                "day_number INTEGER)");
        // Tickets from before the sweep get their day number.
        if (!HasColumn("day_tickets", "day_number")) {
            Execute("ALTER TABLE day_tickets ADD COLUMN day_number INTEGER");
        }
        NumberTicketDays();
        // This has to follow the ALTER TABLE above, as the index names the column that it adds.
        Execute("CREATE INDEX IF NOT EXISTS day_tickets_by_day ON day_tickets (day_number)");
        auto make = [&](const char* sql) { return std::make_unique<Statement>(db_, path_, sql); };
        addPlayer = make("INSERT INTO players (userid, secret_hash) VALUES (?, ?)");
        playerHash = make("SELECT secret_hash FROM players WHERE userid = ?");
        addDaily = make("INSERT INTO daily_entries (week, weekday, userid, username, score, checked) "
                        "VALUES (?, ?, ?, ?, ?, ?)");
        // On conflict the row keeps its id, so a player who replaces an entry keeps the earlier
        // place among equal scores. The checked mark is replaced along with the score, and so
        // always describes the score that is stored.
        putWeekly = make("INSERT INTO weekly_entries (week, userid, username, score, weekly_scores, checked) "
                         "VALUES (?, ?, ?, ?, ?, ?) "
                         "ON CONFLICT (week, userid) DO UPDATE SET username = excluded.username, "
                         "score = excluded.score, weekly_scores = excluded.weekly_scores, checked = excluded.checked");
        // The owner's check and the write in one statement.
        addPlayersDaily = make("INSERT INTO daily_entries (week, weekday, userid, username, score, checked) "
                               "SELECT ?1, ?2, ?3, ?4, ?5, ?7 WHERE EXISTS "
                               "(SELECT 1 FROM players WHERE userid = ?3 AND secret_hash = ?6)");
        putPlayersWeekly = make("INSERT INTO weekly_entries (week, userid, username, score, weekly_scores, checked) "
                                "SELECT ?1, ?2, ?3, ?4, ?5, ?7 WHERE EXISTS "
                                "(SELECT 1 FROM players WHERE userid = ?2 AND secret_hash = ?6) "
                                "ON CONFLICT (week, userid) DO UPDATE SET username = excluded.username, "
                                "score = excluded.score, weekly_scores = excluded.weekly_scores, "
                                "checked = excluded.checked");
        daily = make("SELECT userid, username, score, weekday, id, checked FROM daily_entries WHERE week = ? "
                     "ORDER BY id");
        weekly = make("SELECT userid, username, score, weekly_scores, id, checked FROM weekly_entries WHERE week = ? "
                      "ORDER BY id");
        // The mark is stored as 0 or 1, so a bound of 0 admits all entries and a bound of 1 only
        // the checked ones. Equal scores are ordered by id, the earlier row first.
        topDaily = make("SELECT userid, username, score, weekday, id, checked FROM daily_entries "
                        "WHERE week = ? AND weekday = ? AND checked >= ? ORDER BY score DESC, id LIMIT ?");
        topWeekly = make("SELECT userid, username, score, weekly_scores, id, checked FROM weekly_entries "
                         "WHERE week = ? AND checked >= ? ORDER BY score DESC, id LIMIT ?");
        playersDaily = make("SELECT userid, username, score, weekday, id, checked FROM daily_entries "
                            "WHERE week = ? AND userid = ? AND checked >= ? ORDER BY id");
        playersWeekly = make("SELECT userid, username, score, weekly_scores, id, checked FROM weekly_entries "
                             "WHERE week = ? AND userid = ? AND checked >= ? ORDER BY id");
        // Counts different scores, not entries: with 90, 90, 80 and 70 stored, the count above 70
        // is 2, and above 90 it is 0.
        dailyAbove = make("SELECT count(DISTINCT score) FROM daily_entries WHERE week = ? AND weekday = ? "
                          "AND checked >= ? AND score > ?");
        weeklyAbove = make("SELECT count(DISTINCT score) FROM weekly_entries WHERE week = ? AND checked >= ? "
                           "AND score > ?");
        addTicket = make("INSERT INTO day_tickets (ticket, userid, week, weekday, seed, used, day_number) "
                         "SELECT ?1, ?2, ?3, ?4, ?5, 0, ?7 WHERE EXISTS "
                         "(SELECT 1 FROM players WHERE userid = ?2 AND secret_hash = ?6)");
        findTicket = make("SELECT ticket, userid, week, weekday, seed, used, day_number FROM day_tickets "
                          "WHERE ticket = ?");
        // The limit sits in a subquery because SQLite accepts LIMIT directly on DELETE only when
        // built with a special option. A NULL day_number is never less than the bound, so
        // unnumbered tickets stay.
        sweepTickets = make("DELETE FROM day_tickets WHERE ticket IN "
                            "(SELECT ticket FROM day_tickets WHERE day_number < ? LIMIT ?)");
        // The used = 0 test and the update are one statement, so a ticket can be taken once: a
        // second try matches no row and changes nothing. The ticket's own userid must match as
        // well as the secret hash.
        takeTicket = make("UPDATE day_tickets SET used = 1 WHERE ticket = ?1 AND userid = ?2 AND used = 0 "
                          "AND EXISTS (SELECT 1 FROM players WHERE userid = ?2 AND secret_hash = ?3)");
        counts = make("SELECT (SELECT count(*) FROM players), (SELECT count(*) FROM daily_entries), "
                      "(SELECT count(*) FROM weekly_entries)");
        health = make("INSERT INTO health_checks (id, at) VALUES (1, ?) "
                      "ON CONFLICT (id) DO UPDATE SET at = excluded.at");
    }
    bool HasColumn(const char* table, const char* column) {
        Statement columns(db_, path_, "SELECT count(*) FROM pragma_table_info(?) WHERE name = ?");
        columns.Reset().Bind(std::string(table)).Bind(std::string(column));
        return columns.Step() && columns.Int(0) > 0;
    }
    // Works once per distinct day rather than per ticket. When no day_number is NULL, the list is
    // empty and nothing is written.
    void NumberTicketDays() {
        Statement missing(db_, path_, "SELECT DISTINCT week, weekday FROM day_tickets WHERE day_number IS NULL");
        Statement number(db_, path_, "UPDATE day_tickets SET day_number = ? WHERE week = ? AND weekday = ?");
        // The days are gathered before the first UPDATE, so that the SELECT is not still walking
        // the table while its rows change.
        std::vector<std::pair<std::string, int64_t>> days;
        while (missing.Step())
            days.emplace_back(missing.Text(0), missing.Int(1));
        for (const auto& [week, weekday] : days)
            number.Reset().Bind(DayNumberOfText(week, static_cast<int>(weekday))).Bind(week).Bind(weekday).Step();
    }
    // Runs from the destructor and from a failed constructor, so it must cope with statements that
    // were never made; a null pointer resets without effect.
    void Close() {
        // sqlite3_close refuses to close while a statement is unfinalized, so this list has to
        // name every statement member. A new one must be added here too.
        for (auto* s : {&addPlayer, &playerHash, &addDaily, &putWeekly, &addPlayersDaily, &putPlayersWeekly,
                        &daily, &weekly, &topDaily, &topWeekly, &playersDaily, &playersWeekly, &dailyAbove,
                        &weeklyAbove, &counts, &health, &addTicket, &findTicket, &takeTicket, &sweepTickets}) {
            s->reset();
        }
        if (db_ != nullptr) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    std::string path_;
    sqlite3* db_ = nullptr;
};

// The columns every write of an entry begins with, in the statements' order; the statement's
// own values follow.
Statement& BindDaily(Statement& s, const DailyEntry& e) {
    // Fills parameters 1 to 5, with the entry's date going to the week column. Callers must Reset
    // the statement first and bind their own values from 6 on.
    return s.Bind(e.date).Bind(int64_t{e.weekdayIndex}).Bind(e.userid).Bind(e.username).Bind(e.score);
}
Statement& BindWeekly(Statement& s, const WeeklyEntry& e) {
    return s.Bind(e.date).Bind(e.userid).Bind(e.username).Bind(e.score).Bind(e.weeklyScores);
}

DailyEntry ReadDaily(const Statement& s, const std::string& date) {
    // The positions follow the SELECT lists of the daily queries: userid, username, score,
    // weekday, id, checked. The week is not selected, as the caller has just used it as the filter
    // and hands it in as date.
    return {s.Text(0), s.Text(1), s.Int(2), date, static_cast<int>(s.Int(3)), s.Int(4), s.Int(5) != 0};
}
WeeklyEntry ReadWeekly(const Statement& s, const std::string& date) {
    return {s.Text(0), s.Text(1), s.Int(2), date, s.Text(3), s.Int(4), s.Int(5) != 0};
}

// Writes go to one writer thread that commits everything queued meanwhile in one
// transaction, so that many uploads share one sync to disk; each caller waits until the
// transaction holding its write has committed. Reads use a connection of their own, which
// WAL lets read while the writer writes.
class SqliteStore final : public Store {
public:
    // writer_ opens first and creates or upgrades the tables, so reader_ finds them ready. The
    // thread starts last: if the check throws, there is no running thread to join.
    explicit SqliteStore(const std::string& path) : writer_(path), reader_(path) {
        reader_.CheckSound();
        thread_ = std::thread([this] { WriteLoop(); });
    }
    ~SqliteStore() override {
        {
            // The flag is set under the mutex so that the writer cannot test it, miss the change
            // and then sleep through the notification.
            std::lock_guard lock(queueMutex_);
            stopping_ = true;
        }
        queueReady_.notify_one();
        // The loop ends only once the queue is empty, so writes already queued are still
        // committed. The join has to come before the connections are destroyed, as the thread uses
        // writer_.
        thread_.join();
    }

    std::string Kind() const override { return "sqlite"; }

    void AddPlayer(const std::string& userid, const std::string& secretHash) override {
        // Step returns false for an INSERT, so the comma makes the result true. A userid that
        // exists already breaks the primary key and reaches the caller as a StoreError.
        Write([&](Connection& c) { return c.addPlayer->Reset().Bind(userid).Bind(secretHash).Step(), true; });
    }
    void AddDailyEntry(const DailyEntry& e) override {
        Write([&](Connection& c) {
            BindDaily(c.addDaily->Reset(), e).Bind(int64_t{e.checked}).Step();
            return true;
        });
    }
    void PutWeeklyEntry(const WeeklyEntry& e) override {
        Write([&](Connection& c) {
            BindWeekly(c.putWeekly->Reset(), e).Bind(int64_t{e.checked}).Step();
            return true;
        });
    }
    bool AddPlayersDailyEntry(const DailyEntry& e, const std::string& secretHash) override {
        return Write([&](Connection& c) {
            // The hash must be bound before the mark: BindDaily ends at ?5, the hash is ?6 and the
            // mark ?7.
            BindDaily(c.addPlayersDaily->Reset(), e).Bind(secretHash).Bind(int64_t{e.checked}).Step();
            // No row changed means that the player and hash did not match, which is reported as
            // false and not as an error.
            return c.Changes() == 1;
        });
    }
    bool PutPlayersWeeklyEntry(const WeeklyEntry& e, const std::string& secretHash) override {
        return Write([&](Connection& c) {
            BindWeekly(c.putPlayersWeekly->Reset(), e).Bind(secretHash).Bind(int64_t{e.checked}).Step();
            // An insert and a replacement each count as one changed row, so both give true.
            return c.Changes() == 1;
        });
    }
    bool AddPlayersDayTicket(const DayTicket& t, const std::string& secretHash) override {
        return Write([&](Connection& c) {
            c.addTicket->Reset()
                .Bind(t.ticket)
                .Bind(t.userid)
                .Bind(t.date)
                .Bind(int64_t{t.weekdayIndex})
                .Bind(t.seed)
                .Bind(secretHash)
                .Bind(t.dayNumber)
                .Step();
            return c.Changes() == 1;
        });
    }
    bool AddTicketedDailyEntry(const DailyEntry& e, const std::string& ticket, const std::string& secretHash) override {
        // One write: the ticket is taken and the entry stored, or neither.
        return Write([&](Connection& c) {
            // If storing the entry then throws, Commit rolls back to the savepoint set before this
            // function ran, and the ticket is unused again.
            c.takeTicket->Reset().Bind(ticket).Bind(e.userid).Bind(secretHash).Step();
            if (c.Changes() != 1)
                return false;
            // Binds 1 whatever e.checked says: an entry stored through a ticket is always marked
            // checked.
            BindDaily(c.addDaily->Reset(), e).Bind(int64_t{1}).Step();
            return true;
        });
    }
    std::optional<DayTicket> FindDayTicket(const std::string& ticket) override {
        std::lock_guard lock(readMutex_);
        auto& s = reader_.findTicket->Reset().Bind(ticket);
        if (!s.Step())
            return std::nullopt;
        DayTicket found{s.Text(0), s.Text(1), s.Text(2), static_cast<int>(s.Int(3)), s.Int(4), s.Int(5) != 0, s.Int(6)};
        // A statement left on a row keeps its read transaction open, which would hold this
        // connection to an old view of the file and hold back WAL checkpoints. The values are
        // copied out before the reset ends the row.
        s.Reset();
        return found;
    }
    // Removes at most limit tickets whose day lies before firstDayKept: with firstDayKept 100, day
    // 99 may go and day 100 stays. With 250 such tickets and a limit of 100, one call returns 100.
    int64_t SweepDayTickets(int64_t firstDayKept, int64_t limit) override {
        int64_t swept = 0;
        // The writer thread sets swept while this thread waits in Write, so it is read only after
        // the commit. If the commit fails, Write throws and no count is returned.
        Write([&](Connection& c) {
            c.sweepTickets->Reset().Bind(firstDayKept).Bind(limit).Step();
            swept = c.Changes();
            return true;
        });
        return swept;
    }
    void CheckWritable() override {
        // Takes the same path as any upload, through queue, transaction and commit, so a failure
        // to write shows here. It updates the one row with id 1, so the table does not grow.
        Write([&](Connection& c) {
            const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            c.health->Reset().Bind(int64_t{now}).Step();
            return true;
        });
    }

    // Gives nullopt for an unknown player. Reads see committed data, and AddPlayer returns only
    // after its commit, so a player just added is found.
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
        // Takes no bound on the mark, unlike the top and per-player queries, so unchecked entries
        // are returned too.
        return ReadAll<DailyEntry>(*reader_.daily, date, [&](Statement& s) { s.Bind(date); });
    }
    std::vector<WeeklyEntry> WeeklyEntries(const std::string& date) override {
        return ReadAll<WeeklyEntry>(*reader_.weekly, date, [&](Statement& s) { s.Bind(date); });
    }
    std::vector<DailyEntry> TopDailyEntries(const std::string& date, int weekday, int64_t limit) override {
        return ReadAll<DailyEntry>(*reader_.topDaily, date, [&](Statement& s) {
            s.Bind(date).Bind(int64_t{weekday}).Bind(LeastChecked()).Bind(limit);
        });
    }
    std::vector<WeeklyEntry> TopWeeklyEntries(const std::string& date, int64_t limit) override {
        return ReadAll<WeeklyEntry>(*reader_.topWeekly, date,
                                    [&](Statement& s) { s.Bind(date).Bind(LeastChecked()).Bind(limit); });
    }
    std::vector<DailyEntry> PlayersDailyEntries(const std::string& date, const std::string& userid) override {
        return ReadAll<DailyEntry>(*reader_.playersDaily, date,
                                   [&](Statement& s) { s.Bind(date).Bind(userid).Bind(LeastChecked()); });
    }
    std::vector<WeeklyEntry> PlayersWeeklyEntries(const std::string& date, const std::string& userid) override {
        return ReadAll<WeeklyEntry>(*reader_.playersWeekly, date,
                                    [&](Statement& s) { s.Bind(date).Bind(userid).Bind(LeastChecked()); });
    }
    int64_t DailyScoresAbove(const std::string& date, int weekday, int64_t score) override {
        return ReadCount(*reader_.dailyAbove, [&](Statement& s) {
            s.Bind(date).Bind(int64_t{weekday}).Bind(LeastChecked()).Bind(score);
        });
    }
    int64_t WeeklyScoresAbove(const std::string& date, int64_t score) override {
        return ReadCount(*reader_.weeklyAbove,
                         [&](Statement& s) { s.Bind(date).Bind(LeastChecked()).Bind(score); });
    }
    StoreCounts Counts() override {
        std::lock_guard lock(readMutex_);
        // The three counts come from one statement and so from one view of the file, even while
        // the writer is committing.
        auto& s = reader_.counts->Reset();
        StoreCounts counts;
        if (s.Step()) {
            counts = {s.Int(0), s.Int(1), s.Int(2)};
        }
        s.Reset();
        return counts;
    }
    void Ping() override {
        // Waits for a read in progress, but not for the write queue.
        std::lock_guard lock(readMutex_);
        reader_.Execute("SELECT 1");
    }

private:
    template <class Entry>
    std::vector<Entry> ReadAll(Statement& statement, const std::string& date,
                               const std::function<void(Statement&)>& bind) {
        // The reader's statements hold their bindings and current row between calls, so the lock
        // must cover everything from Reset to the last column read.
        std::lock_guard lock(readMutex_);
        std::vector<Entry> entries;
        bind(statement.Reset());
        // The loop runs until SQLite reports the end, which itself closes the read, so no Reset is
        // needed afterwards as it is where just one row is taken.
        while (statement.Step()) {
            if constexpr (std::is_same_v<Entry, DailyEntry>) {
                entries.push_back(ReadDaily(statement, date));
            } else {
                entries.push_back(ReadWeekly(statement, date));
            }
        }
        return entries;
    }
    int64_t ReadCount(Statement& statement, const std::function<void(Statement&)>& bind) {
        std::lock_guard lock(readMutex_);
        bind(statement.Reset());
        const int64_t count = statement.Step() ? statement.Int(0) : 0;
        statement.Reset();
        return count;
    }

    // Lives on the stack of the thread waiting in Write, while the queue holds a pointer to it. It
    // stays valid until its promise is fulfilled, and must not be touched after that.
    struct PendingWrite {
        // Runs on the writer thread. It may capture the caller's arguments by reference, because
        // the caller is blocked meanwhile.
        std::function<bool(Connection&)> run;
        std::promise<bool> committed;
        // Holds the function's answer until the commit, so that no caller hears of success
        // earlier.
        bool result = false;
    };

    bool Write(std::function<bool(Connection&)> run) {
        PendingWrite pending{std::move(run), {}};
        std::future<bool> committed = pending.committed.get_future();
        {
            std::lock_guard lock(queueMutex_);
            queue_.push_back(&pending);
        }
        queueReady_.notify_one();
        // Blocks until Commit settles the promise, and rethrows here the StoreError that it may
        // carry. Calling Write from inside a run function would wait forever, since the writer
        // thread would be waiting for itself.
        return committed.get();
    }

    void WriteLoop() {
        while (true) {
            std::vector<PendingWrite*> batch;
            {
                std::unique_lock lock(queueMutex_);
                // The condition is tested before sleeping, so a write queued while the last batch
                // was being committed is picked up without a new notification.
                queueReady_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                // An empty queue after the wait means that stopping_ is set; while writes remain,
                // they are taken first.
                if (queue_.empty()) {
                    return;
                }
                // The swap empties the queue in one step, and the lock is released before Commit,
                // so callers can queue during the disk sync. If A is being committed while B, C
                // and D arrive, the next round takes all three: two transactions for four writes.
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
            // Takes the write lock at the start, so that any wait for another process happens here
            // and not halfway through the batch.
            writer_.Execute("BEGIN IMMEDIATE");
            for (std::size_t i = 0; i < batch.size(); ++i) {
                try {
                    // The savepoint lets one write be undone without losing those before it in the
                    // same transaction.
                    writer_.Execute("SAVEPOINT one_write");
                    batch[i]->result = batch[i]->run(writer_);
                    writer_.Execute("RELEASE one_write");
                } catch (const StoreError&) {
                    errors[i] = std::current_exception();
                    // Rolling back to a savepoint undoes the changes but leaves the savepoint in
                    // place, so the RELEASE has to follow. If either one throws, the outer handler
                    // takes over and the whole batch fails.
                    writer_.Execute("ROLLBACK TO one_write");
                    writer_.Execute("RELEASE one_write");
                }
            }
            // The disk sync that the whole batch shares happens here.
            writer_.Execute("COMMIT");
        } catch (const StoreError&) {
            commitError = std::current_exception();
            try {
                // A failed COMMIT can leave the transaction open, and the next batch could not
                // BEGIN inside it.
                writer_.Execute("ROLLBACK");
            } catch (const StoreError&) {
                // Nothing was open: the failure came before or with the transaction's end.
            }
        }
        // Promises are settled only now, when the outcome is known. In a batch of three whose
        // second write breaks a key, the first and third get their results and the second its
        // error; had the COMMIT failed, all three would get that error.
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (commitError || errors[i]) {
                batch[i]->committed.set_exception(commitError ? commitError : errors[i]);
            } else {
                batch[i]->committed.set_value(batch[i]->result);
            }
        }
    }

    // Once the thread has started, only the thread uses this connection, so it has no mutex.
    Connection writer_;
    Connection reader_;
    std::mutex readMutex_;
    // Guards queue_ and stopping_.
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::vector<PendingWrite*> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) {
    // If the write check below throws, this pointer destroys the store, which stops the writer
    // thread and closes both connections.
    auto store = std::make_unique<SqliteStore>(path);
    // A file that reads but cannot be written (read-only, on a full or read-only disk) would
    // refuse every upload; it is refused at once instead.
    store->CheckWritable();
    return store;
}

// Splits the address into a kind and a target. The prefixes are matched exactly, in lower case and
// from the first character.
StoreAddress ReadStoreAddress(const std::string& address) {
    if (address.rfind("sqlite:", 0) == 0) {
        // 7 is the length of "sqlite:", so "sqlite:data/scores.db" gives "data/scores.db".
        const std::string path = address.substr(7);
        if (path.empty()) {
            throw StoreError("the database address \"sqlite:\" names no file");
        }
        return {true, path};
    }
    if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
        // The address is passed on whole, with its scheme, unlike the SQLite path.
        return {false, address};
    }
    throw StoreError("the database address must begin with \"sqlite:\" or \"postgresql://\"");
}

// The pool size has no effect on a SQLite store, which has its two fixed connections. An address
// of neither kind throws before anything is opened.
std::unique_ptr<Store> OpenStore(const std::string& address, int postgresPoolSize) {
    const StoreAddress where = ReadStoreAddress(address);
    return where.sqlite ? OpenSqliteStore(where.target) : OpenPostgresStore(where.target, postgresPoolSize);
}

} // namespace tessmoor::server
