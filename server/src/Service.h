#pragma once
// What the web service answers, apart from HTTP itself: routing, the checks of every field,
// the player ids and secrets, the leaderboard documents and the pages. The HTTP layer hands
// each request here and writes back what comes out.
#include "AccountRoutes.h"
#include "BoardCache.h"
#include "PeriodicTask.h"
#include "RateLimiter.h"
#include "Store.h"
#include "protocol/WeeklyLimits.h"
#include "sim/WeeklyReplay.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessmoor::server {

struct ServiceRequest {
    ServiceRequest() = default;
    ServiceRequest(std::string method_, std::string target_, std::string body_ = {}, std::string peer_ = {},
                   std::string authorization_ = {})
        : method(std::move(method_)), target(std::move(target_)), body(std::move(body_)), peer(std::move(peer_)),
          authorization(std::move(authorization_)) {}

    std::string method;
    // Path and query, as sent.
    std::string target;
    std::string body;
    // The client's address (behind a trusted proxy the one it forwarded); the key of the rate
    // limits.
    std::string peer;
    // The Authorization header as sent; empty when there is none.
    std::string authorization;
};

struct ServiceResponse {
    unsigned status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    // Set instead of `body` for a document that is shared with the board cache.
    std::shared_ptr<const std::string> sharedBody;
    std::vector<std::pair<std::string, std::string>> headers;

    const std::string& Body() const { return sharedBody ? *sharedBody : body; }
};

struct ServiceOptions {
    // The cross-promotion list served as it stands; read on every request.
    std::string promoFile;
    // Requests a minute per client (an IPv6 client by its /64) for each limited kind: the
    // default of the three below, each of which may be set alone (-1 keeps this one). 0 turns
    // a limit off.
    int rateLimitPerMinute = 60;
    int idsPerMinute = -1;
    int uploadsPerMinute = -1;
    int pagesPerMinute = -1;
    // A board is reused for this long unless this process wrote to it; other processes sharing
    // the database are seen after at most this time.
    std::chrono::milliseconds boardCacheTime{1000};
    // The entries of a board document: the first this many in rank order (of each weekday on
    // the daily board), and the asking player's own wherever they stand.
    int64_t boardEntries = 500;
    // Lines of each table on one board page.
    int64_t pageLines = 100;
    // Seconds since the epoch, UTC; the system clock unless a test sets another.
    std::function<int64_t()> clock;
    // Where store failures are told, one line each; standard error unless set.
    std::function<void(const std::string&)> log;
    // Takes daily uploads without a day ticket and moves as they come, marked unchecked, for
    // older clients; the boards then show unchecked entries too. Off: only scores the service
    // reached by playing the game again are taken and shown.
    bool allowUncheckedScores = false;
    // Plays a submitted weekly game again: the game's own replay (sim::ReplayWeeklyGame), which the
    // program sets; without one no checked score is taken. A test whose own game runs in the same
    // process stands in for it, since one process runs one game at a time.
    std::function<sim::WeeklyReplayOutcome(const sim::WeeklyReplayRequest&)> replayWeeklyGame;
    // How often the day tickets of closed days are swept from the store (and once at the
    // start), on a thread of its own; 0 for never.
    std::chrono::milliseconds ticketSweepInterval{std::chrono::hours(1)};
    // Accounts, global boards and saved games under /api/; none without a store.
    AccountStore* accountStore = nullptr;
    AccountOptions accounts;
};

// The response header that carries the secret of a new player id, and the extra form field of
// every upload that proves the upload comes from the id's owner.
using protocol::playerSecretHeader;
using protocol::userSecretField;

// How a request's answer is made: at once without waiting for anything (the time, fixed
// pages, refusals of unknown paths), by the health check (which waits for the store, but must
// not queue behind other work), as work that may wait for the store, or as work that hashes a
// password (slow on purpose: it must not hold up the other work).
enum class RouteCost { Immediate, Health, Work, Password };
RouteCost CostOf(const std::string& method, const std::string& target);

class Service {
public:
    Service(Store& store, ServiceOptions options);
    ServiceResponse Handle(const ServiceRequest& request);
    // The answer when it is at hand without waiting for the store (a board request whose
    // board is cached, or that is refused); nothing otherwise. The HTTP layer answers these on
    // its own threads and hands the rest to the workers.
    std::optional<ServiceResponse> HandleIfReady(const ServiceRequest& request);
    // How often a board was built; for tests and figures.
    uint64_t BoardBuilds() const { return boards_.Builds(); }
    // Removes the day tickets whose day no upload can name any more (before the first day still
    // open on the service's clock); returns how many went. The sweep's schedule calls it.
    int64_t SweepDayTickets();

private:
    struct Board;

    ServiceResponse Time();
    ServiceResponse NewPlayerId(const ServiceRequest& request);
    ServiceResponse DailyUpload(const ServiceRequest& request);
    ServiceResponse WeeklyUpload(const ServiceRequest& request);
    ServiceResponse DayTicketRequest(const ServiceRequest& request);
    ServiceResponse Download(const ServiceRequest& request, bool daily);
    ServiceResponse CrossPromo();
    // A picture of the promotion list, from the "icons" folder beside the list.
    ServiceResponse CrossPromoIcon(const std::string& name);
    ServiceResponse Newsletter();
    ServiceResponse Health();
    // Nothing when `mayWait` is false and the page is not ready (see HandleIfReady).
    std::optional<ServiceResponse> BoardPage(const ServiceRequest& request, const std::string& query, bool mayWait);

    std::shared_ptr<const Board> BoardOf(const std::string& week, bool daily);
    std::shared_ptr<const Board> MakeBoard(const std::string& week, bool daily);
    void LogStoreError(const std::string& cause);
    ServiceResponse AccountAnswer(const ServiceRequest& request);

    Store& store_;
    ServiceOptions options_;
    std::unique_ptr<AccountRoutes> accounts_;
    RateLimiter idLimiter_;
    RateLimiter uploadLimiter_;
    RateLimiter pageLimiter_;
    BoardCache boards_;
    // Board pages as made from the boards they name; a page whose boards were rebuilt is made
    // again.
    struct CachedPage {
        std::shared_ptr<const Board> daily, weekly;
        std::shared_ptr<const std::string> html;
    };
    std::mutex pagesMutex_;
    std::map<std::string, CachedPage> pages_;
    // The last store failure told, and how often it came again since.
    std::mutex logMutex_;
    std::string lastError_;
    uint64_t lastErrorRepeats_ = 0;
    std::chrono::steady_clock::time_point lastErrorTold_{};
    // Last, so that it stops before anything it uses goes.
    std::unique_ptr<PeriodicTask> ticketSweep_;
};

// Text made safe to stand in HTML content and attribute values.
std::string EscapeHtml(const std::string& text);

} // namespace tessmoor::server
