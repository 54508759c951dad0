// libFuzzer target: bytes off the wire through the request parser with the service's limits,
// and what parses through the service over a store in memory; the same bytes also go to the
// form decoder and the field checks directly. Built and run by scripts/fuzz.sh, not by the
// tests.
#include "Calendar.h"
#include "ClientAddress.h"
#include "Form.h"
#include "Secrets.h"
#include "Service.h"
#include "protocol/ReplayMoves.h"

#include <boost/asio/buffer.hpp>
#include <nlohmann/json.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace {

using namespace tessmoor::server;
namespace http = boost::beast::http;

// Keeps what it is given, as a real store would, so that uploads reach the boards.
class MemoryStore final : public Store {
public:
    std::string Kind() const override { return "memory"; }
    // Below 1000 players a repeated userid throws StoreError. From 1000 on the size test fails
    // first, so nothing is stored and nothing is thrown, and memory stays bounded over a long run.
    void AddPlayer(const std::string& userid, const std::string& hash) override {
        std::lock_guard lock(mutex_);
        if (players_.size() < 1000 && !players_.emplace(userid, hash).second) {
            throw StoreError("memory: the player exists");
        }
    }
    std::optional<std::string> PlayerSecretHash(const std::string& userid) override {
        std::lock_guard lock(mutex_);
        const auto it = players_.find(userid);
        return it == players_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // The id in `e` is ignored: the stored copy gets the next number of a counter shared with the
    // weekly entries. Once 1000 entries are held, further ones are dropped silently.
    void AddDailyEntry(const DailyEntry& e) override {
        std::lock_guard lock(mutex_);
        if (daily_.size() < 1000) {
            daily_.push_back(e);
            daily_.back().id = ++next_;
        }
    }
    // Holds one entry for each pair of date and userid. A second upload replaces the first in
    // place, even with a lower score and even when the store is full; the limit of 1000 applies to
    // new pairs only.
    void PutWeeklyEntry(const WeeklyEntry& e) override {
        std::lock_guard lock(mutex_);
        for (WeeklyEntry& w : weekly_) {
            if (w.date == e.date && w.userid == e.userid) {
                // The assignment below overwrites the whole entry, id included, so the stored id
                // is set aside first and put back.
                const int64_t id = w.id;
                w = e;
                w.id = id;
                return;
            }
        }
        if (weekly_.size() < 1000) {
            weekly_.push_back(e);
            weekly_.back().id = ++next_;
        }
    }
    // PlayerSecretHash and AddDailyEntry each take the mutex, which is not recursive, so this
    // method must not hold it while calling them. An unknown player gives an empty optional, which
    // equals no string, not even an empty hash, so the entry is refused.
    bool AddPlayersDailyEntry(const DailyEntry& e, const std::string& hash) override {
        if (PlayerSecretHash(e.userid) != hash) {
            return false;
        }
        AddDailyEntry(e);
        return true;
    }
    bool PutPlayersWeeklyEntry(const WeeklyEntry& e, const std::string& hash) override {
        if (PlayerSecretHash(e.userid) != hash) {
            return false;
        }
        PutWeeklyEntry(e);
        return true;
    }
    // The result tells whether the player's hash matched, not whether the ticket was kept: with
    // 1000 tickets held it still returns true. The lock is taken after the hash check because
    // PlayerSecretHash locks too.
    bool AddPlayersDayTicket(const DayTicket& t, const std::string& hash) override {
        if (PlayerSecretHash(t.userid) != hash) {
            return false;
        }
        std::lock_guard lock(mutex_);
        if (tickets_.size() < 1000) {
            tickets_[t.ticket] = t;
        }
        return true;
    }
    // Removes tickets of days before `firstDayKept`, in the order of the ticket text, and stops
    // after `limit` of them. With three old tickets and a limit of 2 it returns 2 and leaves the
    // third for the next call.
    int64_t SweepDayTickets(int64_t firstDayKept, int64_t limit) override {
        std::lock_guard lock(mutex_);
        int64_t swept = 0;
        for (auto it = tickets_.begin(); it != tickets_.end() && swept < limit;) {
            if (it->second.dayNumber < firstDayKept) {
                // erase gives the iterator after the removed ticket; stepping on from the erased
                // one would be undefined.
                it = tickets_.erase(it);
                ++swept;
            } else {
                ++it;
            }
        }
        return swept;
    }
    std::optional<DayTicket> FindDayTicket(const std::string& ticket) override {
        std::lock_guard lock(mutex_);
        const auto it = tickets_.find(ticket);
        return it == tickets_.end() ? std::nullopt : std::optional<DayTicket>(it->second);
    }
    // A ticket is good for one entry, and only for the player it was given to. It is marked as
    // used before the entry is added, and stays used even if the full store then drops the entry.
    bool AddTicketedDailyEntry(const DailyEntry& e, const std::string& ticket, const std::string& hash) override {
        if (PlayerSecretHash(e.userid) != hash) {
            return false;
        }
        {
            // Testing and marking the ticket under one lock keeps two calls from both spending it.
            // The inner block ends the lock before AddDailyEntry takes the same mutex.
            std::lock_guard lock(mutex_);
            const auto it = tickets_.find(ticket);
            if (it == tickets_.end() || it->second.used || it->second.userid != e.userid) {
                return false;
            }
            it->second.used = true;
        }
        AddDailyEntry(e);
        return true;
    }
    std::vector<DailyEntry> DailyEntries(const std::string& date) override {
        return Where(daily_, [&](const DailyEntry& e) { return e.date == date; });
    }
    std::vector<WeeklyEntry> WeeklyEntries(const std::string& date) override {
        return Where(weekly_, [&](const WeeklyEntry& e) { return e.date == date; });
    }
    std::vector<DailyEntry> TopDailyEntries(const std::string& date, int weekday, int64_t limit) override {
        return Top(Where(daily_, [&](const DailyEntry& e) { return e.date == date && e.weekdayIndex == weekday; }),
                   limit);
    }
    std::vector<WeeklyEntry> TopWeeklyEntries(const std::string& date, int64_t limit) override {
        return Top(WeeklyEntries(date), limit);
    }
    std::vector<DailyEntry> PlayersDailyEntries(const std::string& date, const std::string& userid) override {
        return Where(daily_, [&](const DailyEntry& e) { return e.date == date && e.userid == userid; });
    }
    std::vector<WeeklyEntry> PlayersWeeklyEntries(const std::string& date, const std::string& userid) override {
        return Where(weekly_, [&](const WeeklyEntry& e) { return e.date == date && e.userid == userid; });
    }
    int64_t DailyScoresAbove(const std::string& date, int weekday, int64_t score) override {
        return Above(Where(daily_, [&](const DailyEntry& e) { return e.date == date && e.weekdayIndex == weekday; }),
                     score);
    }
    int64_t WeeklyScoresAbove(const std::string& date, int64_t score) override {
        return Above(WeeklyEntries(date), score);
    }
    StoreCounts Counts() override {
        std::lock_guard lock(mutex_);
        return {static_cast<int64_t>(players_.size()), static_cast<int64_t>(daily_.size()),
                static_cast<int64_t>(weekly_.size())};
    }
    void Ping() override {}
    void CheckWritable() override {}

private:
    // Copies the matching entries in the order they are stored. `all` refers to a member vector,
    // so it is read only under the lock taken here; callers must not hold that lock, and `keep`
    // must not call a method that takes it.
    template <class Entry, class Keep> std::vector<Entry> Where(const std::vector<Entry>& all, Keep keep) {
        std::lock_guard lock(mutex_);
        std::vector<Entry> out;
        for (const Entry& e : all) {
            if (keep(e)) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Sorts by falling score, and the stable sort leaves ties in stored order: scores 5, 9, 5 with
    // a limit of 2 give 9 and the earlier 5. `limit` must not be negative, since it becomes an
    // unsigned size.
    template <class Entry> static std::vector<Entry> Top(std::vector<Entry> entries, int64_t limit) {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
        if (static_cast<int64_t>(entries.size()) > limit) {
            entries.resize(static_cast<std::size_t>(limit));
        }
        return entries;
    }
    // Counts different scores, not entries: with 9, 9 and 7, the count above 5 is 2. Players with
    // equal scores therefore push the ones below them down by one place together.
    template <class Entry> static int64_t Above(const std::vector<Entry>& entries, int64_t score) {
        std::set<int64_t> higher;
        for (const Entry& e : entries) {
            if (e.score > score) {
                higher.insert(e.score);
            }
        }
        return static_cast<int64_t>(higher.size());
    }
    // Guards all the members below. It is not recursive, so a method that holds it must not call
    // another that locks.
    std::mutex mutex_;
    std::map<std::string, std::string> players_;
    std::map<std::string, DayTicket> tickets_;
    std::vector<DailyEntry> daily_;
    std::vector<WeeklyEntry> weekly_;
    int64_t next_ = 0;
};

// Accounts kept in memory, bounded; one session (the token of 64 zeros) is signed in from the
// start, so that the requests of an account are reached too.
class MemoryAccountStore final : public AccountStore {
public:
    // Sessions are found by the hash of their token, so the preset one is stored under a hash too.
    // Its expiry of INT64_MAX keeps it valid for the fixed clock of TheService.
    MemoryAccountStore() {
        accounts_["fuzz"] = {1, "Fuzz", "none", std::nullopt};
        sessions_[Sha256Hex(std::string(64, '0'))] = {1, INT64_MAX};
    }
    // An empty result means either that the name key is taken or that more than 100 accounts are
    // held.
    std::optional<int64_t> CreateAccount(const std::string& name, const std::string& key, const std::string& hash,
                                         int64_t) override {
        std::lock_guard lock(mutex_);
        if (accounts_.count(key) != 0 || accounts_.size() > 100) {
            return std::nullopt;
        }
        // Accounts are never removed, so the size plus one is a free id. The preset account has 1,
        // and the first one created here gets 2.
        const int64_t id = static_cast<int64_t>(accounts_.size()) + 1;
        accounts_[key] = {id, name, hash, std::nullopt};
        return id;
    }
    std::optional<AccountData> AccountByNameKey(const std::string& key) override {
        std::lock_guard lock(mutex_);
        const auto it = accounts_.find(key);
        return it == accounts_.end() ? std::nullopt : std::optional(it->second);
    }
    // With 100 sessions held the new one is dropped without a sign, and its token will then find
    // no account.
    void AddSession(const std::string& hash, int64_t id, int64_t expires, int64_t, int64_t) override {
        std::lock_guard lock(mutex_);
        if (sessions_.size() < 100) {
            sessions_[hash] = {id, expires};
        }
    }
    // A session ends at its expiry second: one that expires at 100 is valid at 99 and gone at 100.
    // Expired sessions are not erased here. The account is searched by id because the map is keyed
    // by name.
    std::optional<AccountData> SessionAccount(const std::string& hash, int64_t now) override {
        std::lock_guard lock(mutex_);
        const auto it = sessions_.find(hash);
        if (it == sessions_.end() || it->second.second <= now) {
            return std::nullopt;
        }
        for (const auto& [key, account] : accounts_) {
            if (account.id == it->second.first) {
                return account;
            }
        }
        return std::nullopt;
    }
    void EndSession(const std::string& hash) override {
        std::lock_guard lock(mutex_);
        // The stores live as long as the process, so ending the preset session in one input would
        // shut all later inputs out of the signed-in requests.
        if (hash != Sha256Hex(std::string(64, '0'))) {
            sessions_.erase(hash);
        }
    }
    void LinkWeeklyPlayer(int64_t, const std::string&) override {}
    // Keeps the best score of each account on a board. An equal score changes nothing, so the line
    // keeps its earlier `seq` and its place among ties: 50, then 50, then 60 leaves 60 with a new
    // `seq`.
    BoardStandingData SubmitScore(const std::string& board, int64_t id, int64_t score) override {
        std::lock_guard lock(mutex_);
        auto& line = scores_[{board, id}];
        // `seq_` is raised before it is used, so stored lines start at 1 and a 0 marks the line
        // that operator[] has just made.
        if (line.seq == 0 || score > line.score) {
            line = {id, "Fuzz", score, ++seq_};
        }
        return line;
    }
    int64_t BoardTotal(const std::string& board) override { return static_cast<int64_t>(Board(board).size()); }
    std::optional<BoardStandingData> Standing(const std::string& board, int64_t id) override {
        std::lock_guard lock(mutex_);
        const auto it = scores_.find({board, id});
        return it == scores_.end() ? std::nullopt : std::optional(it->second);
    }
    // Counts lines, ties included, unlike Above in MemoryStore: with 9, 9 and 7, the count above 5
    // is 3. Added to TiedBefore it gives the zero-based place of a line.
    int64_t ScoresAbove(const std::string& board, int64_t score) override {
        const auto lines = Board(board);
        return std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.score > score; });
    }
    int64_t TiedBefore(const std::string& board, const BoardStandingData& at) override {
        const auto lines = Board(board);
        return std::count_if(lines.begin(), lines.end(),
                             [&](const auto& l) { return l.score == at.score && l.seq < at.seq; });
    }
    // Both ends are cut to the size of the board. With 5 lines, offset 4 and limit 2 give the last
    // line alone, and offset 9 gives none. Neither argument should be negative, as both are cast
    // to unsigned.
    std::vector<BoardStandingData> Lines(const std::string& board, int64_t offset, int64_t limit) override {
        const auto lines = Board(board);
        const auto from = std::min<std::size_t>(lines.size(), static_cast<std::size_t>(offset));
        const auto to = std::min<std::size_t>(lines.size(), from + static_cast<std::size_t>(limit));
        return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to)};
    }
    std::vector<BoardStandingData> LinesBefore(const std::string& board, const BoardStandingData& at,
                                               int64_t count) override {
        const auto lines = Board(board);
        const std::size_t place = Place(lines, at);
        // The comparison keeps the unsigned subtraction from wrapping near the top: place 1 with a
        // count of 2 starts at 0 and returns one line.
        const std::size_t from = place > static_cast<std::size_t>(count) ? place - static_cast<std::size_t>(count) : 0;
        return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(place)};
    }
    std::vector<BoardStandingData> LinesAfter(const std::string& board, const BoardStandingData& at,
                                              int64_t count) override {
        const auto lines = Board(board);
        // The added 1 steps over `at` itself, which presumes that `at` is a line of this board.
        // The minimum covers the last line, after which nothing follows.
        const std::size_t from = std::min(lines.size(), Place(lines, at) + 1);
        const std::size_t to = std::min(lines.size(), from + static_cast<std::size_t>(count));
        return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to)};
    }
    std::vector<SavedGameMetaData> SavedGames(int64_t id) override {
        std::lock_guard lock(mutex_);
        std::vector<SavedGameMetaData> found;
        for (const auto& [key, game] : saved_) {
            if (key.first == id) {
                found.push_back(game.current.meta);
            }
        }
        return found;
    }
    // `data` is written only on success. Asking for the previous version of a game saved just once
    // gives nothing, like an unknown name.
    std::optional<SavedGameMetaData> ReadSavedGame(int64_t id, const std::string& name, bool previous,
                                                   std::string& data) override {
        std::lock_guard lock(mutex_);
        const auto it = saved_.find({id, name});
        if (it == saved_.end() || (previous && !it->second.previous)) {
            return std::nullopt;
        }
        const Version& version = previous ? *it->second.previous : it->second.current;
        data = version.data;
        return version.meta;
    }
    std::optional<std::string> SavedGameCover(int64_t id, const std::string& name) override {
        std::lock_guard lock(mutex_);
        const auto it = saved_.find({id, name});
        // An empty cover counts as none, in agreement with the flag that WriteSavedGame puts in
        // the metadata.
        if (it == saved_.end() || it->second.current.cover.empty()) {
            return std::nullopt;
        }
        return it->second.current.cover;
    }
    // A write must name the version it builds on, with 0 for a game not stored yet. If version 3
    // is stored, a write based on 3 becomes 4; a second write based on 3 is refused and gets the
    // metadata of 4 back.
    SavedGameWriteOutcome WriteSavedGame(int64_t id, const SavedGameWriteData& w) override {
        std::lock_guard lock(mutex_);
        const auto it = saved_.find({id, w.name});
        const int64_t stored = it == saved_.end() ? 0 : it->second.current.meta.version;
        // The limit counts the games of all accounts together and stops only new names, so stored
        // games can still be updated when it is reached.
        if (stored != w.baseVersion || (it == saved_.end() && saved_.size() > 20)) {
            return {false, it == saved_.end() ? std::nullopt : std::optional(it->second.current.meta)};
        }
        Version next{{w.name, stored + 1, w.description, w.progress, w.playedTimeMs, w.modified,
                      static_cast<int64_t>(w.data.size()), !w.cover.empty()},
                     w.data, w.cover};
        Game& game = saved_[{id, w.name}];
        // The current version must be moved to `previous` before it is replaced. For a new game
        // `current` is still blank, and keeping it would invent a previous version.
        if (stored > 0) {
            game.previous = game.current;
        }
        game.current = next;
        return {true, next.meta};
    }

private:
    struct Version {
        SavedGameMetaData meta;
        std::string data, cover;
    };
    struct Game {
        Version current;
        std::optional<Version> previous;
    };
    // Returns a sorted copy, so callers can work on it without the lock, and must not hold the
    // lock when they call. Higher scores come first, and ties go to the lower `seq`; as each `seq`
    // is given out once, no two lines compare equal.
    std::vector<BoardStandingData> Board(const std::string& board) {
        std::lock_guard lock(mutex_);
        std::vector<BoardStandingData> lines;
        for (const auto& [key, line] : scores_) {
            if (key.first == board) {
                lines.push_back(line);
            }
        }
        std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            return a.score != b.score ? a.score > b.score : a.seq < b.seq;
        });
        return lines;
    }
    // The zero-based index of `at`, found by counting the lines ahead of it. The condition must
    // match the sort in Board: among (90, 1), (80, 2) and (80, 5), the last has place 2.
    static std::size_t Place(const std::vector<BoardStandingData>& lines, const BoardStandingData& at) {
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.score > at.score || (l.score == at.score && l.seq < at.seq);
        }));
    }
    std::mutex mutex_;
    std::map<std::string, AccountData> accounts_;
    // From token hash to account id and expiry, in that order.
    std::map<std::string, std::pair<int64_t, int64_t>> sessions_;
    std::map<std::pair<std::string, int64_t>, BoardStandingData> scores_;
    int64_t seq_ = 0;
    std::map<std::pair<int64_t, std::string>, Game> saved_;
};

// Everything here is built on the first call and kept for the process, so an input can meet
// players, scores and sessions left by earlier ones. The stores are declared before the service,
// so they are destroyed after it.
Service& TheService() {
    static MemoryStore store;
    static MemoryAccountStore accounts;
    static Service service(store, [] {
        ServiceOptions options;
        options.rateLimitPerMinute = 0;
        options.boardEntries = 5;
        options.pageLines = 2;
        options.boardCacheTime = std::chrono::milliseconds(0);
        // A fixed time keeps the result of an input from depending on when it is run.
        options.clock = [] { return int64_t{1704715200}; };
        options.log = [](const std::string&) {};
        options.accountStore = &accounts;
        // The game itself is not built into the fuzzer: a stand-in reads the moves as the
        // replay does and ends there.
        namespace sim = tessmoor::sim;
        options.replayWeeklyGame = [](const sim::WeeklyReplayRequest& request) -> sim::WeeklyReplayOutcome {
            std::string fault;
            // Both ways out are refusals, so no replay is ever reported as a finished game; the
            // fault only tells unreadable moves from readable ones.
            if (!tessmoor::protocol::ReadReplayMoves(request.moves, fault))
                return sim::ReplayRefusal{sim::ReplayFault::unreadableMoves, fault};
            return sim::ReplayRefusal{sim::ReplayFault::notEnded, "not played"};
        };
        options.accounts.passwordCost = PasswordCost::Test;
        options.accounts.accountsPerMinute = 0;
        options.accounts.scoresPerMinute = 0;
        return options;
    }());
    return service;
}

// Checks what the decoders promise about any text they accept. A form that fails to parse promises
// nothing, so it ends the check; calls whose results are unused are made only to run their code on
// the value.
void CheckFields(std::string_view text) {
    const FormParse form = ParseForm(text);
    if (!form.error.empty()) {
        return;
    }
    for (const auto& [name, value] : form.fields) {
        if (!IsValidUtf8(name) || !IsValidUtf8(value)) {
            // The trap kills the process, which libFuzzer reports as a crash together with the
            // input.
            __builtin_trap();
        }
        CheckUserName(value);
        CheckUserId(value);
        // An empty result is a proper refusal; only an accepted score must lie between 0 and
        // `maxScore`.
        if (const auto score = ParseScore(value); score && (*score < 0 || *score > maxScore)) {
            __builtin_trap();
        }
        IsWeeklyScoresText(value);
        if (const WeekDateParse date = ParseWeekDate(value); date.date && Weekday(*date.date) != 1) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckFields(bytes);

    http::request_parser<http::string_body> parser;
    // The limits must be set before the first put. A message that exceeds one ends with an error
    // in the loop below.
    parser.header_limit(8 * 1024);
    parser.body_limit(8 * 1024);
    boost::beast::error_code ec;
    std::size_t used = 0;
    // put may return after the header with bytes left over, so the rest is offered again until the
    // message is complete or the input is used up.
    while (used < size && !parser.is_done()) {
        const std::size_t took = parser.put(boost::asio::buffer(data + used, size - used), ec);
        // need_more only says that the message is unfinished, so it is cleared. If no byte was
        // taken either, offering the same bytes again would loop for ever.
        if (ec == http::error::need_more) {
            ec = {};
            if (took == 0) {
                break;
            }
        } else if (ec) {
            return 0;
        }
        used += took;
        if (took == 0) {
            break;
        }
    }
    if (!parser.is_done()) {
        // The connection's end, as the server's read tells it to the parser.
        if (!parser.got_some()) {
            return 0;
        }
        parser.put_eof(ec);
        // A message cut short, such as 4 body bytes under a Content-Length of 10, is dropped here
        // and never reaches the service.
        if (ec || !parser.is_done()) {
            return 0;
        }
    }
    http::request<http::string_body>& request = parser.get();
    std::string problem;
    static const TrustedProxies proxies = *TrustedProxies::Parse("127.0.0.1,::1", problem);
    const auto forwarded = request.find("X-Forwarded-For");
    // The peer address is on the proxy list just above, so that the X-Forwarded-For text from the
    // input is taken into account.
    const std::string client = proxies.ClientOf(
        boost::asio::ip::make_address("127.0.0.1"),
        forwarded == request.end() ? std::string_view() : std::string_view(forwarded->value().data(), forwarded->value().size()));
    const std::string target(request.target());
    CheckFields(request.body());
    // Passes what follows the first question mark: "/a?b=1" gives "b=1". Without one, substr
    // starts at the end and gives an empty text.
    CheckFields(target.substr(target.find('?') == std::string::npos ? target.size() : target.find('?') + 1));
    const auto authorization = request.find(http::field::authorization);
    const ServiceResponse response = TheService().Handle(
        {std::string(request.method_string()), target, request.body(), client,
         authorization == request.end() ? std::string() : std::string(authorization->value())});
    // Every answer is a status the service means to give, and a refusal says why: the account
    // requests in JSON, the others in a line of text.
    if (response.status < 200 || response.status > 599) {
        __builtin_trap();
    }
    if (response.status >= 400) {
        if (target.rfind(accountApiPath, 0) == 0) {
            // With exceptions turned off, a body that is not JSON gives a discarded value. That is
            // no object, so it trips the check below instead of throwing.
            const auto refusal = nlohmann::json::parse(response.Body(), nullptr, false);
            if (!refusal.is_object() || !refusal.contains("error") || !refusal.contains("message")) {
                __builtin_trap();
            }
        } else if (response.Body().rfind("ERROR: ", 0) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
