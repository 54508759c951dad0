// libFuzzer target: bytes off the wire through the request parser with the service's limits,
// and what parses through the service over a store in memory; the same bytes also go to the
// form decoder and the field checks directly. Built and run by scripts/fuzz.sh, not by the
// tests.
#include "Calendar.h"
#include "ClientAddress.h"
#include "Form.h"
#include "Service.h"

#include <boost/asio/buffer.hpp>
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
    void AddDailyEntry(const DailyEntry& e) override {
        std::lock_guard lock(mutex_);
        if (daily_.size() < 1000) {
            daily_.push_back(e);
            daily_.back().id = ++next_;
        }
    }
    void PutWeeklyEntry(const WeeklyEntry& e) override {
        std::lock_guard lock(mutex_);
        for (WeeklyEntry& w : weekly_) {
            if (w.date == e.date && w.userid == e.userid) {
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
    std::optional<DayTicket> FindDayTicket(const std::string& ticket) override {
        std::lock_guard lock(mutex_);
        const auto it = tickets_.find(ticket);
        return it == tickets_.end() ? std::nullopt : std::optional<DayTicket>(it->second);
    }
    bool AddTicketedDailyEntry(const DailyEntry& e, const std::string& ticket, const std::string& hash) override {
        if (PlayerSecretHash(e.userid) != hash) {
            return false;
        }
        {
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
    template <class Entry> static std::vector<Entry> Top(std::vector<Entry> entries, int64_t limit) {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.score > b.score; });
        if (static_cast<int64_t>(entries.size()) > limit) {
            entries.resize(static_cast<std::size_t>(limit));
        }
        return entries;
    }
    template <class Entry> static int64_t Above(const std::vector<Entry>& entries, int64_t score) {
        std::set<int64_t> higher;
        for (const Entry& e : entries) {
            if (e.score > score) {
                higher.insert(e.score);
            }
        }
        return static_cast<int64_t>(higher.size());
    }
    std::mutex mutex_;
    std::map<std::string, std::string> players_;
    std::map<std::string, DayTicket> tickets_;
    std::vector<DailyEntry> daily_;
    std::vector<WeeklyEntry> weekly_;
    int64_t next_ = 0;
};

Service& TheService() {
    static MemoryStore store;
    static Service service(store, [] {
        ServiceOptions options;
        options.rateLimitPerMinute = 0;
        options.boardEntries = 5;
        options.pageLines = 2;
        options.boardCacheTime = std::chrono::milliseconds(0);
        options.clock = [] { return int64_t{1704715200}; };
        options.log = [](const std::string&) {};
        return options;
    }());
    return service;
}

void CheckFields(std::string_view text) {
    const FormParse form = ParseForm(text);
    if (!form.error.empty()) {
        return;
    }
    for (const auto& [name, value] : form.fields) {
        if (!IsValidUtf8(name) || !IsValidUtf8(value)) {
            __builtin_trap();
        }
        CheckUserName(value);
        CheckUserId(value);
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
    parser.header_limit(8 * 1024);
    parser.body_limit(8 * 1024);
    boost::beast::error_code ec;
    std::size_t used = 0;
    while (used < size && !parser.is_done()) {
        const std::size_t took = parser.put(boost::asio::buffer(data + used, size - used), ec);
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
        if (ec || !parser.is_done()) {
            return 0;
        }
    }
    http::request<http::string_body>& request = parser.get();
    std::string problem;
    static const TrustedProxies proxies = *TrustedProxies::Parse("127.0.0.1,::1", problem);
    const auto forwarded = request.find("X-Forwarded-For");
    const std::string client = proxies.ClientOf(
        boost::asio::ip::make_address("127.0.0.1"),
        forwarded == request.end() ? std::string_view() : std::string_view(forwarded->value().data(), forwarded->value().size()));
    const std::string target(request.target());
    CheckFields(request.body());
    CheckFields(target.substr(target.find('?') == std::string::npos ? target.size() : target.find('?') + 1));
    const ServiceResponse response =
        TheService().Handle({std::string(request.method_string()), target, request.body(), client});
    // Every answer is a status the service means to give, and a refusal says why.
    if (response.status < 200 || response.status > 599) {
        __builtin_trap();
    }
    if (response.status >= 400 && response.Body().rfind("ERROR: ", 0) != 0) {
        __builtin_trap();
    }
    return 0;
}
