/*
 * Answers the HTTP requests of the leaderboard service: time, player ids, score uploads, day
 * tickets, board documents, promotion files and the board page. CostOf tells what a request will
 * cost, HandleIfReady answers from what is already in memory or passes, and Handle does the full
 * work, including calls to the store. Uploads go through the rate limit, the form checks and the
 * owner check before the store writes, and then drop the cached board they changed. Boards are
 * built once by MakeBoard and shared unchanged between downloads and pages. The page table and the
 * error log each have a mutex of their own.
 */
#include "Service.h"

#include "Calendar.h"
#include "ClientAddress.h"
#include "Form.h"
#include "Secrets.h"
#include "WeeklyReplay.h"
#include "protocol/DayTicket.h"
#include "protocol/LeaderboardPaths.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <type_traits>
#include <variant>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tessmoor::server {

namespace {

using protocol::dailyDownloadPath;
using protocol::dailyUploadPath;
using protocol::weeklyDownloadPath;
using protocol::weeklyUploadPath;
constexpr const char* weeklyPath = protocol::weeklyChallengePath;
constexpr const char* promoIconsPath = "/CrossPromo/icons/";

ServiceResponse Text(unsigned status, std::string body) {
    ServiceResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

ServiceResponse Refuse(unsigned status, const std::string& reason) {
    return Text(status, "ERROR: " + reason + "\n");
}

ServiceResponse Html(std::string body) {
    ServiceResponse response;
    response.contentType = "text/html; charset=utf-8";
    response.body = std::move(body);
    return response;
}

// Seconds since 1970 by the system's clock; the constructor takes this when the options bring no
// clock.
int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The form of a POST request, or the answer that refuses it.
struct CheckedForm {
    // Filled only when there is no refusal, so a caller must look at `refusal` first.
    std::map<std::string, std::string> fields;
    std::optional<ServiceResponse> refusal;
};

// On success each name in `required` is in `fields`, which is what lets CheckUpload use at()
// without a test. A field may still be empty: only its presence is checked here, and the value of
// `action`.
CheckedForm ReadForm(const ServiceRequest& request, const std::vector<std::string>& required,
                     const std::string& action) {
    CheckedForm form;
    FormParse parsed = ParseForm(request.body);
    if (!parsed.error.empty()) {
        form.refusal = Refuse(400, parsed.error);
        return form;
    }
    for (const std::string& name : required) {
        if (parsed.fields.find(name) == parsed.fields.end()) {
            form.refusal = Refuse(400, "the form field \"" + name + "\" is missing");
            return form;
        }
    }
    if (parsed.fields["action"] != action) {
        form.refusal = Refuse(400, "the form field \"action\" must be \"" + action + "\"");
        return form;
    }
    form.fields = std::move(parsed.fields);
    return form;
}

// One entry of a leaderboard document: every member a JSON string. `rank` is the entry's rank
// on its board (a daily entry's board is its weekday), so that a player far down still reads
// the true rank of the own line.
std::string EntryJson(const DailyEntry& e, int64_t rank) {
    // Numbers go out as strings too, so a score of 120 is written "120". A user name with bytes
    // that are not UTF-8 gets replacement characters, where dump would otherwise throw and cost
    // the whole document.
    return nlohmann::json{{"userid", e.userid},
                          {"username", e.username},
                          {"score", std::to_string(e.score)},
                          {"date", e.date},
                          {"weekdayIndex", std::to_string(e.weekdayIndex)},
                          {"rank", std::to_string(rank)},
                          {protocol::checkedMember, e.checked ? "1" : "0"}}
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string EntryJson(const WeeklyEntry& e, int64_t rank) {
    return nlohmann::json{{"userid", e.userid},
                          {"username", e.username},
                          {"score", std::to_string(e.score)},
                          {"date", e.date},
                          {"weeklyScores", e.weeklyScores},
                          {"rank", std::to_string(rank)},
                          {protocol::checkedMember, e.checked ? "1" : "0"}}
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Download takes a finished document apart by the lengths of these two texts, so MakeBoard must
// begin and end it with exactly them.
constexpr std::string_view documentHead = "{\"weeklyChallengeHighscoreData\":[";
constexpr std::string_view documentTail = "]}";
// Rendered board pages kept; past this the kept ones are dropped.
constexpr std::size_t maxCachedPages = 64;

template <class Entry> struct Ranked {
    Entry entry;
    int64_t rank = 0;
};

// Entries in rank order get their ranks: equal scores share a rank and the next lower score
// takes the next number.
template <class Entry> std::vector<Ranked<Entry>> RankInOrder(std::vector<Entry> entries) {
    std::vector<Ranked<Entry>> ranked;
    ranked.reserve(entries.size());
    int64_t rank = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The entry before has been moved from by now, but a move takes its strings and leaves the
        // number in `score` as it was.
        if (i == 0 || entries[i].score != entries[i - 1].score) {
            ++rank;
        }
        ranked.push_back({std::move(entries[i]), rank});
    }
    return ranked;
}

// Compared by the entry's id, since two entries may well share a score or a name.
template <class Entry> bool Holds(const std::vector<Ranked<Entry>>& lines, const Entry& entry) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.entry.id == entry.id; });
}

// Where a route goes; null for a path that is not served.
struct Route {
    const char* path;
    bool post;
    RouteCost cost;
};
// Paths are compared whole; the icons and the account API go by prefix and are handled before this
// table is asked. A new row also needs its own branch in Handle, which answers whatever is left
// over with the weekly page.
constexpr Route routes[] = {{"/time.php", false, RouteCost::Immediate},
                            {"/id/getID.php", false, RouteCost::Work},
                            {dailyUploadPath, true, RouteCost::Work},
                            {weeklyUploadPath, true, RouteCost::Work},
                            {protocol::dayTicketPath, true, RouteCost::Work},
                            {dailyDownloadPath, true, RouteCost::Work},
                            {weeklyDownloadPath, true, RouteCost::Work},
                            {"/CrossPromo/CrossPromoGameDataJson.txt", false, RouteCost::Work},
                            {"/newsletter/", false, RouteCost::Immediate},
                            {"/health", false, RouteCost::Health},
                            {weeklyPath, false, RouteCost::Work}};

// The pointer leads into the constant table, so it stays good for the whole run and nobody frees
// it.
const Route* FindRoute(std::string_view path) {
    for (const Route& r : routes) {
        if (path == r.path) {
            return &r;
        }
    }
    return nullptr;
}

bool MethodFits(const Route& route, const std::string& method) {
    // HEAD is taken wherever GET is; a POST route takes nothing else.
    return route.post ? method == "POST" : method == "GET" || method == "HEAD";
}

// A negative specific limit means "not set". LimitOr(-1, 60) is 60, while LimitOr(0, 60) stays 0
// and so turns that one limiter off.
int LimitOr(int specific, int common) {
    return specific >= 0 ? specific : common;
}

} // namespace

// Works for element text and for attribute values in either kind of quotes. One pass over the
// input, so the "&" of a replacement is not escaped again; text that is already escaped would be,
// "&lt;" turning into "&amp;lt;".
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Must sort requests the way Handle does, or a slow request is announced as a quick one. An
// unknown path or a wrong method is Immediate because Handle merely refuses it.
RouteCost CostOf(const std::string& method, const std::string& target) {
    // Without a "?" find gives npos and substr keeps the whole target; "/health?x=1" becomes
    // "/health".
    const std::string_view path = std::string_view(target).substr(0, target.find('?'));
    if (path.substr(0, accountApiPath.size()) == accountApiPath) {
        return HashesPassword(method, std::string(path)) ? RouteCost::Password : RouteCost::Work;
    }
    if (path.substr(0, std::string_view(promoIconsPath).size()) == promoIconsPath) {
        // A picture read from the disk.
        return RouteCost::Work;
    }
    const Route* route = FindRoute(path);
    if (route == nullptr || !MethodFits(*route, method)) {
        return RouteCost::Immediate;
    }
    return route->cost;
}

// One week's daily or weekly board, handed out as const once it is made, so several requests can
// read it at the same time without a lock. `document` is the JSON answer; the ranked lines serve
// the HTML page and the search for a player's own entries.
struct Service::Board {
    // The daily board: weekday 1 to 6 at 0 to 5. The weekly board: all at 0.
    std::array<std::vector<Ranked<DailyEntry>>, 6> days;
    std::vector<Ranked<WeeklyEntry>> week;
    std::shared_ptr<const std::string> document;
};

// The limiters read `options_`, not the parameter, which has been moved from. Members are
// initialised in the order the class declares them, so `options_` has to stand before the limiters
// there.
Service::Service(Store& store, ServiceOptions options)
    : store_(store), options_(std::move(options)),
      idLimiter_(LimitOr(options_.idsPerMinute, options_.rateLimitPerMinute)),
      uploadLimiter_(LimitOr(options_.uploadsPerMinute, options_.rateLimitPerMinute)),
      pageLimiter_(LimitOr(options_.pagesPerMinute, options_.rateLimitPerMinute)),
      boards_(options_.boardCacheTime, 256) {
    // The defaults for clock and log come first: the account routes are handed the clock below,
    // and the ticket sweep uses both.
    if (!options_.clock) {
        options_.clock = SystemSeconds;
    }
    if (!options_.log) {
        options_.log = [](const std::string& line) { std::fprintf(stderr, "tessmoor-server: %s\n", line.c_str()); };
    }
    // BoardPage divides by the number of lines on a page, so a zero from the options must not get
    // through.
    options_.boardEntries = std::max<int64_t>(1, options_.boardEntries);
    options_.pageLines = std::max<int64_t>(1, options_.pageLines);
    store_.ShowUncheckedEntries(options_.allowUncheckedScores);
    // Without an account store `accounts_` stays null, and AccountAnswer then says that accounts
    // are off.
    if (options_.accountStore != nullptr) {
        accounts_ = std::make_unique<AccountRoutes>(store_, *options_.accountStore, options_.accounts, options_.clock);
    }
    // An interval of zero or less means no sweep in the background; SweepDayTickets can still be
    // called directly.
    if (options_.ticketSweepInterval.count() > 0) {
        ticketSweep_ = std::make_unique<PeriodicTask>(
            options_.ticketSweepInterval, [this] { SweepDayTickets(); },
            [this](const std::string& error) { LogStoreError("the sweep of old day tickets failed: " + error); });
    }
}

// Removes the tickets of days that have closed and returns how many went. With 2300 of them the
// store is called three times, for 1000, 1000 and 300, and the short last step ends the loop. With
// exactly 2000 a third call that removes nothing ends it.
int64_t Service::SweepDayTickets() {
    // Tickets go in steps of this many, each its own short write between the uploads.
    constexpr int64_t step = 1000;
    // Read once, so that the border does not move while the steps run.
    const int64_t firstDayKept = FirstOpenDay(options_.clock());
    int64_t swept = 0;
    while (true) {
        const int64_t gone = store_.SweepDayTickets(firstDayKept, step);
        swept += gone;
        if (gone < step)
            return swept;
    }
}

// Has its own catch blocks because a failure here is answered in the manner of the account routes,
// not with the leaderboard's refusal texts.
ServiceResponse Service::AccountAnswer(const ServiceRequest& request) {
    if (!accounts_) {
        return AccountsOff();
    }
    try {
        return accounts_->Handle(request);
    } catch (const StoreError& error) {
        LogStoreError(error.what());
        return AccountStoreUnavailable();
    } catch (const std::exception& error) {
        LogStoreError(std::string("unexpected failure: ") + error.what());
        return AccountFailed();
    }
}

// Icons and account requests leave early by their prefix. The rest must be in the route table: an
// unknown path gets 404 and a known path with the wrong method 405, both before any rate limit is
// touched.
ServiceResponse Service::Handle(const ServiceRequest& request) {
    const auto question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string query =
        question == std::string::npos ? std::string() : request.target.substr(question + 1);
    // Another method on an icon path is not taken here and goes on to the route table, which has
    // no row for it.
    if (path.rfind(promoIconsPath, 0) == 0 && (request.method == "GET" || request.method == "HEAD")) {
        return CrossPromoIcon(path.substr(std::string_view(promoIconsPath).size()));
    }
    if (path.rfind(accountApiPath, 0) == 0) {
        return AccountAnswer(request);
    }
    const Route* route = FindRoute(path);
    if (route == nullptr) {
        return Refuse(404, "there is nothing at " + path);
    }
    if (!MethodFits(*route, request.method)) {
        ServiceResponse refusal =
            Refuse(405, std::string("use ") + (route->post ? "POST" : "GET") + " for " + path);
        // HTTP asks for an Allow header with a 405; HEAD is named as well, since MethodFits takes
        // it.
        refusal.headers.emplace_back("Allow", route->post ? "POST" : "GET, HEAD");
        return refusal;
    }
    try {
        if (path == "/time.php")
            return Time();
        if (path == "/id/getID.php")
            return NewPlayerId(request);
        if (path == dailyUploadPath)
            return DailyUpload(request);
        if (path == weeklyUploadPath)
            return WeeklyUpload(request);
        if (path == protocol::dayTicketPath)
            return DayTicketRequest(request);
        if (path == dailyDownloadPath)
            return Download(request, true);
        if (path == weeklyDownloadPath)
            return Download(request, false);
        if (path == "/CrossPromo/CrossPromoGameDataJson.txt")
            return CrossPromo();
        if (path == "/newsletter/")
            return Newsletter();
        if (path == "/health")
            return Health();
        // Only the weekly page is left of the table's rows. With `true` BoardPage gives an answer
        // on each of its ways out, so the result can be dereferenced.
        return *BoardPage(request, query, true);
    } catch (const StoreError& error) {
        // The store's failure becomes 503, which tells the client that a later try may work; any
        // other exception becomes 500. The cause goes to the log and not to the client.
        LogStoreError(error.what());
        return Refuse(503, "the leaderboard storage is unavailable, nothing was stored");
    } catch (const std::exception& error) {
        LogStoreError(std::string("unexpected failure: ") + error.what());
        return Refuse(500, "the service failed on this request, nothing was stored");
    }
}

// Say a store fails with one cause at 0, 10, 20 and 70 seconds. The first is written, the next two
// are counted, and the last writes "came 2 more times" before its own line. The count is told only
// when a later failure gets past the check, so repeats at the very end of a fault stay untold
// until then. Two causes that alternate are each written.
void Service::LogStoreError(const std::string& cause) {
    // A store that fails fails for every request: one line per cause and minute, with the
    // count of the ones not told.
    const auto now = std::chrono::steady_clock::now();
    // Held while the log is called too, so the line with the count and the new failure stay
    // together when several threads fail at once.
    std::lock_guard lock(logMutex_);
    if (cause == lastError_ && now - lastErrorTold_ < std::chrono::minutes(1)) {
        ++lastErrorRepeats_;
        return;
    }
    if (lastErrorRepeats_ > 0) {
        options_.log("the same failure came " + std::to_string(lastErrorRepeats_) + " more times: " + lastError_);
    }
    options_.log("store failure: " + cause);
    lastError_ = cause;
    lastErrorRepeats_ = 0;
    lastErrorTold_ = now;
}

ServiceResponse Service::Time() {
    return Text(200, ServiceTimeText(options_.clock()));
}

// Makes a new player. The id goes out as the body and the secret in a header, this one time: the
// store gets just the digest, so the secret cannot be given out again.
ServiceResponse Service::NewPlayerId(const ServiceRequest& request) {
    if (!idLimiter_.Allow(ClientBucket(request.peer))) {
        return Refuse(429, "too many id requests from this address, try again later");
    }
    // Two hex digits a byte: the id has 32 characters and the secret 64.
    const std::string userid = RandomHex(16);
    const std::string secret = RandomHex(32);
    // Stored before the answer is built. If the store throws, the client gets no id that the
    // service does not know.
    store_.AddPlayer(userid, Sha256Hex(secret));
    ServiceResponse response = Text(200, userid);
    response.headers.emplace_back(playerSecretHeader, secret);
    // A cached answer would hand one player's id and secret to somebody else.
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

namespace {

// The checks both uploads share: the player, the name, the score and the week. The secret is
// checked by the store in the same step as the write.
struct Upload {
    std::string userid, username, date, secretHash;
    int64_t score = 0;
};

// Fills `upload` and returns nothing when all is well, otherwise the refusal for the first field
// that fails. The fields must have passed ReadForm, as at() throws for a missing one. After a
// refusal `upload` is only partly filled.
std::optional<ServiceResponse> CheckUpload(const std::map<std::string, std::string>& fields, Upload& upload) {
    upload.userid = fields.at("userid");
    upload.username = fields.at("username");
    if (const std::string problem = CheckUserId(upload.userid); !problem.empty()) {
        return Refuse(400, problem);
    }
    if (const std::string problem = CheckUserName(upload.username); !problem.empty()) {
        return Refuse(400, problem);
    }
    const auto score = ParseScore(fields.at("score"));
    if (!score) {
        return Refuse(400, "score must be a whole number from 0 to " + std::to_string(maxScore));
    }
    upload.score = *score;
    const WeekDateParse date = ParseWeekDate(fields.at("date"));
    if (!date.date) {
        return Refuse(400, date.error);
    }
    // Written anew from the parsed date, so that this text is the one form of the week used for
    // the store and for the cache keys.
    upload.date = WeekDateText(*date.date);
    upload.secretHash = Sha256Hex(fields.at(userSecretField));
    return std::nullopt;
}

ServiceResponse NotTheOwner() {
    return Refuse(403, "the player id and its secret do not match");
}

// Both kinds of board share one cache; the letter in front keeps the daily and the weekly board of
// the same week apart.
std::string BoardKey(const std::string& week, bool daily) {
    return (daily ? "d" : "w") + week;
}

} // namespace

// Stores one day's score. An upload with a day ticket is played again before it counts; one
// without a ticket is stored as unchecked, if the options allow that. Cheap checks come first and
// the replay last.
ServiceResponse Service::DailyUpload(const ServiceRequest& request) {
    if (!uploadLimiter_.Allow(ClientBucket(request.peer))) {
        return Refuse(429, "too many uploads from this address, try again later");
    }
    CheckedForm form =
        ReadForm(request, {"action", "username", "userid", "score", "weekdayIndex", "date", userSecretField},
                 "update");
    if (form.refusal) {
        return *form.refusal;
    }
    const std::string& weekday = form.fields["weekdayIndex"];
    // Exactly one character from 1 to 6 is let through, which is what makes the subtraction of '0'
    // below give the day: '3' becomes 3.
    if (weekday.size() != 1 || weekday[0] < '1' || weekday[0] > '6') {
        return Refuse(400, "weekdayIndex must be 1 (Monday) to 6 (Saturday)");
    }
    Upload upload;
    if (auto refusal = CheckUpload(form.fields, upload)) {
        return *refusal;
    }
    // Dereferenced without a test because the text was made by WeekDateText; ParseWeekDate has to
    // go on reading what that function writes.
    const WeekDate monday = *ParseWeekDate(upload.date).date;
    const int day = weekday[0] - '0';
    DailyEntry entry{upload.userid, upload.username, upload.score, upload.date, day};
    const auto ticket = form.fields.find(protocol::ticketField);
    if (ticket == form.fields.end()) {
        // An older client's upload: taken as it always was, marked unchecked, only where the
        // operator allows it.
        if (!options_.allowUncheckedScores) {
            return Refuse(400, std::string("the form fields \"") + protocol::ticketField + "\" and \"" +
                                   protocol::movesField +
                                   "\" are missing: this service takes only scores it has checked by playing the "
                                   "game again on the player's day ticket");
        }
        entry.checked = false;
        if (!store_.AddPlayersDailyEntry(entry, upload.secretHash)) {
            return NotTheOwner();
        }
    } else {
        if (auto closed = CheckDayOpen(monday, day, options_.clock())) {
            return Refuse(closed->status, closed->reason);
        }
        // The owner first: a stranger's upload costs no replay.
        const std::optional<std::string> hash = store_.PlayerSecretHash(upload.userid);
        // An unknown player gets the same answer as a wrong secret, so the reply does not tell
        // which ids exist.
        if (!hash || !ConstantTimeEquals(*hash, upload.secretHash)) {
            return NotTheOwner();
        }
        const auto moves = form.fields.find(protocol::movesField);
        // A ticket of the wrong length is not looked up and is passed on as one that was not
        // found. Missing moves are passed on as an empty text. Either way ReplayDailyUpload
        // decides on the refusal.
        const auto replayed =
            ReplayDailyUpload(ticket->second.size() == protocol::dayTicketLength ? store_.FindDayTicket(ticket->second)
                                                                                  : std::nullopt,
                              upload.userid, monday, day, upload.score,
                              moves == form.fields.end() ? std::string() : moves->second, options_.replayWeeklyGame);
        if (const auto* refusal = std::get_if<Refusal>(&replayed)) {
            return Refuse(refusal->status, refusal->reason);
        }
        // Two uploads with the same ticket can both get through the replay while neither is
        // stored. That is why the result of this write counts, and not the look-up before it.
        if (!store_.AddTicketedDailyEntry(entry, ticket->second, upload.secretHash)) {
            return Refuse(409, "the day ticket was used already: every game needs a ticket of its own");
        }
    }
    // Comes after the write: the other way round, a request in between could put the board without
    // the new entry back into the cache. Rendered pages need no such call, as BoardPage compares
    // the boards they were made from.
    boards_.Forget(BoardKey(upload.date, true));
    return Text(200, "RESULT_OK");
}

// Gives a player a ticket for one day's game. It draws on the same limit as the uploads, so a game
// that is fetched and then uploaded takes two requests from the client's bucket.
ServiceResponse Service::DayTicketRequest(const ServiceRequest& request) {
    if (!uploadLimiter_.Allow(ClientBucket(request.peer))) {
        return Refuse(429, "too many requests from this address, try again later");
    }
    FormParse parsed = ParseForm(request.body);
    if (!parsed.error.empty()) {
        return Refuse(400, parsed.error);
    }
    // Checked here and not by ReadForm, because this form has no `action` field.
    for (const char* name : {"userid", userSecretField, "date", "weekdayIndex"}) {
        if (parsed.fields.find(name) == parsed.fields.end()) {
            return Refuse(400, std::string("the form field \"") + name + "\" is missing");
        }
    }
    const std::string& userid = parsed.fields["userid"];
    if (const std::string problem = CheckUserId(userid); !problem.empty()) {
        return Refuse(400, problem);
    }
    const WeekDateParse date = ParseWeekDate(parsed.fields["date"]);
    if (!date.date) {
        return Refuse(400, date.error);
    }
    const std::string& weekday = parsed.fields["weekdayIndex"];
    if (weekday.size() != 1 || weekday[0] < '1' || weekday[0] > '6') {
        return Refuse(400, "weekdayIndex must be 1 (Monday) to 6 (Saturday)");
    }
    // The day must be open now, and DailyUpload asks the same again when the score arrives: a
    // ticket does not keep its day open.
    if (auto closed = CheckDayOpen(*date.date, weekday[0] - '0', options_.clock())) {
        return Refuse(closed->status, closed->reason);
    }
    const DayTicket ticket = NewDayTicket(userid, *date.date, weekday[0] - '0');
    // The ticket is stored before it is handed out, since the upload will look it up in the store.
    // The secret goes along as a digest, and a false result is taken as a mismatch of player and
    // secret.
    if (!store_.AddPlayersDayTicket(ticket, Sha256Hex(parsed.fields[userSecretField]))) {
        return NotTheOwner();
    }
    ServiceResponse response = Text(200, DayTicketAnswer(ticket));
    response.contentType = "application/json";
    // A ticket belongs to one player and one game, so no cache may give it out a second time.
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

// Stores a player's result for the week, worked out from the daily entries in the store. The daily
// scores must therefore be uploaded first.
ServiceResponse Service::WeeklyUpload(const ServiceRequest& request) {
    if (!uploadLimiter_.Allow(ClientBucket(request.peer))) {
        return Refuse(429, "too many uploads from this address, try again later");
    }
    CheckedForm form =
        ReadForm(request, {"action", "username", "userid", "score", "weeklyScores", "date", userSecretField},
                 "update");
    if (form.refusal) {
        return *form.refusal;
    }
    const std::string& weeklyScores = form.fields["weeklyScores"];
    if (!IsWeeklyScoresText(weeklyScores)) {
        return Refuse(400, "weeklyScores must be " + std::to_string(weeklyScoresMinParts) + " to " +
                               std::to_string(weeklyScoresMaxParts) + " scores from 0 to " +
                               std::to_string(maxScore) + " joined by \",\"");
    }
    Upload upload;
    if (auto refusal = CheckUpload(form.fields, upload)) {
        return *refusal;
    }
    // The entry is the service's own sum of the daily entries it holds (and shows) of the
    // player; the client's claim must match it.
    const std::optional<std::string> hash = store_.PlayerSecretHash(upload.userid);
    // Comes before the daily entries are read, because the refusals below reveal whether the
    // player has scores and what their average is.
    if (!hash || !ConstantTimeEquals(*hash, upload.secretHash)) {
        return NotTheOwner();
    }
    const std::vector<DailyEntry> own = store_.PlayersDailyEntries(upload.date, upload.userid);
    // Refused here, so WeeklySumOf gets at least one entry.
    if (own.empty()) {
        return Refuse(409, "the player has no daily score in the week of " + upload.date + " to make a weekly entry of");
    }
    const WeeklySum sum = WeeklySumOf(own);
    // The claim must be equal, with no tolerance, so a client has to round the way WeeklySumOf
    // does.
    if (upload.score != sum.average) {
        return Refuse(409, "the weekly score " + std::to_string(upload.score) +
                               " is not the service's sum of the player's daily scores divided by 6 (" +
                               std::to_string(sum.average) + ")");
    }
    // Score, list of days and the checked mark are taken from the service's own sum. The client's
    // `weeklyScores` text was checked for its form and is not stored.
    if (!store_.PutPlayersWeeklyEntry(
            {upload.userid, upload.username, sum.average, upload.date, sum.weeklyScores, 0, sum.checked},
            upload.secretHash)) {
        return NotTheOwner();
    }
    // Just the weekly board of this week; the daily one has not changed.
    boards_.Forget(BoardKey(upload.date, false));
    return Text(200, "RESULT_OK");
}

// Gives the board from the cache or has MakeBoard build it from the store. The cache holds untyped
// pointers, and the cast back is right because nothing but a Board is put in here.
std::shared_ptr<const Service::Board> Service::BoardOf(const std::string& week, bool daily) {
    return std::static_pointer_cast<const Board>(
        boards_.Get(BoardKey(week, daily), [&] { return std::static_pointer_cast<const void>(MakeBoard(week, daily)); }));
}

// Reads the top entries and makes the ranked lines and the JSON text from the same read, so that a
// line found in one is also in the other. Download relies on this when it decides which of a
// player's entries are missing from the document.
std::shared_ptr<const Service::Board> Service::MakeBoard(const std::string& week, bool daily) {
    auto board = std::make_shared<Board>();
    std::string text(documentHead);
    bool first = true;
    // Puts a comma before each entry but the first, across the six weekdays as well: they follow
    // each other in one array and are told apart by `weekdayIndex`.
    auto add = [&](const std::string& entry) {
        if (!first) {
            text += ',';
        }
        first = false;
        text += entry;
    };
    if (daily) {
        for (int weekday = 1; weekday <= 6; ++weekday) {
            auto& lines = board->days[static_cast<std::size_t>(weekday - 1)];
            // The limit applies to each weekday, so a daily document can hold six times
            // `boardEntries` lines.
            lines = RankInOrder(store_.TopDailyEntries(week, weekday, options_.boardEntries));
            for (const auto& line : lines) {
                add(EntryJson(line.entry, line.rank));
            }
        }
    } else {
        board->week = RankInOrder(store_.TopWeeklyEntries(week, options_.boardEntries));
        for (const auto& line : board->week) {
            add(EntryJson(line.entry, line.rank));
        }
    }
    text += documentTail;
    // Kept behind a shared pointer, so that answers can point at the text without copying it, even
    // after the cache has dropped the board.
    board->document = std::make_shared<const std::string>(std::move(text));
    return board;
}

namespace {

// What a board request asks for, or the answer that refuses it.
struct DownloadQuery {
    // When this is set, the other members are still empty.
    std::optional<ServiceResponse> refusal;
    std::string week;
    // Empty when no player id came along.
    std::string userid;
};

// Used by Download and by HandleIfReady, so both refuse a bad form with the same words.
DownloadQuery ReadDownload(const ServiceRequest& request) {
    DownloadQuery query;
    CheckedForm form = ReadForm(request, {"action", "date"}, "get");
    if (form.refusal) {
        query.refusal = std::move(form.refusal);
        return query;
    }
    const WeekDateParse date = ParseWeekDate(form.fields["date"]);
    if (!date.date) {
        query.refusal = Refuse(400, date.error);
        return query;
    }
    query.week = WeekDateText(*date.date);
    // `userid` is optional: who asks, so that the own entries come along. One that is no
    // player id is ignored, as any other extra field.
    const auto asker = form.fields.find("userid");
    // CheckUserId returns the problem it found, so an empty text means that the id is well formed.
    // Whether such a player exists is not asked.
    if (asker != form.fields.end() && CheckUserId(asker->second).empty()) {
        query.userid = asker->second;
    }
    return query;
}

// Shares the text with the board; nobody may change it through the answer.
ServiceResponse Document(std::shared_ptr<const std::string> document) {
    ServiceResponse response;
    response.contentType = "application/json";
    response.sharedBody = std::move(document);
    return response;
}

} // namespace

// Answers without asking the store, so it suits a thread that must not wait. An empty result is no
// error: it means that the request has to go to Handle. A form with a mistake is refused right
// here, since that needs no board.
std::optional<ServiceResponse> Service::HandleIfReady(const ServiceRequest& request) {
    const auto question = request.target.find('?');
    if ((request.method == "GET" || request.method == "HEAD") && request.target.substr(0, question) == weeklyPath) {
        return BoardPage(request, question == std::string::npos ? std::string() : request.target.substr(question + 1),
                         false);
    }
    // The whole target is compared, so a download path with a query after it is left to Handle.
    const bool daily = request.target == dailyDownloadPath;
    if (request.method != "POST" || (!daily && request.target != weeklyDownloadPath)) {
        return std::nullopt;
    }
    DownloadQuery query = ReadDownload(request);
    if (query.refusal) {
        return std::move(query.refusal);
    }
    // The player's own entries would have to be read from the store.
    if (!query.userid.empty()) {
        return std::nullopt;
    }
    // Peek looks without building; a null board leaves the work to Handle.
    const auto board = std::static_pointer_cast<const Board>(boards_.Peek(BoardKey(query.week, daily)));
    if (!board) {
        return std::nullopt;
    }
    return Document(board->document);
}

// Sends the board's document. For a request with a player id, that player's entries missing from
// it are added at the end, which needs a text of its own; otherwise the shared one is sent as it
// is.
ServiceResponse Service::Download(const ServiceRequest& request, bool daily) {
    DownloadQuery query = ReadDownload(request);
    if (query.refusal) {
        return std::move(*query.refusal);
    }
    const std::string& week = query.week;
    const std::string& userid = query.userid;
    const bool asks = !userid.empty();
    const auto board = BoardOf(week, daily);
    ServiceResponse response = Document(board->document);
    if (!asks) {
        return response;
    }
    // The asking player's entries that stand below the first lines are added with their ranks.
    std::vector<std::string> own;
    if (daily) {
        for (const DailyEntry& e : store_.PlayersDailyEntries(week, userid)) {
            // The weekday comes from the store and is used as an index, so it is held to 1 to 6
            // before one is subtracted.
            if (e.weekdayIndex >= 1 && e.weekdayIndex <= 6 &&
                !Holds(board->days[static_cast<std::size_t>(e.weekdayIndex - 1)], e)) {
                // The rank is the store's number plus one. It agrees with RankInOrder when that
                // number counts different higher scores: 70 below 90 and 90 has one, and gets rank
                // 2.
                own.push_back(EntryJson(e, store_.DailyScoresAbove(week, e.weekdayIndex, e.score) + 1));
            }
        }
    } else {
        for (const WeeklyEntry& e : store_.PlayersWeeklyEntries(week, userid)) {
            if (!Holds(board->week, e)) {
                own.push_back(EntryJson(e, store_.WeeklyScoresAbove(week, e.score) + 1));
            }
        }
    }
    if (own.empty()) {
        return response;
    }
    const std::string& shared = *board->document;
    // Opens the finished document by cutting off its "]}", so that more entries can follow.
    std::string text = shared.substr(0, shared.size() - documentTail.size());
    // A document as long as head and tail together, 33 and 2 characters, has no entries. The first
    // one added then gets no comma.
    bool first = shared.size() == documentHead.size() + documentTail.size();
    for (const std::string& entry : own) {
        if (!first) {
            text += ',';
        }
        first = false;
        text += entry;
    }
    text += documentTail;
    // The shared text lacks the added entries, so it must not stay in the answer beside the new
    // body.
    response.sharedBody.reset();
    response.body = std::move(text);
    return response;
}

// The file is read anew for each request, so a changed list is served without a restart. An unset
// path and a file that cannot be opened both give 404.
ServiceResponse Service::CrossPromo() {
    std::ifstream file(options_.promoFile, std::ios::binary);
    if (options_.promoFile.empty() || !file) {
        return Refuse(404, "no cross-promotion list is configured");
    }
    std::ostringstream text;
    text << file.rdbuf();
    ServiceResponse response;
    response.body = text.str();
    return response;
}

// "chess-2.png" passes. "Chess.png" fails for its capital letter, "../a.png" for the dots and the
// slash, and ".png" alone for being too short.
ServiceResponse Service::CrossPromoIcon(const std::string& name) {
    // Plain names only, so that no request reaches outside the icons folder.
    const bool plain = name.size() > 4 && name.size() <= 64 && name.compare(name.size() - 4, 4, ".png") == 0 &&
                       std::all_of(name.begin(), name.end() - 4, [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
                       });
    if (!plain || options_.promoFile.empty()) {
        return Refuse(404, "there is no icon " + name);
    }
    // The icons lie in a folder named "icons" next to the promotion list, so without a list there
    // are no icons either.
    const std::filesystem::path folder = std::filesystem::path(options_.promoFile).parent_path() / "icons";
    std::ifstream file(folder / name, std::ios::binary);
    if (!file) {
        return Refuse(404, "there is no icon " + name);
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    ServiceResponse response;
    response.body = bytes.str();
    response.contentType = "image/png";
    return response;
}

ServiceResponse Service::Newsletter() {
    return Html(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tessmoor newsletter</title>"
        "</head><body><h1>Tessmoor newsletter</h1><p>News about Tessmoor and our other games, a few times a "
        "year. Ask for it at the place where you got the game.</p></body></html>\n");
}

ServiceResponse Service::Health() {
    // Writes a row, as an upload would: a store that reads but cannot be written is not healthy.
    try {
        // Caught here and not left to Handle, so that the answer says that writing is what fails.
        store_.CheckWritable();
    } catch (const StoreError& error) {
        LogStoreError(error.what());
        return Refuse(503, "the leaderboard storage cannot be written");
    }
    return Text(200, "OK " + store_.Kind() + "\n");
}

namespace {

// Writes the lines from `from` on, at most `count` of them; from 100 with a count of 50, a board
// of 120 lines gives the last 20. `weekly` picks the header and must fit `Entry`, as the rows take
// their Days column from the type.
template <class Entry>
void PageTable(std::ostringstream& page, const std::vector<Ranked<Entry>>& lines, std::size_t from,
               std::size_t count, bool weekly) {
    page << (weekly ? "<table><tr><th>Rank</th><th>Average</th><th>Name</th><th>Days</th><th>Checked</th></tr>\n"
                    : "<table><tr><th>Rank</th><th>Score</th><th>Name</th><th>Checked</th></tr>\n");
    for (std::size_t i = from; i < lines.size() && i < from + count; ++i) {
        // The name was chosen by a player and must be escaped; rank and score are numbers.
        page << "<tr><td>" << lines[i].rank << ".</td><td>" << lines[i].entry.score << "</td><td>"
             << EscapeHtml(lines[i].entry.username) << "</td>";
        // Decided while compiling, since a daily entry need not have a `weeklyScores` member for
        // this template to build.
        if constexpr (std::is_same_v<Entry, WeeklyEntry>) {
            page << "<td>" << EscapeHtml(lines[i].entry.weeklyScores) << "</td>";
        }
        // The mark says whether the service played the game again and reached the score.
        page << (lines[i].entry.checked ? "<td class=\"checked\">&#10003;</td>" : "<td class=\"unchecked\">no</td>");
        page << "</tr>\n";
    }
    page << "</table>\n";
}

} // namespace

// Makes the HTML page of a week. With `mayWait` it may read the store and always gives an answer.
// Without it, it hands out a page made earlier, or nothing; even a bad query gives nothing then,
// so that Handle runs the checks again, counts the request and words the refusal.
std::optional<ServiceResponse> Service::BoardPage(const ServiceRequest& request, const std::string& query,
                                                 bool mayWait) {
    if (mayWait && !pageLimiter_.Allow(ClientBucket(request.peer))) {
        return Refuse(429, "too many page requests from this address, try again later");
    }
    const FormParse parsed = ParseForm(query);
    if (!parsed.error.empty()) {
        return mayWait ? std::optional(Refuse(400, "the query: " + parsed.error)) : std::nullopt;
    }
    const int64_t now = options_.clock();
    // Rounds down for times before 1970 too: -1 second gives (-1 - 86399) / 86400 = -1, the day
    // before, where plain division would give 0.
    const int64_t days = now >= 0 ? now / 86400 : (now - 86399) / 86400;
    // Without a date in the query the page shows the current week, by the service's clock in UTC.
    WeekDate monday = MondayOf(CivilFromDays(days));
    if (const auto it = parsed.fields.find("date"); it != parsed.fields.end()) {
        const WeekDateParse date = ParseWeekDate(it->second);
        if (!date.date) {
            return mayWait ? std::optional(Refuse(400, date.error)) : std::nullopt;
        }
        monday = *date.date;
    }
    const int64_t lines = options_.pageLines;
    // Rounded up, so a last page that is only partly filled counts: 100 entries at 30 lines make
    // (100 + 29) / 30 = 4 pages.
    const int64_t pages = (options_.boardEntries + lines - 1) / lines;
    int64_t pageNumber = 1;
    if (const auto it = parsed.fields.find("page"); it != parsed.fields.end()) {
        // ParseScore serves as the reader for whole numbers here. It accepts 0, so the lower bound
        // needs a check of its own.
        const auto number = ParseScore(it->second);
        if (!number || *number < 1 || *number > pages) {
            return mayWait ? std::optional(Refuse(400, "page must be a whole number from 1 to " + std::to_string(pages)))
                           : std::nullopt;
        }
        pageNumber = *number;
    }
    const std::string week = WeekDateText(monday);
    std::shared_ptr<const Board> daily, weekly;
    // The two boards are cached separately, so one may come from the cache while the other is
    // built.
    if (mayWait) {
        daily = BoardOf(week, true);
        weekly = BoardOf(week, false);
    } else {
        daily = std::static_pointer_cast<const Board>(boards_.Peek(BoardKey(week, true)));
        weekly = std::static_pointer_cast<const Board>(boards_.Peek(BoardKey(week, false)));
        if (!daily || !weekly) {
            return std::nullopt;
        }
    }
    // A page made from these very boards is served again as it is.
    const std::string pageKey = week + "/" + std::to_string(pageNumber);
    std::shared_ptr<const std::string> made;
    {
        std::lock_guard lock(pagesMutex_);
        const auto it = pages_.find(pageKey);
        // Compares addresses, not contents. A kept page holds on to its boards, so a new board
        // cannot turn up at the address of an old one and pass for it.
        if (it != pages_.end() && it->second.daily == daily && it->second.weekly == weekly) {
            made = it->second.html;
        }
    }
    if (!mayWait) {
        // Making the page text is work for a worker; the request is counted once, where it is
        // answered.
        if (!made) {
            return std::nullopt;
        }
        // Counted only now that the page is certain to be answered here; on the ways out above,
        // Handle will count it.
        if (!pageLimiter_.Allow(ClientBucket(request.peer))) {
            return Refuse(429, "too many page requests from this address, try again later");
        }
    }
    if (made) {
        ServiceResponse response = Html({});
        response.sharedBody = std::move(made);
        return response;
    }
    // The index of the first line on this page: page 3 at 50 lines starts at 100.
    const auto from = static_cast<std::size_t>((pageNumber - 1) * lines);
    const auto count = static_cast<std::size_t>(lines);

    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tessmoor weekly "
            "challenge "
         << week << "</title><style>body{font-family:sans-serif}td,th{padding:0 .6em;text-align:left}</style>"
         << "</head><body><h1>Weekly challenge of the week of " << week << "</h1>\n";
    if (pages > 1) {
        page << "<p>Lines " << from + 1 << " to " << from + count << " of the first " << options_.boardEntries
             << " of each board.</p>\n";
    }
    bool more = false;
    static const char* dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (std::size_t day = 0; day < 6; ++day) {
        const auto& ofDay = daily->days[day];
        page << "<h2>" << dayNames[day] << "</h2>\n";
        // True as soon as one of the seven tables goes on past this page, and it decides whether a
        // link to the next lines is shown.
        more = more || ofDay.size() > from + count;
        // This weekday may be exhausted while others go on, so the page says so under its heading
        // and moves to the next day.
        if (ofDay.size() <= from) {
            page << (ofDay.empty() ? "<p>No scores yet.</p>\n" : "<p>No more scores.</p>\n");
            continue;
        }
        PageTable(page, ofDay, from, count, false);
    }
    page << "<h2>Week</h2>\n";
    more = more || weekly->week.size() > from + count;
    if (weekly->week.size() <= from) {
        page << (weekly->week.empty() ? "<p>No weekly results yet.</p>\n" : "<p>No more weekly results.</p>\n");
    } else {
        PageTable(page, weekly->week, from, count, true);
    }
    if (pageNumber > 1 || more) {
        page << "<p>";
        if (pageNumber > 1) {
            page << "<a href=\"?date=" << week << "&amp;page=" << pageNumber - 1 << "\">Previous lines</a> ";
        }
        // The second condition keeps the link from leading to a page number that the check above
        // would refuse.
        if (more && pageNumber < pages) {
            page << "<a href=\"?date=" << week << "&amp;page=" << pageNumber + 1 << "\">Next lines</a>";
        }
        page << "</p>\n";
    }
    page << "</body></html>\n";
    // The text is made without holding the lock. Two requests may therefore make the same page,
    // and the later one simply replaces the other.
    auto html = std::make_shared<const std::string>(page.str());
    {
        std::lock_guard lock(pagesMutex_);
        // Week and page number come from the client, so the table needs a bound. It is emptied as
        // a whole, which also lets go of the old boards its pages kept alive; answers still being
        // sent keep their own text.
        if (pages_.size() >= maxCachedPages) {
            pages_.clear();
        }
        // Stored with the boards it was made from, which is how a later request finds out whether
        // the page still holds.
        pages_[pageKey] = {daily, weekly, html};
    }
    ServiceResponse response = Html({});
    response.sharedBody = std::move(html);
    return response;
}

} // namespace tessmoor::server
