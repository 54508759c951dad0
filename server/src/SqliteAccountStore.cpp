// The accounts in the SQLite file of the weekly boards: one connection that writes, each write
// one transaction committed to disk (WAL, synchronous=FULL) before the call returns, and a few
// connections that read beside it.
#include "AccountStore.h"
#include "BoardRankCounts.h"
#include "SqliteStatement.h"
#include "protocol/AccountLimits.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <sqlite3.h>

namespace tessmoor::server {

namespace {

// Keeps accounts, sign-in sessions, board scores and saved games in one SQLite file. Each public
// call hands a lambda to Write or Read, which wraps it in a transaction, passes it a connection
// and resets the statements before the commit. Writes queue on a single connection behind a mutex,
// while reads borrow a connection from a small pool and run beside them. Scores are kept in three
// tables that must change together: the score rows, the counts per score range and the totals per
// board.
constexpr const char* schema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "name_key TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, weekly_player_id TEXT, created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, account_id INTEGER NOT NULL, "
    "expires INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions (expires)",
    "CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions (account_id, expires)",
    // One best score per account and board; `seq` orders equal scores by who reached them first.
    "CREATE TABLE IF NOT EXISTS board_scores (board TEXT NOT NULL, account_id INTEGER NOT NULL, "
    "score INTEGER NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY (board, account_id))",
    "CREATE INDEX IF NOT EXISTS board_scores_by_rank ON board_scores (board, score DESC, seq)",
    // How many hold each score and each range of scores (see BoardRankCounts.h).
    "CREATE TABLE IF NOT EXISTS board_rank_counts (board TEXT NOT NULL, level INTEGER NOT NULL, "
    "bucket INTEGER NOT NULL, holders INTEGER NOT NULL, PRIMARY KEY (board, level, bucket)) WITHOUT ROWID",
    // Per board: how many hold a score, and the last `seq` given out.
    "CREATE TABLE IF NOT EXISTS board_totals (board TEXT PRIMARY KEY, holders INTEGER NOT NULL, "
    "last_seq INTEGER NOT NULL)",
    // Slot 0 holds a saved game's current version, slot 1 the one before it.
    "CREATE TABLE IF NOT EXISTS saved_games (account_id INTEGER NOT NULL, name TEXT NOT NULL, "
    "slot INTEGER NOT NULL, version INTEGER NOT NULL, description TEXT NOT NULL, progress INTEGER NOT NULL, "
    "played_ms INTEGER NOT NULL, modified INTEGER NOT NULL, size INTEGER NOT NULL, data BLOB NOT NULL, "
    "cover BLOB, PRIMARY KEY (account_id, name, slot))",
};

// The columns each reader below takes, in its order.
#define ACCOUNT_COLUMNS "a.id, a.name, a.password_hash, a.weekly_player_id"
// ReadLine takes these by position, so a column added or moved here has to be matched there. The
// aliases a and b are those LINE_SOURCE sets up.
#define LINE_COLUMNS "b.account_id, a.name, b.score, b.seq"
// The inner join supplies the player's name; a score row without a matching account would not be
// listed.
#define LINE_SOURCE " FROM board_scores b JOIN accounts a ON a.id = b.account_id "
// The last column only tells whether a cover exists, so listing games never loads the pictures.
// These are columns 0 to 7; a query that appends its own column finds it at 8.
#define META_COLUMNS "name, version, description, progress, played_ms, modified, size, cover IS NOT NULL"

// The weekly player id is NULL from the account's creation until LinkWeeklyPlayer sets it, and
// that becomes an empty optional rather than an empty string.
AccountData ReadAccount(const SqliteStatement& s) {
    AccountData account{s.Int(0), s.Text(1), s.Text(2), std::nullopt};
    if (!s.IsNull(3)) {
        account.weeklyPlayerId = s.Text(3);
    }
    return account;
}

BoardStandingData ReadLine(const SqliteStatement& s) { return {s.Int(0), s.Text(1), s.Int(2), s.Int(3)}; }

SavedGameMetaData ReadMeta(const SqliteStatement& s) {
    return {s.Text(0), s.Int(1), s.Text(2), s.Int(3), s.Int(4), s.Int(5), s.Int(6), s.Int(7) != 0};
}

// One open connection and its statements, prepared on first use and kept.
class Database {
public:
    explicit Database(const std::string& path) : path_(path), db_(OpenSqliteFile(path)) {
        // Another connection or process may hold the file's lock; a statement then keeps trying
        // for up to 5000 ms before it fails as busy.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Database() {
        // The statements have to go first: sqlite3_close refuses to close a connection that still
        // has prepared statements, and the map itself would be destroyed only after this body has
        // run.
        statements_.clear();
        sqlite3_close(db_);
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Execute(const char* sql) { ExecuteSqlite(db_, path_, sql); }
    // The statement of `sql`, reset and ready for its values. `sql` is one of this file's
    // constant texts, so its address names it.
    SqliteStatement& Get(const char* sql) {
        auto& statement = statements_[sql];
        if (!statement) {
            statement = std::make_unique<SqliteStatement>(db_, path_, sql);
        }
        return statement->Reset();
    }
    // Ends every statement, so that none holds on to the state of the file it read.
    void ResetAll() {
        for (auto& [sql, statement] : statements_) {
            statement->Reset();
        }
    }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<const char*, std::unique_ptr<SqliteStatement>> statements_;
};

// The unique name_key decides who gets a name, within the insert itself, so no separate lookup is
// needed. A key already taken returns no row instead of an error.
const char* const createAccount = "INSERT INTO accounts (name, name_key, password_hash, created) VALUES (?, ?, ?, ?) "
                                  "ON CONFLICT (name_key) DO NOTHING RETURNING id";
const char* const accountByName = "SELECT " ACCOUNT_COLUMNS " FROM accounts a WHERE a.name_key = ?";
// The bound matches the one in sessionAccount, which asks for expires > now: a session ending at
// 1000 is still good at 999, and at 1000 is both refused and due for deletion.
const char* const dropExpired = "DELETE FROM sessions WHERE expires <= ?";
const char* const addSession = "INSERT INTO sessions (token_hash, account_id, expires) VALUES (?, ?, ?)";
// Every session lives equally long, so the newest are those that end last.
const char* const dropOldSessions = "DELETE FROM sessions WHERE account_id = ?1 AND token_hash NOT IN "
                                    "(SELECT token_hash FROM sessions WHERE account_id = ?1 "
                                    "ORDER BY token_hash = ?2 DESC, expires DESC LIMIT ?3)";
// An expired session that has not been deleted yet is filtered out here, so sign-in checks do not
// depend on when the cleanup last ran.
const char* const sessionAccount = "SELECT " ACCOUNT_COLUMNS " FROM sessions s JOIN accounts a ON a.id = s.account_id "
                                   "WHERE s.token_hash = ? AND s.expires > ?";
const char* const endSession = "DELETE FROM sessions WHERE token_hash = ?";
const char* const linkWeekly = "UPDATE accounts SET weekly_player_id = ? WHERE id = ?";

const char* const standing = "SELECT " LINE_COLUMNS LINE_SOURCE "WHERE b.board = ? AND b.account_id = ?";
// Raises the board's counter and returns the new value in one statement. The first value bound is
// 1 for a player new to the board and 0 for one who already holds a score, so holders counts
// players and not submissions.
const char* const nextSeq = "UPDATE board_totals SET last_seq = last_seq + 1, holders = holders + ? "
                            "WHERE board = ? RETURNING last_seq";
// The primary key (board, account_id) turns a second score of the same account into an update. The
// new seq replaces the old one too, so an improved score ranks behind those who reached the same
// score earlier.
const char* const putScore = "INSERT INTO board_scores (board, account_id, score, seq) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT (board, account_id) DO UPDATE SET score = excluded.score, seq = excluded.seq";
const char* const total = "SELECT holders FROM board_totals WHERE board = ?";
// Adds up the holders of one level's buckets from low to high, both included. A sum over no rows
// is NULL in SQL and would make the whole addition NULL, hence the coalesce to 0. The board is the
// numbered parameter ?1 in each use, so it is bound once.
#define RANGE_SUM(level, low, high)                                                                                    \
    "(SELECT coalesce(sum(holders), 0) FROM board_rank_counts WHERE board = ?1 AND level = " level                     \
    " AND bucket BETWEEN " low " AND " high ")"
// Eleven parameters: the board, then a low and a high bound for each of the levels 0 to 4 in that
// order. Changing the number of levels means changing this text along with the ranges that
// ScoresAbove binds.
const char* const above = "SELECT " RANGE_SUM("0", "?2", "?3") " + " RANGE_SUM("1", "?4", "?5") " + " RANGE_SUM(
    "2", "?6", "?7") " + " RANGE_SUM("3", "?8", "?9") " + " RANGE_SUM("4", "?10", "?11");
// The bound number is a change to add, not a new count: an existing bucket holding 12 that gets -1
// ends at 11. Only a bucket without a row takes the number as its count.
const char* const bumpCount = "INSERT INTO board_rank_counts (board, level, bucket, holders) VALUES (?, ?, ?, ?) "
                              "ON CONFLICT (board, level, bucket) DO UPDATE SET holders = holders + excluded.holders";
const char* const tiedBefore = "SELECT count(*) FROM board_scores WHERE board = ? AND score = ? AND seq < ?";
const char* const lines = "SELECT " LINE_COLUMNS LINE_SOURCE "WHERE b.board = ? "
                          "ORDER BY b.score DESC, b.seq LIMIT ? OFFSET ?";
const char* const tiedLinesBefore =
    "SELECT " LINE_COLUMNS LINE_SOURCE "WHERE b.board = ? AND b.score = ? AND b.seq < ? ORDER BY b.seq DESC LIMIT ?";
// Exactly the reverse of the rank order, so that LIMIT keeps the lines nearest to the given score.
// With the order of the board itself it would keep the top of the board instead.
const char* const higherLines =
    "SELECT " LINE_COLUMNS LINE_SOURCE "WHERE b.board = ? AND b.score > ? ORDER BY b.score, b.seq DESC LIMIT ?";
const char* const tiedLinesAfter =
    "SELECT " LINE_COLUMNS LINE_SOURCE "WHERE b.board = ? AND b.score = ? AND b.seq > ? ORDER BY b.seq LIMIT ?";
const char* const lowerLines =
    "SELECT " LINE_COLUMNS LINE_SOURCE "WHERE b.board = ? AND b.score < ? ORDER BY b.score DESC, b.seq LIMIT ?";

const char* const savedGames =
    "SELECT " META_COLUMNS " FROM saved_games WHERE account_id = ? AND slot = 0 ORDER BY name";
const char* const readSaved =
    "SELECT " META_COLUMNS ", data FROM saved_games WHERE account_id = ? AND name = ? AND slot = ?";
// A missing game and a game without a cover both give no row, so the caller sees one answer for
// the two.
const char* const readCover =
    "SELECT cover FROM saved_games WHERE account_id = ? AND name = ? AND slot = 0 AND cover IS NOT NULL";
const char* const currentMeta =
    "SELECT " META_COLUMNS " FROM saved_games WHERE account_id = ? AND name = ? AND slot = 0";
// Copies slot 0 over slot 1, cover and data included; REPLACE drops whatever version slot 1 held
// before.
const char* const keepPrevious =
    "INSERT OR REPLACE INTO saved_games (account_id, name, slot, version, description, progress, played_ms, "
    "modified, size, data, cover) SELECT account_id, name, 1, version, description, progress, played_ms, modified, "
    "size, data, cover FROM saved_games WHERE account_id = ? AND name = ? AND slot = 0";
const char* const putCurrent =
    "INSERT OR REPLACE INTO saved_games (account_id, name, slot, version, description, progress, played_ms, "
    "modified, size, data, cover) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)";

// The lambdas given to Read and Write must work only through the Database they receive. Calling a
// public method from inside one would use another connection, which does not see the uncommitted
// changes, or lock the write mutex a second time.
class SqliteAccountStore final : public AccountStore {
public:
    explicit SqliteAccountStore(const std::string& path) : path_(path), writer_(path) {
        writer_.Execute("PRAGMA journal_mode=WAL");
        writer_.Execute("PRAGMA synchronous=FULL");
        // Setup is one transaction that takes the write lock at once: a second process opening the
        // same file waits its turn, and a failure halfway leaves no partly made schema.
        writer_.Execute("BEGIN IMMEDIATE");
        try {
            // IF NOT EXISTS leaves tables already in the file as they are, so a column added to
            // the texts above does not reach an existing database by itself.
            for (const char* sql : schema) {
                writer_.Execute(sql);
            }
            for (std::string_view board : protocol::leaderBoardNames) {
                // OR IGNORE keeps the holders and last_seq of a board that is already there, while
                // a name new to the list gets its row at the next start. The name is pasted into
                // the SQL, so board names must not contain a single quote.
                const std::string sql = "INSERT OR IGNORE INTO board_totals (board, holders, last_seq) VALUES ('" +
                                        std::string(board) + "', 0, 0)";
                writer_.Execute(sql.c_str());
            }
            // Runs at every start, after the tables exist and inside the same transaction, so
            // other connections see its result only once COMMIT is done.
            writer_.Execute(rebuildRankCounts);
            writer_.Execute("COMMIT");
        } catch (const StoreError&) {
            writer_.Execute("ROLLBACK");
            throw;
        }
    }

    // Empty when the name key is taken, otherwise the new account's id. The id is read before the
    // Reset, which ends the row it stands in.
    std::optional<int64_t> CreateAccount(const std::string& name, const std::string& nameKey,
                                         const std::string& passwordHash, int64_t now) override {
        return Write<std::optional<int64_t>>([&](Database& db) -> std::optional<int64_t> {
            auto& s = db.Get(createAccount).Bind(name).Bind(nameKey).Bind(passwordHash).Bind(now);
            if (!s.Step()) {
                return std::nullopt;
            }
            const int64_t id = s.Int(0);
            s.Reset();
            return id;
        });
    }
    std::optional<AccountData> AccountByNameKey(const std::string& nameKey) override {
        return Read<std::optional<AccountData>>([&](Database& db) -> std::optional<AccountData> {
            auto& s = db.Get(accountByName).Bind(nameKey);
            if (!s.Step()) {
                return std::nullopt;
            }
            return ReadAccount(s);
        });
    }
    // Three steps in one transaction: clear the ended sessions of all accounts, add the new one,
    // then trim this account to `keep` sessions. The trim sorts the new token first, so with
    // `keep` of at least 1 it survives even if others end at the same second. With `keep` 3 and
    // three live sessions, the fourth sign-in removes the one that ends first.
    void AddSession(const std::string& tokenHash, int64_t accountId, int64_t expires, int64_t now,
                    int64_t keep) override {
        Write<bool>([&](Database& db) {
            db.Get(dropExpired).Bind(now).Step();
            db.Get(addSession).Bind(tokenHash).Bind(accountId).Bind(expires).Step();
            db.Get(dropOldSessions).Bind(accountId).Bind(tokenHash).Bind(keep).Step();
            return true;
        });
    }
    std::optional<AccountData> SessionAccount(const std::string& tokenHash, int64_t now) override {
        return Read<std::optional<AccountData>>([&](Database& db) -> std::optional<AccountData> {
            auto& s = db.Get(sessionAccount).Bind(tokenHash).Bind(now);
            if (!s.Step()) {
                return std::nullopt;
            }
            return ReadAccount(s);
        });
    }
    void EndSession(const std::string& tokenHash) override {
        // Write needs a result to return, hence the comma and true. A token that is not stored
        // deletes nothing and is no error.
        Write<bool>([&](Database& db) { return db.Get(endSession).Bind(tokenHash).Step(), true; });
    }
    void LinkWeeklyPlayer(int64_t accountId, const std::string& playerId) override {
        Write<bool>([&](Database& db) { return db.Get(linkWeekly).Bind(playerId).Bind(accountId).Step(), true; });
    }

    // Keeps the better score and returns the player's standing afterwards. Reading the old score
    // and writing the new one share a transaction, so two submissions for one account cannot both
    // build on the same old score.
    BoardStandingData SubmitScore(const std::string& board, int64_t accountId, int64_t score) override {
        return Write<BoardStandingData>([&](Database& db) {
            std::optional<BoardStandingData> held = StandingIn(db, board, accountId);
            // An equal score changes nothing, so the player keeps the earlier seq and the place
            // among ties. Holding 500 with seq 7, another 500 returns seq 7 again; a 600 goes on
            // and takes a new seq.
            if (held && held->score >= score) {
                return *held;
            }
            auto& seq = db.Get(nextSeq).Bind(int64_t{held ? 0 : 1}).Bind(board);
            if (!seq.Step()) {
                // Boards get their totals row only from the list walked in the constructor, so any
                // other name ends here. The exception makes Write roll back.
                throw StoreError(SqliteProblem(path_, "the board \"" + board + "\" is not in board_totals"));
            }
            const int64_t next = seq.Int(0);
            seq.Reset();
            db.Get(putScore).Bind(board).Bind(accountId).Bind(score).Bind(next).Step();
            // `held` is the copy read before putScore replaced the row, so the changes are worked
            // out from the old score and the new one. Without an earlier score a null pointer is
            // passed. The counts must change in this transaction, or ScoresAbove would disagree
            // with the score rows.
            for (const auto& [at, change] : RankCountChanges(held ? &held->score : nullptr, score)) {
                db.Get(bumpCount).Bind(board).Bind(int64_t{at.first}).Bind(at.second).Bind(change).Step();
            }
            // Read again on the same connection, which sees its own uncommitted row, to get the
            // line with its new seq and the player's name.
            return *StandingIn(db, board, accountId);
        });
    }
    int64_t BoardTotal(const std::string& board) override {
        // A board without a totals row counts as 0 holders, since Count turns a missing row into
        // 0.
        return Read<int64_t>([&](Database& db) { return Count(db.Get(total).Bind(board)); });
    }
    std::optional<BoardStandingData> Standing(const std::string& board, int64_t accountId) override {
        return Read<std::optional<BoardStandingData>>([&](Database& db) { return StandingIn(db, board, accountId); });
    }
    // Adds up range counts instead of counting score rows, so the work does not grow with the
    // number of players above.
    int64_t ScoresAbove(const std::string& board, int64_t score) override {
        return Read<int64_t>([&](Database& db) {
            SqliteStatement& s = db.Get(above).Bind(board);
            // Bind fills the next free place, so the ranges must come in level order, five of
            // them, to match ?2 to ?11.
            for (const auto& [low, high] : RangesAbove(score)) {
                s.Bind(low).Bind(high);
            }
            return Count(s);
        });
    }
    // Counts only equal scores with a smaller seq, not the line itself. Together with ScoresAbove
    // it gives the place: 1 score above and 2 tied before make the line fourth.
    int64_t TiedBefore(const std::string& board, const BoardStandingData& line) override {
        return Read<int64_t>(
            [&](Database& db) { return Count(db.Get(tiedBefore).Bind(board).Bind(line.score).Bind(line.seq)); });
    }
    std::vector<BoardStandingData> Lines(const std::string& board, int64_t offset, int64_t limit) override {
        return Read<std::vector<BoardStandingData>>(
            [&](Database& db) { return AllLines(db.Get(lines).Bind(board).Bind(limit).Bind(offset)); });
    }
    // Up to `count` lines directly above the given one, in rank order and without the line itself.
    // Take A 900, then B, C and D with 800 and seq 3, 5 and 9. Three lines before D: the ties give
    // C, B, the higher scores add A, and the reversal makes it A, B, C.
    std::vector<BoardStandingData> LinesBefore(const std::string& board, const BoardStandingData& line,
                                               int64_t count) override {
        return Read<std::vector<BoardStandingData>>([&](Database& db) {
            // Nearest first: the equal scores reached earlier, then the higher scores.
            std::vector<BoardStandingData> found =
                AllLines(db.Get(tiedLinesBefore).Bind(board).Bind(line.score).Bind(line.seq).Bind(count));
            // The second query runs only when the ties did not fill the request, and asks just for
            // the rest.
            if (static_cast<int64_t>(found.size()) < count) {
                for (auto& more : AllLines(db.Get(higherLines)
                                               .Bind(board)
                                               .Bind(line.score)
                                               .Bind(count - static_cast<int64_t>(found.size())))) {
                    found.push_back(std::move(more));
                }
            }
            std::reverse(found.begin(), found.end());
            return found;
        });
    }
    // The mirror of LinesBefore: later ties first, then lower scores. Both queries already run in
    // rank order, so nothing is reversed.
    std::vector<BoardStandingData> LinesAfter(const std::string& board, const BoardStandingData& line,
                                              int64_t count) override {
        return Read<std::vector<BoardStandingData>>([&](Database& db) {
            std::vector<BoardStandingData> found =
                AllLines(db.Get(tiedLinesAfter).Bind(board).Bind(line.score).Bind(line.seq).Bind(count));
            if (static_cast<int64_t>(found.size()) < count) {
                for (auto& more : AllLines(db.Get(lowerLines)
                                               .Bind(board)
                                               .Bind(line.score)
                                               .Bind(count - static_cast<int64_t>(found.size())))) {
                    found.push_back(std::move(more));
                }
            }
            return found;
        });
    }

    std::vector<SavedGameMetaData> SavedGames(int64_t accountId) override {
        return Read<std::vector<SavedGameMetaData>>([&](Database& db) {
            std::vector<SavedGameMetaData> found;
            auto& s = db.Get(savedGames).Bind(accountId);
            while (s.Step()) {
                found.push_back(ReadMeta(s));
            }
            return found;
        });
    }
    // `previous` selects slot 1, which exists only once a game has been written a second time.
    // `data` is filled only when the game is found and is otherwise left as it was.
    std::optional<SavedGameMetaData> ReadSavedGame(int64_t accountId, const std::string& name, bool previous,
                                                   std::string& data) override {
        return Read<std::optional<SavedGameMetaData>>([&](Database& db) -> std::optional<SavedGameMetaData> {
            auto& s = db.Get(readSaved).Bind(accountId).Bind(name).Bind(int64_t{previous ? 1 : 0});
            if (!s.Step()) {
                return std::nullopt;
            }
            SavedGameMetaData meta = ReadMeta(s);
            // Column 8 is the data, which readSaved appends after the eight META_COLUMNS.
            data = s.Blob(8);
            s.Reset();
            return meta;
        });
    }
    std::optional<std::string> SavedGameCover(int64_t accountId, const std::string& name) override {
        return Read<std::optional<std::string>>([&](Database& db) -> std::optional<std::string> {
            auto& s = db.Get(readCover).Bind(accountId).Bind(name);
            if (!s.Step()) {
                return std::nullopt;
            }
            std::string cover = s.Blob(0);
            s.Reset();
            return cover;
        });
    }
    // Stores a new version only if the caller started from the one now stored, so two devices
    // cannot silently overwrite each other. With version 3 in slot 0 and 2 in slot 1, a write
    // based on 3 puts 3 in slot 1 and 4 in slot 0, and version 2 is gone.
    SavedGameWriteOutcome WriteSavedGame(int64_t accountId, const SavedGameWriteData& w) override {
        return Write<SavedGameWriteOutcome>([&](Database& db) {
            SavedGameWriteOutcome outcome;
            auto& s = db.Get(currentMeta).Bind(accountId).Bind(w.name);
            if (s.Step()) {
                outcome.current = ReadMeta(s);
            }
            s.Reset();
            // A game not stored yet counts as version 0, so a first write must name base version 0
            // and becomes version 1.
            const int64_t stored = outcome.current ? outcome.current->version : 0;
            if (stored != w.baseVersion) {
                // On a mismatch nothing is written; the outcome carries the details of the stored
                // version, if there is one, for the caller to settle the conflict.
                return outcome;
            }
            if (outcome.current) {
                // Has to run before putCurrent, which replaces slot 0; afterwards the old version
                // could no longer be copied.
                db.Get(keepPrevious).Bind(accountId).Bind(w.name).Step();
            }
            auto& put = db.Get(putCurrent)
                            .Bind(accountId)
                            .Bind(w.name)
                            .Bind(stored + 1)
                            .Bind(w.description)
                            .Bind(w.progress)
                            .Bind(w.playedTimeMs)
                            .Bind(w.modified)
                            .Bind(static_cast<int64_t>(w.data.size()))
                            .BindBlob(w.data);
            // No cover is stored as NULL and not as an empty blob, because both the cover flag in
            // META_COLUMNS and readCover test for NULL.
            if (w.cover.empty()) {
                put.BindNull();
            } else {
                put.BindBlob(w.cover);
            }
            put.Step();
            return SavedGameWriteOutcome::Written(w, stored + 1);
        });
    }

private:
    static int64_t Count(SqliteStatement& s) {
        const int64_t count = s.Step() ? s.Int(0) : 0;
        s.Reset();
        return count;
    }
    // Runs the statement to its end without resetting it; the ResetAll in Read does that before
    // the commit.
    static std::vector<BoardStandingData> AllLines(SqliteStatement& s) {
        std::vector<BoardStandingData> found;
        while (s.Step()) {
            found.push_back(ReadLine(s));
        }
        return found;
    }
    // Takes the connection as a parameter so that SubmitScore can use it within its own
    // transaction and Standing within a read.
    static std::optional<BoardStandingData> StandingIn(Database& db, const std::string& board, int64_t accountId) {
        auto& s = db.Get(standing).Bind(board).Bind(accountId);
        if (!s.Step()) {
            return std::nullopt;
        }
        BoardStandingData line = ReadLine(s);
        s.Reset();
        return line;
    }

    // One transaction on the writing connection; a failure rolls it back whole.
    template <class Result> Result Write(const std::function<Result(Database&)>& run) {
        std::lock_guard lock(writeMutex_);
        // IMMEDIATE takes the write lock before the first read. A plain BEGIN would take it only
        // at the first write, and SQLite refuses that step if another connection has committed
        // since the read.
        writer_.Execute("BEGIN IMMEDIATE");
        try {
            Result result = run(writer_);
            // A RETURNING statement that is still open counts as a write in progress, and SQLite
            // refuses to commit while there is one.
            writer_.ResetAll();
            writer_.Execute("COMMIT");
            return result;
        } catch (const StoreError&) {
            writer_.ResetAll();
            try {
                writer_.Execute("ROLLBACK");
            } catch (const StoreError&) {
                // The failed statement already ended the transaction.
            }
            // Passes on the failure that stopped the work, not one from the ROLLBACK.
            throw;
        }
    }

    // On a reading connection of its own; several reads at once each take one. A read of more
    // than one statement is one transaction, so it sees one state of the file.
    template <class Result> Result Read(const std::function<Result(Database&)>& run) {
        std::unique_ptr<Database> db = TakeReader();
        try {
            // A plain BEGIN takes no write lock. In WAL mode the first SELECT fixes the state that
            // the later ones see, and the writer is not held up.
            db->Execute("BEGIN");
            Result result = run(*db);
            db->ResetAll();
            db->Execute("COMMIT");
            // Handed back only after the COMMIT, so an idle connection has no open transaction
            // that would pin an old state of the file.
            GiveReader(std::move(db));
            return result;
        } catch (const StoreError&) {
            // A connection in doubt is not reused.
            GiveReader(nullptr);
            throw;
        }
    }
    // Prefers an idle connection and opens a new one only when none is idle and fewer than
    // maxReaders exist; otherwise it waits for GiveReader.
    std::unique_ptr<Database> TakeReader() {
        std::unique_lock lock(readersMutex_);
        readersReady_.wait(lock, [&] { return !idleReaders_.empty() || openReaders_ < maxReaders; });
        if (!idleReaders_.empty()) {
            auto db = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            return db;
        }
        // The place is claimed under the lock and the file opened outside it, so a slow open does
        // not hold up other readers, nor can they go past the limit meanwhile.
        ++openReaders_;
        lock.unlock();
        try {
            return std::make_unique<Database>(path_);
        } catch (...) {
            // Opening failed, so the claimed place is given back; otherwise each failure would
            // shrink the pool for good.
            GiveReader(nullptr);
            throw;
        }
    }
    // Null means the connection is gone and frees its place; anything else becomes idle. Either
    // way one more read can go on, so one waiter is woken, after the lock is released.
    void GiveReader(std::unique_ptr<Database> db) {
        {
            std::lock_guard lock(readersMutex_);
            if (db) {
                idleReaders_.push_back(std::move(db));
            } else {
                --openReaders_;
            }
        }
        readersReady_.notify_one();
    }

    // The ninth read at the same moment waits until one of the eight ends.
    static constexpr int maxReaders = 8;
    std::string path_;
    std::mutex writeMutex_;
    Database writer_;
    std::mutex readersMutex_;
    std::condition_variable readersReady_;
    std::vector<std::unique_ptr<Database>> idleReaders_;
    // Counts idle and borrowed connections together, so taking an idle one leaves it unchanged.
    // Guarded by readersMutex_, as is idleReaders_.
    int openReaders_ = 0;
};

} // namespace

std::unique_ptr<AccountStore> OpenSqliteAccountStore(const std::string& path) {
    return std::make_unique<SqliteAccountStore>(path);
}

// The form of the address decides between the two databases. The pool size matters only for
// PostgreSQL; the SQLite store has its own fixed maxReaders.
std::unique_ptr<AccountStore> OpenAccountStore(const std::string& address, int postgresPoolSize) {
    const StoreAddress where = ReadStoreAddress(address);
    return where.sqlite ? OpenSqliteAccountStore(where.target)
                        : OpenPostgresAccountStore(where.target, postgresPoolSize);
}

} // namespace tessmoor::server
