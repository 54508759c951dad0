// The PostgreSQL store: a pool of connections, each with every statement prepared once by
// name and run with its values as parameters. An upload is one statement that checks the
// owner's secret and writes. A connection found lost is dropped and a new one is opened for
// the next call; the call that found it lost fails.
#include "Calendar.h"
#include "PostgresPool.h"
#include "Store.h"

#include <libpq-fe.h>

namespace tessmoor::server {

namespace {

using ResultPtr = PostgresResult;
using Prepared = PostgresStatement;

// A plain insert with no ON CONFLICT: `userid` is the primary key of `players`, so adding a userid
// that exists fails instead of replacing its hash. The last field of each statement here is the
// count of its parameters and must match the highest `$n` in the SQL.
constexpr Prepared addPlayer{"add_player", "INSERT INTO players (userid, secret_hash) VALUES ($1, $2)", 2};
constexpr Prepared playerHash{"player_hash", "SELECT secret_hash FROM players WHERE userid = $1", 1};
// `daily_entries` has no unique key besides its id, so several entries of one player on one
// weekday stand side by side. Nothing here looks at `players`; the variant that does is
// `add_players_daily`.
constexpr Prepared addDaily{"add_daily",
                            "INSERT INTO daily_entries (week, weekday, userid, username, score, checked) "
                            "VALUES ($1, $2::integer, $3, $4, $5::bigint, $6::integer)",
                            6};
// Keeps one row per player and week through UNIQUE (week, userid). The last write wins even when
// it is lower: 500 followed by 300 leaves 300. The update does not touch `id`, so a replaced entry
// keeps its place in orderings by id.
constexpr Prepared putWeekly{"put_weekly",
                             "INSERT INTO weekly_entries (week, userid, username, score, weekly_scores, checked) "
                             "VALUES ($1, $2, $3, $4::bigint, $5, $6::integer) ON CONFLICT (week, userid) DO UPDATE SET "
                             "username = excluded.username, score = excluded.score, "
                             "weekly_scores = excluded.weekly_scores, checked = excluded.checked",
                             6};
// The SELECT yields one row when a player has this userid and hash, else none, so a wrong secret
// inserts nothing and raises no error; the affected row count tells the two apart. The hash is
// `$6` and the mark `$7`, which is not the column order.
constexpr Prepared addPlayersDaily{"add_players_daily",
                                   "INSERT INTO daily_entries (week, weekday, userid, username, score, checked) "
                                   "SELECT $1, $2::integer, $3, $4, $5::bigint, $7::integer WHERE EXISTS "
                                   "(SELECT 1 FROM players WHERE userid = $3 AND secret_hash = $6)",
                                   7};
// The same check of the player guards both the insert and the replacement, since without a
// selected row there is nothing that could conflict. A replaced row counts as one affected row,
// just like a new one.
constexpr Prepared putPlayersWeekly{"put_players_weekly",
                                    "INSERT INTO weekly_entries (week, userid, username, score, weekly_scores, checked) "
                                    "SELECT $1, $2, $3, $4::bigint, $5, $7::integer WHERE EXISTS "
                                    "(SELECT 1 FROM players WHERE userid = $2 AND secret_hash = $6) "
                                    "ON CONFLICT (week, userid) DO UPDATE SET username = excluded.username, "
                                    "score = excluded.score, weekly_scores = excluded.weekly_scores, "
                                    "checked = excluded.checked",
                                    7};
// Takes entries whether checked or not. The column order is what DailyRows reads by position, so
// every daily query has to list the same six columns in this order.
constexpr Prepared daily{
    "daily",
    "SELECT userid, username, score, weekday, id, checked FROM daily_entries WHERE week = $1 ORDER BY id", 1};
constexpr Prepared weekly{"weekly",
                          "SELECT userid, username, score, weekly_scores, id, checked FROM weekly_entries "
                          "WHERE week = $1 ORDER BY id",
                          1};
// `checked >= $3` takes every entry for 0 and only checked ones for 1. Equal scores are ordered by
// id, so the earlier row comes first; index `daily_by_rank` has the same order.
constexpr Prepared topDaily{"top_daily",
                            "SELECT userid, username, score, weekday, id, checked FROM daily_entries "
                            "WHERE week = $1 AND weekday = $2::integer AND checked >= $3::integer "
                            "ORDER BY score DESC, id LIMIT $4::bigint",
                            4};
constexpr Prepared topWeekly{"top_weekly",
                             "SELECT userid, username, score, weekly_scores, id, checked FROM weekly_entries "
                             "WHERE week = $1 AND checked >= $2::integer ORDER BY score DESC, id LIMIT $3::bigint",
                             3};
constexpr Prepared playersDaily{"players_daily",
                                "SELECT userid, username, score, weekday, id, checked FROM daily_entries "
                                "WHERE week = $1 AND userid = $2 AND checked >= $3::integer ORDER BY id",
                                3};
constexpr Prepared playersWeekly{"players_weekly",
                                 "SELECT userid, username, score, weekly_scores, id, checked FROM weekly_entries "
                                 "WHERE week = $1 AND userid = $2 AND checked >= $3::integer ORDER BY id",
                                 3};
// Counts different scores, not entries: with 900, 900 and 700 stored, the result for 500 is 2, and
// for 700 it is 1, as the comparison is strict.
constexpr Prepared dailyAbove{"daily_above",
                              "SELECT count(DISTINCT score) FROM daily_entries WHERE week = $1 "
                              "AND weekday = $2::integer AND checked >= $3::integer AND score > $4::bigint",
                              4};
constexpr Prepared weeklyAbove{"weekly_above",
                               "SELECT count(DISTINCT score) FROM weekly_entries WHERE week = $1 "
                               "AND checked >= $2::integer AND score > $3::bigint",
                               3};
// A new ticket starts with `used` 0. A wrong secret inserts no row, while a ticket text that
// exists already breaks the primary key and fails as an error.
constexpr Prepared addTicket{"add_ticket",
                             "INSERT INTO day_tickets (ticket, userid, week, weekday, seed, used, day_number) "
                             "SELECT $1, $2, $3, $4::integer, $5::bigint, 0, $7::bigint WHERE EXISTS "
                             "(SELECT 1 FROM players WHERE userid = $2 AND secret_hash = $6)",
                             7};
constexpr Prepared findTicket{"find_ticket",
                              "SELECT ticket, userid, week, weekday, seed, used, day_number FROM day_tickets "
                              "WHERE ticket = $1",
                              1};
// PostgreSQL's DELETE takes no LIMIT, so the inner SELECT picks the batch. A ticket with a null
// `day_number` never matches `<` and would stay for good, which is why such tickets are numbered
// when the store opens. Used and unused tickets go alike.
constexpr Prepared sweepTickets{"sweep_tickets",
                                "DELETE FROM day_tickets WHERE ticket IN (SELECT ticket FROM day_tickets "
                                "WHERE day_number < $1::bigint LIMIT $2::bigint)",
                                2};
// DISTINCT gives one row per day, so the day number is worked out once for a day and not once for
// each ticket.
constexpr Prepared unnumberedTicketDays{
    "unnumbered_ticket_days", "SELECT DISTINCT week, weekday FROM day_tickets WHERE day_number IS NULL", 0};
// The IS NULL test leaves numbered tickets alone, so running this again, or from two processes at
// once, does no harm.
constexpr Prepared numberTicketDay{
    "number_ticket_day",
    "UPDATE day_tickets SET day_number = $1::bigint WHERE week = $2 AND weekday = $3::integer AND day_number IS NULL",
    3};
// Taking the ticket and storing the entry in one statement: the entry is stored only when the
// update took the ticket, and a second upload of the ticket finds it taken.
constexpr Prepared addTicketedDaily{
    "add_ticketed_daily",
    "WITH taken AS (UPDATE day_tickets SET used = 1 WHERE ticket = $7 AND userid = $3 AND used = 0 "
    "AND EXISTS (SELECT 1 FROM players WHERE userid = $3 AND secret_hash = $6) RETURNING 1) "
    "INSERT INTO daily_entries (week, weekday, userid, username, score, checked) "
    "SELECT $1, $2::integer, $3, $4, $5::bigint, 1 FROM taken",
    7};
constexpr Prepared counts{"counts",
                          "SELECT (SELECT count(*) FROM players), (SELECT count(*) FROM daily_entries), "
                          "(SELECT count(*) FROM weekly_entries)",
                          0};
// Writes the same row, id 1, each time, so the check is a real write but the table never grows.
constexpr Prepared health{"health",
                          "INSERT INTO health_checks (id, at) VALUES (1, now()) "
                          "ON CONFLICT (id) DO UPDATE SET at = excluded.at",
                          0};
// PrepareAll goes through this list, and statements are run by name: one that is missing here is
// unknown to the server and fails when it is first run.
constexpr Prepared allStatements[] = {addPlayer,  playerHash,   addDaily,      putWeekly,  addPlayersDaily,
                                      putPlayersWeekly, daily,  weekly,        topDaily,   topWeekly,
                                      playersDaily, playersWeekly, dailyAbove, weeklyAbove, counts, health,
                                      addTicket, findTicket, addTicketedDaily, sweepTickets, unnumberedTicketDays,
                                      numberTicketDay};

// Every process that opens the store runs this; the lock keeps two starting at once apart.
constexpr const char* schema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(7446533);"
    "CREATE TABLE IF NOT EXISTS players (userid TEXT PRIMARY KEY, secret_hash TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS daily_entries (id BIGSERIAL PRIMARY KEY, week TEXT NOT NULL, "
    "weekday INTEGER NOT NULL, userid TEXT NOT NULL, username TEXT NOT NULL, score BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS daily_by_week ON daily_entries (week, id);"
    "CREATE INDEX IF NOT EXISTS daily_by_rank ON daily_entries (week, weekday, score DESC, id);"
    "CREATE INDEX IF NOT EXISTS daily_by_player ON daily_entries (week, userid, id);"
    "CREATE TABLE IF NOT EXISTS weekly_entries (id BIGSERIAL PRIMARY KEY, week TEXT NOT NULL, "
    "userid TEXT NOT NULL, username TEXT NOT NULL, score BIGINT NOT NULL, weekly_scores TEXT NOT NULL, "
    "UNIQUE (week, userid));"
    "CREATE INDEX IF NOT EXISTS weekly_by_rank ON weekly_entries (week, score DESC, id);"
    "CREATE TABLE IF NOT EXISTS health_checks (id INTEGER PRIMARY KEY, at TIMESTAMPTZ NOT NULL);"
    // Databases from before the service checked scores get the mark, their entries unchecked.
    "ALTER TABLE daily_entries ADD COLUMN IF NOT EXISTS checked INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE weekly_entries ADD COLUMN IF NOT EXISTS checked INTEGER NOT NULL DEFAULT 0;"
    "CREATE TABLE IF NOT EXISTS day_tickets (ticket TEXT PRIMARY KEY, userid TEXT NOT NULL, week TEXT NOT NULL, "
    "weekday INTEGER NOT NULL, seed BIGINT NOT NULL, used INTEGER NOT NULL);"
    // Tickets from before the sweep get their day number when the store opens.
    "ALTER TABLE day_tickets ADD COLUMN IF NOT EXISTS day_number BIGINT;"
    "CREATE INDEX IF NOT EXISTS day_tickets_by_day ON day_tickets (day_number);"
    "COMMIT;";

// Copies the text, because libpq's pointer is valid only as long as the result. SQL NULL comes out
// as an empty string.
std::string Value(const ResultPtr& r, int row, int column) {
    return PQgetvalue(r.get(), row, column);
}
// Throws std::invalid_argument for SQL NULL, which libpq gives as empty text. Of the columns read
// through this, only `day_number` can be null in the schema.
int64_t Number(const ResultPtr& r, int row, int column) {
    return std::stoll(PQgetvalue(r.get(), row, column));
}

// Reads columns by position: userid, username, score, weekday, id, checked. The queries do not
// return the week they filter on, so `date` must be the value given to the query.
std::vector<DailyEntry> DailyRows(const ResultPtr& r, const std::string& date) {
    std::vector<DailyEntry> entries;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        entries.push_back({Value(r, row, 0), Value(r, row, 1), Number(r, row, 2), date,
                           static_cast<int>(Number(r, row, 3)), Number(r, row, 4), Number(r, row, 5) != 0});
    }
    return entries;
}
// Differs from DailyRows in column 3, which holds `weekly_scores` and is kept as text.
std::vector<WeeklyEntry> WeeklyRows(const ResultPtr& r, const std::string& date) {
    std::vector<WeeklyEntry> entries;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        entries.push_back({Value(r, row, 0), Value(r, row, 1), Number(r, row, 2), date, Value(r, row, 3),
                           Number(r, row, 4), Number(r, row, 5) != 0});
    }
    return entries;
}

// Computes the numbers in C++ with DayNumberOfText and writes them back day by day. It takes the
// raw connection because it runs while the pool is still being built, when the store's own Run
// cannot be used yet. With no unnumbered tickets it does nothing.
void NumberTicketDays(PGconn* conn) {
    const ResultPtr days = RunPrepared(conn, unnumberedTicketDays, {});
    for (int row = 0; row < PQntuples(days.get()); ++row) {
        const std::string week = Value(days, row, 0), weekday = Value(days, row, 1);
        const std::string number = std::to_string(DayNumberOfText(week, std::stoi(weekday)));
        // PostgresValue holds pointers, so the three strings have to be named locals that live
        // through the call. The order is that of the SQL: number, week, weekday.
        RunPrepared(conn, numberTicketDay, {{&number}, {&week}, {&weekday}});
    }
}

// Holds no state but the pool. Each method is a single statement and thus atomic by itself; checks
// that must hold together with a write are inside the SQL, not in a read made before it.
class PostgresStore final : public Store {
public:
    // The first connection makes the tables and shows at once whether the address works.
    PostgresStore(const std::string& uri, int poolSize)
        : pool_(uri, poolSize, [](PGconn* conn, bool first) {
              if (first) {
                  RunCommand(conn, schema, "cannot make the tables");
              }
              // Prepared statements belong to one session, so each connection prepares them anew.
              // The tables must exist first, since the server resolves table names when it
              // prepares.
              PrepareAll(conn, allStatements);
              // Has to follow PrepareAll, as it runs two of the prepared statements. Later
              // connections skip it: tickets added by this store carry their day number from the
              // start.
              if (first) {
                  NumberTicketDays(conn);
              }
          }) {}

    std::string Kind() const override { return "postgresql"; }

    void AddPlayer(const std::string& userid, const std::string& secretHash) override {
        Run(addPlayer, {userid, secretHash});
    }
    // No row means no such player and gives nullopt; there is at most one row, as userid is the
    // primary key.
    std::optional<std::string> PlayerSecretHash(const std::string& userid) override {
        const ResultPtr r = Run(playerHash, {userid});
        if (PQntuples(r.get()) == 0) {
            return std::nullopt;
        }
        return Value(r, 0, 0);
    }
    void AddDailyEntry(const DailyEntry& e) override {
        Run(addDaily, {e.date, std::to_string(e.weekdayIndex), e.userid, e.username, std::to_string(e.score),
                       Flag(e.checked)});
    }
    void PutWeeklyEntry(const WeeklyEntry& e) override {
        Run(putWeekly, {e.date, e.userid, e.username, std::to_string(e.score), e.weeklyScores, Flag(e.checked)});
    }
    // False means that no player has this userid with this hash and nothing was stored; a database
    // failure throws instead.
    bool AddPlayersDailyEntry(const DailyEntry& e, const std::string& secretHash) override {
        const ResultPtr r = Run(addPlayersDaily, {e.date, std::to_string(e.weekdayIndex), e.userid, e.username,
                                                  std::to_string(e.score), secretHash, Flag(e.checked)});
        // PQcmdTuples gives the number of affected rows as text, here "1" or "0".
        return std::string(PQcmdTuples(r.get())) == "1";
    }
    // True both for a first entry and for one that replaced the player's earlier entry of the
    // week.
    bool PutPlayersWeeklyEntry(const WeeklyEntry& e, const std::string& secretHash) override {
        const ResultPtr r = Run(putPlayersWeekly, {e.date, e.userid, e.username, std::to_string(e.score),
                                                   e.weeklyScores, secretHash, Flag(e.checked)});
        return std::string(PQcmdTuples(r.get())) == "1";
    }
    bool AddPlayersDayTicket(const DayTicket& t, const std::string& secretHash) override {
        const ResultPtr r = Run(addTicket, {t.ticket, t.userid, t.date, std::to_string(t.weekdayIndex),
                                            std::to_string(t.seed), secretHash, std::to_string(t.dayNumber)});
        return std::string(PQcmdTuples(r.get())) == "1";
    }
    // Deletes at most `limit` tickets of days before `firstDayKept`, which itself stays, and
    // returns how many went. With 250 old tickets and a limit of 100, successive calls return 100,
    // 100 and 50; a result below the limit means that the sweep has caught up.
    int64_t SweepDayTickets(int64_t firstDayKept, int64_t limit) override {
        const ResultPtr r = Run(sweepTickets, {std::to_string(firstDayKept), std::to_string(limit)});
        return std::stoll(PQcmdTuples(r.get()));
    }
    // Finds used tickets too, with their mark set; it does not take the ticket.
    std::optional<DayTicket> FindDayTicket(const std::string& ticket) override {
        const ResultPtr r = Run(findTicket, {ticket});
        if (PQntuples(r.get()) == 0)
            return std::nullopt;
        return DayTicket{Value(r, 0, 0), Value(r, 0, 1), Value(r, 0, 2), static_cast<int>(Number(r, 0, 3)),
                         Number(r, 0, 4), Number(r, 0, 5) != 0, Number(r, 0, 6)};
    }
    // False covers an unknown ticket, another player's, a used one and a wrong secret alike, and
    // in each case neither table changes. `e.checked` is not read: the statement stores 1 itself.
    // Of two uploads at once, the second waits for the first one's row lock and then finds `used`
    // at 1.
    bool AddTicketedDailyEntry(const DailyEntry& e, const std::string& ticket, const std::string& secretHash) override {
        const ResultPtr r = Run(addTicketedDaily, {e.date, std::to_string(e.weekdayIndex), e.userid, e.username,
                                                   std::to_string(e.score), secretHash, ticket});
        return std::string(PQcmdTuples(r.get())) == "1";
    }
    // Unlike the top and per-player lists, this one does not apply Least(), so unchecked entries
    // are included.
    std::vector<DailyEntry> DailyEntries(const std::string& date) override {
        return DailyRows(Run(daily, {date}), date);
    }
    std::vector<WeeklyEntry> WeeklyEntries(const std::string& date) override {
        return WeeklyRows(Run(weekly, {date}), date);
    }
    std::vector<DailyEntry> TopDailyEntries(const std::string& date, int weekday, int64_t limit) override {
        return DailyRows(Run(topDaily, {date, std::to_string(weekday), Least(), std::to_string(limit)}), date);
    }
    std::vector<WeeklyEntry> TopWeeklyEntries(const std::string& date, int64_t limit) override {
        return WeeklyRows(Run(topWeekly, {date, Least(), std::to_string(limit)}), date);
    }
    std::vector<DailyEntry> PlayersDailyEntries(const std::string& date, const std::string& userid) override {
        return DailyRows(Run(playersDaily, {date, userid, Least()}), date);
    }
    std::vector<WeeklyEntry> PlayersWeeklyEntries(const std::string& date, const std::string& userid) override {
        return WeeklyRows(Run(playersWeekly, {date, userid, Least()}), date);
    }
    // A count returns a row even when nothing matches, so reading row 0 needs no test and gives 0
    // for the best score.
    int64_t DailyScoresAbove(const std::string& date, int weekday, int64_t score) override {
        return Number(Run(dailyAbove, {date, std::to_string(weekday), Least(), std::to_string(score)}), 0, 0);
    }
    int64_t WeeklyScoresAbove(const std::string& date, int64_t score) override {
        return Number(Run(weeklyAbove, {date, Least(), std::to_string(score)}), 0, 0);
    }
    // One statement for all three numbers, so they come from the same snapshot of the database.
    StoreCounts Counts() override {
        const ResultPtr r = Run(counts, {});
        return {Number(r, 0, 0), Number(r, 0, 1), Number(r, 0, 2)};
    }
    // Reads only and drops the result; what matters is that Run throws when the database does not
    // answer. CheckWritable does the same with a write.
    void Ping() override { Run(counts, {}); }
    void CheckWritable() override { Run(health, {}); }

private:
    static std::string Flag(bool checked) { return checked ? "1" : "0"; }
    // The bound for the `checked >=` filters, asked for anew on each call.
    std::string Least() const { return std::to_string(LeastChecked()); }

    // Each call may get a different connection, so two calls never share a transaction. Work of
    // several statements that must succeed or fail together needs the pool's With.
    ResultPtr Run(const Prepared& statement, const std::vector<std::string>& values) {
        return pool_.Run(statement, values);
    }

    // Its constructor already opens and sets up the first connection, so the set-up lambda runs
    // before this member is complete and captures nothing of the store.
    PostgresPool pool_;
};

} // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& connectionUri, int poolSize) {
    auto store = std::make_unique<PostgresStore>(connectionUri, poolSize);
    // Throws when the database refuses writes, so a caller never receives a store that could only
    // read at the time of opening.
    store->CheckWritable();
    return store;
}

} // namespace tessmoor::server
