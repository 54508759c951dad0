#include "Service.h"

#include "Calendar.h"
#include "Form.h"
#include "Secrets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tessmoor::server {

namespace {

constexpr const char* weeklyPath = "/Tessmoor/WeeklyChallenge/";
constexpr const char* promoIconsPath = "/CrossPromo/icons/";
constexpr const char* dailyUploadPath =
    "/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php";
constexpr const char* weeklyUploadPath =
    "/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeLeaderboardWithCallback.php";
constexpr const char* dailyDownloadPath = "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeDailyLeaderboard.php";
constexpr const char* weeklyDownloadPath = "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeLeaderboard.php";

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

int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The form of a POST request, or the answer that refuses it.
struct CheckedForm {
    std::map<std::string, std::string> fields;
    std::optional<ServiceResponse> refusal;
};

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

std::string JoinDaily(const std::vector<DailyEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const DailyEntry& e : entries) {
        list.push_back({{"userid", e.userid},
                        {"username", e.username},
                        {"score", std::to_string(e.score)},
                        {"date", e.date},
                        {"weekdayIndex", std::to_string(e.weekdayIndex)}});
    }
    return nlohmann::json{{"weeklyChallengeHighscoreData", std::move(list)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JoinWeekly(const std::vector<WeeklyEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const WeeklyEntry& e : entries) {
        list.push_back({{"userid", e.userid},
                        {"username", e.username},
                        {"score", std::to_string(e.score)},
                        {"date", e.date},
                        {"weeklyScores", e.weeklyScores}});
    }
    return nlohmann::json{{"weeklyChallengeHighscoreData", std::move(list)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Highest score first, equal scores in stored order; equal scores share a rank and the next
// lower score takes the next number.
template <class Entry> std::vector<std::pair<int, const Entry*>> Ranked(const std::vector<Entry>& entries) {
    std::vector<const Entry*> order;
    for (const Entry& e : entries) {
        order.push_back(&e);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry* a, const Entry* b) { return a->score > b->score; });
    std::vector<std::pair<int, const Entry*>> ranked;
    int rank = 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && order[i]->score != order[i - 1]->score) {
            ++rank;
        }
        ranked.emplace_back(rank, order[i]);
    }
    return ranked;
}

constexpr std::size_t pageLines = 100;
constexpr std::size_t maxCachedBoards = 256;

} // namespace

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

Service::Service(Store& store, ServiceOptions options)
    : store_(store), options_(std::move(options)), limiter_(options_.rateLimitPerMinute) {
    if (!options_.clock) {
        options_.clock = SystemSeconds;
    }
}

ServiceResponse Service::Handle(const ServiceRequest& request) {
    const auto question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    const std::string query =
        question == std::string::npos ? std::string() : request.target.substr(question + 1);
    const bool isGet = request.method == "GET" || request.method == "HEAD";
    const bool isPost = request.method == "POST";

    struct Route {
        const char* path;
        bool post;
    };
    static const Route routes[] = {{"/time.php", false},
                                   {"/id/getID.php", false},
                                   {dailyUploadPath, true},
                                   {weeklyUploadPath, true},
                                   {dailyDownloadPath, true},
                                   {weeklyDownloadPath, true},
                                   {"/CrossPromo/CrossPromoGameDataJson.txt", false},
                                   {"/newsletter/", false},
                                   {"/health", false},
                                   {weeklyPath, false}};
    if (path.rfind(promoIconsPath, 0) == 0 && isGet) {
        return CrossPromoIcon(path.substr(std::string_view(promoIconsPath).size()));
    }
    const auto route =
        std::find_if(std::begin(routes), std::end(routes), [&](const Route& r) { return path == r.path; });
    if (route == std::end(routes)) {
        return Refuse(404, "there is nothing at " + path);
    }
    if ((route->post && !isPost) || (!route->post && !isGet)) {
        ServiceResponse refusal =
            Refuse(405, std::string("use ") + (route->post ? "POST" : "GET") + " for " + path);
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
        return BoardPage(query);
    } catch (const StoreError&) {
        return Refuse(503, "the leaderboard storage is unavailable, nothing was stored");
    } catch (const std::exception&) {
        return Refuse(500, "the service failed on this request, nothing was stored");
    }
}

ServiceResponse Service::Time() {
    return Text(200, ServiceTimeText(options_.clock()));
}

ServiceResponse Service::NewPlayerId(const ServiceRequest& request) {
    if (!limiter_.Allow(request.peer)) {
        return Refuse(429, "too many requests from this address, try again later");
    }
    const std::string userid = RandomHex(16);
    const std::string secret = RandomHex(32);
    store_.AddPlayer(userid, Sha256Hex(secret));
    ServiceResponse response = Text(200, userid);
    response.headers.emplace_back(playerSecretHeader, secret);
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

namespace {

// The checks both uploads share: the player, the secret, the name, the score and the week.
struct Upload {
    std::string userid, username, date;
    int64_t score = 0;
};

std::optional<ServiceResponse> CheckUpload(Store& store, const std::map<std::string, std::string>& fields,
                                           Upload& upload) {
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
    upload.date = WeekDateText(*date.date);
    const auto hash = store.PlayerSecretHash(upload.userid);
    if (!hash || !ConstantTimeEquals(*hash, Sha256Hex(fields.at(userSecretField)))) {
        return Refuse(403, "the player id and its secret do not match");
    }
    return std::nullopt;
}

} // namespace

ServiceResponse Service::DailyUpload(const ServiceRequest& request) {
    if (!limiter_.Allow(request.peer)) {
        return Refuse(429, "too many uploads from this address, try again later");
    }
    CheckedForm form =
        ReadForm(request, {"action", "username", "userid", "score", "weekdayIndex", "date", userSecretField},
                 "update");
    if (form.refusal) {
        return *form.refusal;
    }
    const std::string& weekday = form.fields["weekdayIndex"];
    if (weekday.size() != 1 || weekday[0] < '1' || weekday[0] > '6') {
        return Refuse(400, "weekdayIndex must be 1 (Monday) to 6 (Saturday)");
    }
    Upload upload;
    if (auto refusal = CheckUpload(store_, form.fields, upload)) {
        return *refusal;
    }
    store_.AddDailyEntry({upload.userid, upload.username, upload.score, upload.date, weekday[0] - '0'});
    ForgetDocument("d" + upload.date);
    return Text(200, "RESULT_OK");
}

ServiceResponse Service::WeeklyUpload(const ServiceRequest& request) {
    if (!limiter_.Allow(request.peer)) {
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
    if (auto refusal = CheckUpload(store_, form.fields, upload)) {
        return *refusal;
    }
    store_.PutWeeklyEntry({upload.userid, upload.username, upload.score, upload.date, weeklyScores});
    ForgetDocument("w" + upload.date);
    return Text(200, "RESULT_OK");
}

ServiceResponse Service::Download(const ServiceRequest& request, bool daily) {
    CheckedForm form = ReadForm(request, {"action", "date"}, "get");
    if (form.refusal) {
        return *form.refusal;
    }
    const WeekDateParse date = ParseWeekDate(form.fields["date"]);
    if (!date.date) {
        return Refuse(400, date.error);
    }
    const std::string week = WeekDateText(*date.date);
    const auto document =
        daily ? CachedDocument("d" + week, [&] { return JoinDaily(store_.DailyEntries(week)); })
              : CachedDocument("w" + week, [&] { return JoinWeekly(store_.WeeklyEntries(week)); });
    ServiceResponse response;
    response.contentType = "application/json";
    response.sharedBody = document;
    return response;
}

std::shared_ptr<const std::string> Service::CachedDocument(const std::string& key,
                                                           const std::function<std::string()>& make) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(cacheMutex_);
        const auto it = cache_.find(key);
        if (it != cache_.end() && it->second.text && now - it->second.made < options_.boardCacheTime) {
            return it->second.text;
        }
    }
    // Made outside the lock; a write that forgets the key meanwhile makes this copy stale,
    // so it is kept only when the key was not forgotten since the read began.
    uint64_t generation;
    {
        std::lock_guard lock(cacheMutex_);
        generation = GenerationOf(key);
    }
    auto text = std::make_shared<const std::string>(make());
    std::lock_guard lock(cacheMutex_);
    if (GenerationOf(key) == generation) {
        if (cache_.size() >= maxCachedBoards) {
            // Requests for many different weeks must not grow the cache without bound.
            std::erase_if(
                cache_, [&](const auto& item) { return now - item.second.made >= options_.boardCacheTime; });
        }
        if (cache_.size() < maxCachedBoards) {
            cache_[key] = {text, now};
        }
    }
    return text;
}

uint64_t Service::GenerationOf(const std::string& key) const {
    const auto it = generations_.find(key);
    return it == generations_.end() ? 0 : it->second;
}

void Service::ForgetDocument(const std::string& key) {
    std::lock_guard lock(cacheMutex_);
    ++generations_[key];
    cache_.erase(key);
}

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

ServiceResponse Service::CrossPromoIcon(const std::string& name) {
    // Plain names only, so that no request reaches outside the icons folder.
    const bool plain = name.size() > 4 && name.size() <= 64 && name.compare(name.size() - 4, 4, ".png") == 0 &&
                       std::all_of(name.begin(), name.end() - 4, [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
                       });
    if (!plain || options_.promoFile.empty()) {
        return Refuse(404, "there is no icon " + name);
    }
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
    store_.Ping();
    return Text(200, "OK " + store_.Kind() + "\n");
}

ServiceResponse Service::BoardPage(const std::string& query) {
    const int64_t now = options_.clock();
    const int64_t days = now >= 0 ? now / 86400 : (now - 86399) / 86400;
    WeekDate monday = MondayOf(CivilFromDays(days));
    if (query.rfind("date=", 0) == 0) {
        const WeekDateParse parsed = ParseWeekDate(query.substr(5));
        if (!parsed.date) {
            return Refuse(400, parsed.error);
        }
        monday = *parsed.date;
    }
    const std::string week = WeekDateText(monday);
    const std::vector<DailyEntry> daily = store_.DailyEntries(week);
    const std::vector<WeeklyEntry> weekly = store_.WeeklyEntries(week);

    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tessmoor weekly "
            "challenge "
         << week << "</title><style>body{font-family:sans-serif}td,th{padding:0 .6em;text-align:left}</style>"
         << "</head><body><h1>Weekly challenge of the week of " << week << "</h1>\n";
    static const char* dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int weekday = 1; weekday <= 6; ++weekday) {
        std::vector<DailyEntry> ofDay;
        std::copy_if(daily.begin(), daily.end(), std::back_inserter(ofDay),
                     [&](const DailyEntry& e) { return e.weekdayIndex == weekday; });
        page << "<h2>" << dayNames[weekday - 1] << "</h2>\n";
        if (ofDay.empty()) {
            page << "<p>No scores yet.</p>\n";
            continue;
        }
        page << "<table><tr><th>Rank</th><th>Score</th><th>Name</th></tr>\n";
        const auto ranked = Ranked(ofDay);
        for (std::size_t i = 0; i < ranked.size() && i < pageLines; ++i) {
            page << "<tr><td>" << ranked[i].first << ".</td><td>" << ranked[i].second->score << "</td><td>"
                 << EscapeHtml(ranked[i].second->username) << "</td></tr>\n";
        }
        page << "</table>\n";
    }
    page << "<h2>Week</h2>\n";
    if (weekly.empty()) {
        page << "<p>No weekly results yet.</p>\n";
    } else {
        page << "<table><tr><th>Rank</th><th>Average</th><th>Name</th><th>Days</th></tr>\n";
        const auto ranked = Ranked(weekly);
        for (std::size_t i = 0; i < ranked.size() && i < pageLines; ++i) {
            page << "<tr><td>" << ranked[i].first << ".</td><td>" << ranked[i].second->score << "</td><td>"
                 << EscapeHtml(ranked[i].second->username) << "</td><td>"
                 << EscapeHtml(ranked[i].second->weeklyScores) << "</td></tr>\n";
        }
        page << "</table>\n";
    }
    page << "</body></html>\n";
    return Html(page.str());
}

} // namespace tessmoor::server
