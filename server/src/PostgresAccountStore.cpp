// The accounts in the PostgreSQL database of the weekly boards, over a pool of connections with
// every statement prepared. A call of more than one statement is one transaction on one
// connection; a write that meets another at once is decided by the database's locks.
#include "AccountStore.h"
#include "BoardRankCounts.h"
#include "PostgresPool.h"
#include "protocol/AccountLimits.h"

#include <algorithm>

namespace tessmoor::server {

namespace {

// Every process that opens the store runs this, then fills the rank counts of an older database,
// then commits; the lock keeps two starting at once apart.
constexpr const char* schema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(7446534);"
    "CREATE TABLE IF NOT EXISTS accounts (id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL, "
    "name_key TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, weekly_player_id TEXT, created BIGINT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, account_id BIGINT NOT NULL, "
    "expires BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions (expires);"
    "CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions (account_id, expires);"
    // One best score per account and board; `seq` orders equal scores by who reached them first.
    "CREATE TABLE IF NOT EXISTS board_scores (board TEXT NOT NULL, account_id BIGINT NOT NULL, "
    "score BIGINT NOT NULL, seq BIGINT NOT NULL, PRIMARY KEY (board, account_id));"
    "CREATE INDEX IF NOT EXISTS board_scores_by_rank ON board_scores (board, score DESC, seq);"
    "CREATE SEQUENCE IF NOT EXISTS board_seq;"
    // How many hold each score and each range of scores (see BoardRankCounts.h).
    "CREATE TABLE IF NOT EXISTS board_rank_counts (board TEXT NOT NULL, level INTEGER NOT NULL, "
    "bucket BIGINT NOT NULL, holders BIGINT NOT NULL, PRIMARY KEY (board, level, bucket));"
    "CREATE TABLE IF NOT EXISTS board_totals (board TEXT PRIMARY KEY, holders BIGINT NOT NULL);"
    "INSERT INTO board_totals (board, holders) VALUES ('highscoreBestScore', 0), ('highscoreBestGameScore', 0), "
    "('highscoreBestCreatureScore', 0), ('highscoreTasksCompleted', 0) ON CONFLICT DO NOTHING;"
    // Slot 0 holds a saved game's current version, slot 1 the one before it.
    "CREATE TABLE IF NOT EXISTS saved_games (account_id BIGINT NOT NULL, name TEXT NOT NULL, "
    "slot INTEGER NOT NULL, version BIGINT NOT NULL, description TEXT NOT NULL, progress BIGINT NOT NULL, "
    "played_ms BIGINT NOT NULL, modified BIGINT NOT NULL, size BIGINT NOT NULL, data BYTEA NOT NULL, "
    "cover BYTEA, PRIMARY KEY (account_id, name, slot));";

// A board added to the names needs its zero row in board_totals too: countHolder only updates, so
// without that row its holders would go uncounted and BoardTotal would answer 0.
static_assert(protocol::leaderBoardNames.size() == 4, "the schema names every board");

// The column lists are read by position: ReadAccount, ReadLines and ReadMeta take the columns in
// exactly this order, so a change here has to be made there as well.
#define ACCOUNT_COLUMNS "a.id, a.name, a.password_hash, a.weekly_player_id"
#define LINE_COLUMNS "b.account_id, a.name, b.score, b.seq"
#define LINE_SOURCE " FROM board_scores b JOIN accounts a ON a.id = b.account_id "
#define META_COLUMNS "name, version, description, progress, played_ms, modified, size, cover IS NOT NULL"

// Numbers are passed as text and the casts make integers of them; the last field is how many
// parameters the text takes. A name_key already there inserts nothing and so returns no row, which
// CreateAccount turns into an empty result.
constexpr PostgresStatement createAccount{
    "acc_create",
    "INSERT INTO accounts (name, name_key, password_hash, created) VALUES ($1, $2, $3, $4::bigint) "
    "ON CONFLICT (name_key) DO NOTHING RETURNING id",
    4};
constexpr PostgresStatement accountByName{"acc_by_name",
                                          "SELECT " ACCOUNT_COLUMNS " FROM accounts a WHERE a.name_key = $1", 1};
// The exact opposite of the test in sessionAccount: a session with expires 1000 still counts at
// 999, and at 1000 it is both refused there and deleted here.
constexpr PostgresStatement dropExpired{"acc_drop_expired", "DELETE FROM sessions WHERE expires <= $1::bigint", 1};
constexpr PostgresStatement addSession{
    "acc_add_session", "INSERT INTO sessions (token_hash, account_id, expires) VALUES ($1, $2::bigint, $3::bigint)", 3};
// Every session lives equally long, so the newest are those that end last.
constexpr PostgresStatement dropOldSessions{
    "acc_drop_old_sessions",
    "DELETE FROM sessions WHERE account_id = $1::bigint AND token_hash NOT IN (SELECT token_hash FROM sessions "
    "WHERE account_id = $1::bigint ORDER BY token_hash = $2 DESC, expires DESC LIMIT $3::bigint)",
    3};
constexpr PostgresStatement sessionAccount{"acc_session",
                                           "SELECT " ACCOUNT_COLUMNS
                                           " FROM sessions s JOIN accounts a ON a.id = s.account_id "
                                           "WHERE s.token_hash = $1 AND s.expires > $2::bigint",
                                           2};
constexpr PostgresStatement endSession{"acc_end_session", "DELETE FROM sessions WHERE token_hash = $1", 1};
constexpr PostgresStatement linkWeekly{"acc_link_weekly",
                                       "UPDATE accounts SET weekly_player_id = $1 WHERE id = $2::bigint", 2};

// The join with accounts means that a score whose account has no row gives no line at all;
// SubmitScore relies on this to refuse an unknown account.
constexpr PostgresStatement standing{
    "acc_standing", "SELECT " LINE_COLUMNS LINE_SOURCE "WHERE b.board = $1 AND b.account_id = $2::bigint", 2};
// One account's submissions wait for each other, so that each sees the best the last one left.
constexpr PostgresStatement lockAccount{"acc_lock_account", "SELECT 1 FROM accounts WHERE id = $1::bigint FOR UPDATE",
                                        1};
// Takes no lock of its own. The score read stays true until the write only because lockAccount ran
// earlier in the same transaction.
constexpr PostgresStatement heldScore{"acc_held_score",
                                      "SELECT score FROM board_scores WHERE board = $1 AND account_id = $2::bigint", 2};
// A better score takes a new `seq`: it was reached now.
constexpr PostgresStatement putScore{
    "acc_put_score",
    "INSERT INTO board_scores (board, account_id, score, seq) VALUES ($1, $2::bigint, $3::bigint, "
    "nextval('board_seq')) ON CONFLICT (board, account_id) DO UPDATE SET score = excluded.score, seq = excluded.seq",
    3};
// excluded.holders is the change, not the new count: a row of 10 met by -1 becomes 9, and a
// missing row starts out with the change itself.
constexpr PostgresStatement bumpCount{
    "acc_bump_count",
    "INSERT INTO board_rank_counts (board, level, bucket, holders) VALUES ($1, $2::integer, $3::bigint, $4::bigint) "
    "ON CONFLICT (board, level, bucket) DO UPDATE SET holders = board_rank_counts.holders + excluded.holders",
    4};
// Run for an account's first score on a board only, so the total counts accounts and not
// submissions.
constexpr PostgresStatement countHolder{"acc_count_holder",
                                        "UPDATE board_totals SET holders = holders + 1 WHERE board = $1", 1};
constexpr PostgresStatement total{"acc_total", "SELECT holders FROM board_totals WHERE board = $1", 1};
// Sums the holders in one level's buckets from low to high, both ends included. A sum over no rows
// is null in SQL, and one null term would make the whole addition null, hence the coalesce to 0.
#define RANGE_SUM(level, low, high)                                                                                    \
    "(SELECT coalesce(sum(holders), 0) FROM board_rank_counts WHERE board = $1 AND level = " level                     \
    " AND bucket BETWEEN " low "::bigint AND " high "::bigint)"
// $1 is the board and then comes one low and high pair for each level from 0 to 4, which makes 1 +
// 5 * 2 = 11 parameters. ScoresAbove fills them in that order.
constexpr PostgresStatement above{
    "acc_above",
    "SELECT " RANGE_SUM("0", "$2", "$3") " + " RANGE_SUM("1", "$4", "$5") " + " RANGE_SUM(
        "2", "$6", "$7") " + " RANGE_SUM("3", "$8", "$9") " + " RANGE_SUM("4", "$10", "$11"),
    11};
// Among equal scores the lower seq stands first. The strict comparison leaves the line itself out
// of the count.
constexpr PostgresStatement tiedBefore{"acc_tied_before_count",
                                       "SELECT count(*) FROM board_scores WHERE board = $1 AND score = $2::bigint "
                                       "AND seq < $3::bigint",
                                       3};
// Board order: highest score first, and the earlier seq first among equals. The index
// board_scores_by_rank has the same order, so the lines can be read from it without a sort.
constexpr PostgresStatement lines{"acc_lines",
                                  "SELECT " LINE_COLUMNS LINE_SOURCE
                                  "WHERE b.board = $1 ORDER BY b.score DESC, b.seq LIMIT $2::bigint OFFSET $3::bigint",
                                  3};
// Descending, because LIMIT must keep the nearest lines. With seqs 1, 4 and 6 ahead of a line with
// seq 7, a limit of 2 keeps 6 and 4; ascending order would keep 1 and 4.
constexpr PostgresStatement tiedLinesBefore{"acc_tied_before",
                                            "SELECT " LINE_COLUMNS LINE_SOURCE
                                            "WHERE b.board = $1 AND b.score = $2::bigint AND b.seq < $3::bigint "
                                            "ORDER BY b.seq DESC LIMIT $4::bigint",
                                            4};
// The reverse of board order: the next higher score first, and within it the account that reached
// it last. Around turns the result round at the end.
constexpr PostgresStatement higherLines{"acc_higher",
                                        "SELECT " LINE_COLUMNS LINE_SOURCE
                                        "WHERE b.board = $1 AND b.score > $2::bigint "
                                        "ORDER BY b.score, b.seq DESC LIMIT $3::bigint",
                                        3};
// This one and lowerLines already run in board order away from the line, so Around leaves their
// rows as they come.
constexpr PostgresStatement tiedLinesAfter{"acc_tied_after",
                                           "SELECT " LINE_COLUMNS LINE_SOURCE
                                           "WHERE b.board = $1 AND b.score = $2::bigint AND b.seq > $3::bigint "
                                           "ORDER BY b.seq LIMIT $4::bigint",
                                           4};
constexpr PostgresStatement lowerLines{"acc_lower",
                                       "SELECT " LINE_COLUMNS LINE_SOURCE "WHERE b.board = $1 AND b.score < $2::bigint "
                                       "ORDER BY b.score DESC, b.seq LIMIT $3::bigint",
                                       3};

// Without the slot test a game that has a previous version would be listed twice.
constexpr PostgresStatement savedGames{
    "acc_saved_games",
    "SELECT " META_COLUMNS " FROM saved_games WHERE account_id = $1::bigint AND slot = 0 ORDER BY name", 1};
// The data comes after the eight columns of META_COLUMNS (0 to 7), so it is column 8.
// ReadSavedGame counts on that number.
constexpr PostgresStatement readSaved{
    "acc_read_saved",
    "SELECT " META_COLUMNS ", data FROM saved_games WHERE account_id = $1::bigint AND name = $2 AND slot = $3::integer",
    3};
// No row can mean that there is no such game or that it has no cover; SavedGameCover gives the
// same empty answer for both.
constexpr PostgresStatement readCover{"acc_read_cover",
                                      "SELECT cover FROM saved_games WHERE account_id = $1::bigint AND name = $2 "
                                      "AND slot = 0 AND cover IS NOT NULL",
                                      2};
// FOR UPDATE locks a row that exists. A game not stored yet has no row to lock, which is why
// addCurrent has to allow for a conflict. The data is left out, as the check needs only the
// version and the details.
constexpr PostgresStatement lockCurrent{
    "acc_lock_current",
    "SELECT " META_COLUMNS " FROM saved_games WHERE account_id = $1::bigint AND name = $2 AND slot = 0 FOR UPDATE", 2};
// Copies slot 0 over slot 1 inside the database, so the old bytes need not travel to this process
// and back. Whatever slot 1 held is replaced, so at most one previous version is kept, under the
// version number it had.
constexpr PostgresStatement keepPrevious{
    "acc_keep_previous",
    "INSERT INTO saved_games (account_id, name, slot, version, description, progress, played_ms, modified, size, "
    "data, cover) SELECT account_id, name, 1, version, description, progress, played_ms, modified, size, data, cover "
    "FROM saved_games WHERE account_id = $1::bigint AND name = $2 AND slot = 0 "
    "ON CONFLICT (account_id, name, slot) DO UPDATE SET version = excluded.version, "
    "description = excluded.description, progress = excluded.progress, played_ms = excluded.played_ms, "
    "modified = excluded.modified, size = excluded.size, data = excluded.data, cover = excluded.cover",
    2};
// Versions start at 1, which leaves 0 to mean that nothing is stored. A conflict returns no row
// instead of an error; an error would abort the transaction, and currentMeta could not run after
// it.
constexpr PostgresStatement addCurrent{
    "acc_add_current",
    "INSERT INTO saved_games (account_id, name, slot, version, description, progress, played_ms, modified, size, "
    "data, cover) VALUES ($1::bigint, $2, 0, 1, $3, $4::bigint, $5::bigint, $6::bigint, $7::bigint, $8::bytea, "
    "$9::bytea) ON CONFLICT DO NOTHING RETURNING version",
    9};
// The parameters are numbered as in addCurrent, so WriteSavedGame can pass one list of values to
// either. RETURNING gives the version after the increase.
constexpr PostgresStatement replaceCurrent{
    "acc_replace_current",
    "UPDATE saved_games SET version = version + 1, description = $3, progress = $4::bigint, "
    "played_ms = $5::bigint, modified = $6::bigint, size = $7::bigint, data = $8::bytea, cover = $9::bytea "
    "WHERE account_id = $1::bigint AND name = $2 AND slot = 0 RETURNING version",
    9};
// Like lockCurrent but without the lock: it is read only to report the version that won.
constexpr PostgresStatement currentMeta{
    "acc_current_meta",
    "SELECT " META_COLUMNS " FROM saved_games WHERE account_id = $1::bigint AND name = $2 AND slot = 0", 2};

// Each connection prepares what this list names, so a new statement has to be added here as well
// as defined above.
const std::vector<PostgresStatement> allStatements = {
    createAccount, accountByName,   dropExpired, addSession, dropOldSessions, sessionAccount, endSession, linkWeekly, standing,
    lockAccount,   heldScore,       putScore,    bumpCount,      countHolder,    total,      above,      tiedBefore,
    lines,         tiedLinesBefore, higherLines, tiedLinesAfter, lowerLines,     savedGames, readSaved,  readCover,
    lockCurrent,   keepPrevious,    addCurrent,  replaceCurrent, currentMeta};

// For columns that are never null: libpq gives an empty string for a null, and stoll throws on
// that.
int64_t Number(const PGresult* r, int row, int column) { return std::stoll(PQgetvalue(r, row, column)); }
// Takes the length from libpq rather than looking for the terminating zero.
std::string Text(const PGresult* r, int row, int column) {
    return {PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column))};
}
// In text format PostgreSQL writes a boolean as t or f.
bool Flag(const PGresult* r, int row, int column) { return PQgetvalue(r, row, column)[0] == 't'; }

// Reads row 0 without a check, so the caller must first make sure that there is a row.
AccountData ReadAccount(const PGresult* r) {
    AccountData account{Number(r, 0, 0), Text(r, 0, 1), Text(r, 0, 2), std::nullopt};
    // An account not linked yet holds null here. PQgetvalue alone could not tell that from an
    // empty text.
    if (!PQgetisnull(r, 0, 3)) {
        account.weeklyPlayerId = Text(r, 0, 3);
    }
    return account;
}
// Copies everything out, so the lines outlive the result they came from. No rows give an empty
// list.
std::vector<BoardStandingData> ReadLines(const PGresult* r) {
    std::vector<BoardStandingData> found;
    for (int row = 0; row < PQntuples(r); ++row) {
        found.push_back({Number(r, row, 0), Text(r, row, 1), Number(r, row, 2), Number(r, row, 3)});
    }
    return found;
}
SavedGameMetaData ReadMeta(const PGresult* r, int row) {
    return {Text(r, row, 0),   Number(r, row, 1), Text(r, row, 2),   Number(r, row, 3),
            Number(r, row, 4), Number(r, row, 5), Number(r, row, 6), Flag(r, row, 7)};
}

// One transaction: committed when `work` returns, rolled back when it throws.
template <class Result> Result InTransaction(PGconn* conn, const std::function<Result()>& work) {
    RunCommand(conn, "BEGIN", "cannot begin a transaction");
    try {
        Result result = work();
        // The result is handed out only once the commit has succeeded; a commit that fails goes to
        // the catch below like any other error.
        RunCommand(conn, "COMMIT", "cannot commit");
        return result;
    } catch (...) {
        // Sent with PQexec and its outcome ignored, so that a rollback that fails (on a lost
        // connection, say) does not replace the error that caused it. The connection must not stay
        // inside a transaction, as later calls would join it.
        const PostgresResult r(PQexec(conn, "ROLLBACK"));
        throw;
    }
}

class PostgresAccountStore final : public AccountStore {
public:
    PostgresAccountStore(const std::string& uri, int poolSize)
        : pool_(uri, poolSize, [](PGconn* conn, bool first) {
              if (first) {
                  // The schema text begins a transaction and leaves it open, so the tables and the
                  // rank counts appear together, and the advisory lock is held until the COMMIT
                  // two steps on.
                  RunCommand(conn, schema, "cannot make the account tables");
                  RunCommand(conn, rebuildRankCounts, "cannot count the board scores");
                  RunCommand(conn, "COMMIT", "cannot make the account tables");
              }
              // Has to come after the tables are made, since PostgreSQL looks up the tables a
              // statement names when it prepares it.
              PrepareAll(conn, allStatements);
          }) {}

    std::optional<int64_t> CreateAccount(const std::string& name, const std::string& nameKey,
                                         const std::string& passwordHash, int64_t now) override {
        const PostgresResult r = pool_.Run(createAccount, {name, nameKey, passwordHash, std::to_string(now)});
        // The unique name_key decides between two requests for one name, so no look beforehand is
        // needed. A refused insert still uses up an id, so ids can have gaps.
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        return Number(r.get(), 0, 0);
    }
    std::optional<AccountData> AccountByNameKey(const std::string& nameKey) override {
        const PostgresResult r = pool_.Run(accountByName, {nameKey});
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        return ReadAccount(r.get());
    }
    void AddSession(const std::string& tokenHash, int64_t accountId, int64_t expires, int64_t now,
                    int64_t keep) override {
        pool_.With<bool>([&](PGconn* conn) {
            // The bool carries nothing; it only gives both templates a result type.
            return InTransaction<bool>(conn, [&] {
                const std::string nowText = std::to_string(now);
                const std::string idText = std::to_string(accountId);
                const std::string expiresText = std::to_string(expires);
                // Clears the expired sessions of every account, not just this one, so each new
                // session also tidies the table.
                RunPrepared(conn, dropExpired, {{&nowText}});
                RunPrepared(conn, addSession, {{&tokenHash}, {&idText}, {&expiresText}});
                const std::string keepText = std::to_string(keep);
                // The new token sorts first whatever its expiry, so it survives even when older
                // sessions end at the same moment. With keep 2 and sessions ending at 100, 200 and
                // 300, the last of them new, the one ending at 100 goes.
                RunPrepared(conn, dropOldSessions, {{&idText}, {&tokenHash}, {&keepText}});
                return true;
            });
        });
    }
    std::optional<AccountData> SessionAccount(const std::string& tokenHash, int64_t now) override {
        const PostgresResult r = pool_.Run(sessionAccount, {tokenHash, std::to_string(now)});
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        return ReadAccount(r.get());
    }
    // A token that is not there deletes nothing and is no error, so ending a session twice does no
    // harm.
    void EndSession(const std::string& tokenHash) override { pool_.Run(endSession, {tokenHash}); }
    void LinkWeeklyPlayer(int64_t accountId, const std::string& playerId) override {
        pool_.Run(linkWeekly, {playerId, std::to_string(accountId)});
    }

    BoardStandingData SubmitScore(const std::string& board, int64_t accountId, int64_t score) override {
        return pool_.With<BoardStandingData>([&](PGconn* conn) {
            return InTransaction<BoardStandingData>(conn, [&] {
                const std::string idText = std::to_string(accountId);
                const std::string scoreText = std::to_string(score);
                // Locks in one order for every writer: the account, its score, the counts by
                // (level, range), the board's total.
                RunPrepared(conn, lockAccount, {{&idText}});
                const PostgresResult held = RunPrepared(conn, heldScore, {{&board}, {&idText}});
                std::optional<int64_t> old;
                if (PQntuples(held.get()) == 1) {
                    old = Number(held.get(), 0, 0);
                }
                // An equal score is no improvement: it writes nothing, so the account keeps its
                // old seq and with it its place among the ties.
                if (!old || *old < score) {
                    RunPrepared(conn, putScore, {{&board}, {&idText}, {&scoreText}});
                    // The changes come as (level, bucket) and a number to add. They must be
                    // applied in the transaction that stores the score, or the counts that
                    // ScoresAbove sums would drift from the scores.
                    for (const auto& [at, change] : RankCountChanges(old ? &*old : nullptr, score)) {
                        const std::string level = std::to_string(at.first);
                        const std::string bucket = std::to_string(at.second);
                        const std::string delta = std::to_string(change);
                        RunPrepared(conn, bumpCount, {{&board}, {&level}, {&bucket}, {&delta}});
                    }
                    // A better score replaces the account's line on the board, so only a first
                    // score adds a holder.
                    if (!old) {
                        RunPrepared(conn, countHolder, {{&board}});
                    }
                }
                // Read back inside the transaction, so the answer has the name and the seq as
                // stored, or the older and better score when this one did not beat it.
                const PostgresResult now = RunPrepared(conn, standing, {{&board}, {&idText}});
                // Also the way out for an account id that does not exist: lockAccount finds
                // nothing to lock and the join gives no line. The throw rolls back the score and
                // the counts just written.
                if (PQntuples(now.get()) != 1) {
                    throw StoreError("postgresql: the score just stored is not there");
                }
                return ReadLines(now.get()).front();
            });
        });
    }
    int64_t BoardTotal(const std::string& board) override {
        const PostgresResult r = pool_.Run(total, {board});
        // A board without a row in board_totals counts as empty.
        return PQntuples(r.get()) == 0 ? 0 : Number(r.get(), 0, 0);
    }
    std::optional<BoardStandingData> Standing(const std::string& board, int64_t accountId) override {
        const PostgresResult r = pool_.Run(standing, {board, std::to_string(accountId)});
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        return ReadLines(r.get()).front();
    }
    int64_t ScoresAbove(const std::string& board, int64_t score) override {
        // RangesAbove has to give five ranges, in order of level from 0 to 4, to fill the eleven
        // parameters of the statement.
        std::vector<std::string> values = {board};
        for (const auto& [low, high] : RangesAbove(score)) {
            values.push_back(std::to_string(low));
            values.push_back(std::to_string(high));
        }
        return Number(pool_.Run(above, values).get(), 0, 0);
    }
    int64_t TiedBefore(const std::string& board, const BoardStandingData& line) override {
        // Added to ScoresAbove for the same score, this gives the number of lines ahead: 12 above
        // and 3 tied before put a line in 16th place.
        return Number(pool_.Run(tiedBefore, {board, std::to_string(line.score), std::to_string(line.seq)}).get(), 0, 0);
    }
    std::vector<BoardStandingData> Lines(const std::string& board, int64_t offset, int64_t limit) override {
        // The statement takes the limit before the offset, the other way round from this method.
        // An offset of 20 with a limit of 10 gives the 21st to the 30th line.
        return ReadLines(pool_.Run(lines, {board, std::to_string(limit), std::to_string(offset)}).get());
    }
    std::vector<BoardStandingData> LinesBefore(const std::string& board, const BoardStandingData& line,
                                               int64_t count) override {
        return Around(board, line, count, tiedLinesBefore, higherLines, true);
    }
    std::vector<BoardStandingData> LinesAfter(const std::string& board, const BoardStandingData& line,
                                              int64_t count) override {
        return Around(board, line, count, tiedLinesAfter, lowerLines, false);
    }

    std::vector<SavedGameMetaData> SavedGames(int64_t accountId) override {
        const PostgresResult r = pool_.Run(savedGames, {std::to_string(accountId)});
        std::vector<SavedGameMetaData> found;
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            found.push_back(ReadMeta(r.get(), row));
        }
        return found;
    }
    std::optional<SavedGameMetaData> ReadSavedGame(int64_t accountId, const std::string& name, bool previous,
                                                   std::string& data) override {
        const PostgresResult r = pool_.Run(readSaved, {std::to_string(accountId), name, previous ? "1" : "0"});
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        // Written only when a row was found; otherwise the caller's string stays as it was.
        data = ByteaValue(r.get(), 0, 8);
        return ReadMeta(r.get(), 0);
    }
    std::optional<std::string> SavedGameCover(int64_t accountId, const std::string& name) override {
        const PostgresResult r = pool_.Run(readCover, {std::to_string(accountId), name});
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        return ByteaValue(r.get(), 0, 0);
    }
    SavedGameWriteOutcome WriteSavedGame(int64_t accountId, const SavedGameWriteData& w) override {
        return pool_.With<SavedGameWriteOutcome>([&](PGconn* conn) {
            return InTransaction<SavedGameWriteOutcome>(conn, [&] {
                const std::string idText = std::to_string(accountId);
                SavedGameWriteOutcome outcome;
                // The current version is locked until this transaction ends: a write beside
                // this one waits, then finds the version this one made.
                const PostgresResult held = RunPrepared(conn, lockCurrent, {{&idText}, {&w.name}});
                if (PQntuples(held.get()) == 1) {
                    outcome.current = ReadMeta(held.get(), 0);
                }
                // 0 stands for no saved game, so a writer that expects to create one sends a
                // baseVersion of 0.
                const int64_t stored = outcome.current ? outcome.current->version : 0;
                // A mismatch is an answer and not an error: the transaction commits with nothing
                // changed, and the outcome carries the current details, if there are any. A write
                // based on version 3 when 4 is stored ends here.
                if (stored != w.baseVersion) {
                    return outcome;
                }
                const std::string progress = std::to_string(w.progress);
                const std::string played = std::to_string(w.playedTimeMs);
                const std::string modified = std::to_string(w.modified);
                const std::string size = std::to_string(w.data.size());
                // In the order of $1 to $9 in addCurrent and replaceCurrent. The values hold
                // addresses, so the number texts are named variables that live until the statement
                // has run. An empty cover is passed as a null pointer and not as an empty string.
                const std::vector<PostgresValue> values = {
                    {&idText},   {&w.name},       {&w.description},
                    {&progress}, {&played},       {&modified},
                    {&size},     {&w.data, true}, {w.cover.empty() ? nullptr : &w.cover, true}};
                PostgresResult put;
                if (outcome.current) {
                    // Must come before the replacement, or slot 1 would get the new version
                    // instead of the old. From version 3, slot 1 ends up with 3 and slot 0 with 4.
                    RunPrepared(conn, keepPrevious, {{&idText}, {&w.name}});
                    put = RunPrepared(conn, replaceCurrent, values);
                } else {
                    put = RunPrepared(conn, addCurrent, values);
                }
                // Two first writes can both find no row to lock. The second insert waits for the
                // first to commit, then conflicts and returns nothing.
                if (PQntuples(put.get()) != 1) {
                    // Another write made the saved game between the look and this one.
                    const PostgresResult now = RunPrepared(conn, currentMeta, {{&idText}, {&w.name}});
                    // Nothing was written, so the outcome is filled with what is stored now, in
                    // the same form as a version mismatch.
                    outcome.current.reset();
                    if (PQntuples(now.get()) == 1) {
                        outcome.current = ReadMeta(now.get(), 0);
                    }
                    return outcome;
                }
                // The number comes from the database: 1 for a new game, otherwise one more than
                // before.
                return SavedGameWriteOutcome::Written(w, Number(put.get(), 0, 0));
            });
        });
    }

private:
    // Nearest first from the equal scores, then from the higher (or lower) ones; in board order.
    std::vector<BoardStandingData> Around(const std::string& board, const BoardStandingData& line, int64_t count,
                                          const PostgresStatement& tied, const PostgresStatement& beyond, bool before) {
        // For a line of score 50 and seq 7 with count 3, say the ties before it have seqs 5 and 3.
        // They come as 5, 3, and one line is still wanted.
        std::vector<BoardStandingData> found = ReadLines(
            pool_.Run(tied, {board, std::to_string(line.score), std::to_string(line.seq), std::to_string(count)})
                .get());
        // Enough ties make the second query needless. Otherwise it is asked only for the lines
        // still missing, so the result never grows past count; near an end of the board it can be
        // shorter.
        if (static_cast<int64_t>(found.size()) < count) {
            for (auto& more : ReadLines(pool_
                                            .Run(beyond, {board, std::to_string(line.score),
                                                          std::to_string(count - static_cast<int64_t>(found.size()))})
                                            .get())) {
                found.push_back(std::move(more));
            }
        }
        // The lines before were gathered outwards from the given line. In the example 50/5, 50/3,
        // 60/9 (score/seq) becomes 60/9, 50/3, 50/5, which is board order.
        if (before) {
            std::reverse(found.begin(), found.end());
        }
        return found;
    }

    PostgresPool pool_;
};

} // namespace

// The class is private to this file, so callers hold it only as an AccountStore. The pool is built
// here, and a failure to set up the tables comes out of this call as an exception.
std::unique_ptr<AccountStore> OpenPostgresAccountStore(const std::string& connectionUri, int poolSize) {
    return std::make_unique<PostgresAccountStore>(connectionUri, poolSize);
}

} // namespace tessmoor::server
