#pragma once
// What the web service answers, apart from HTTP itself: routing, the checks of every field,
// the player ids and secrets, the leaderboard documents and the pages. The HTTP layer hands
// each request here and writes back what comes out.
#include "RateLimiter.h"
#include "Store.h"
#include "protocol/WeeklyLimits.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tessmoor::server {

struct ServiceRequest {
    std::string method;
    // Path and query, as sent.
    std::string target;
    std::string body;
    // The address the request came from; the key of the rate limit.
    std::string peer;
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
    // Uploads and id requests a minute per address; 0 turns the limit off.
    int rateLimitPerMinute = 60;
    // A downloaded board is reused for this long unless this process wrote to it; other
    // processes sharing the database are seen after at most this time.
    std::chrono::milliseconds boardCacheTime{1000};
    // Seconds since the epoch, UTC; the system clock unless a test sets another.
    std::function<int64_t()> clock;
};

// The response header that carries the secret of a new player id, and the extra form field of
// every upload that proves the upload comes from the id's owner.
using protocol::playerSecretHeader;
using protocol::userSecretField;

class Service {
public:
    Service(Store& store, ServiceOptions options);
    ServiceResponse Handle(const ServiceRequest& request);

private:
    ServiceResponse Time();
    ServiceResponse NewPlayerId(const ServiceRequest& request);
    ServiceResponse DailyUpload(const ServiceRequest& request);
    ServiceResponse WeeklyUpload(const ServiceRequest& request);
    ServiceResponse Download(const ServiceRequest& request, bool daily);
    ServiceResponse CrossPromo();
    // A picture of the promotion list, from the "icons" folder beside the list.
    ServiceResponse CrossPromoIcon(const std::string& name);
    ServiceResponse Newsletter();
    ServiceResponse Health();
    ServiceResponse BoardPage(const std::string& query);

    std::shared_ptr<const std::string> CachedDocument(const std::string& key,
                                                      const std::function<std::string()>& make);
    void ForgetDocument(const std::string& key);
    // How often the key was forgotten; called with the cache locked.
    uint64_t GenerationOf(const std::string& key) const;

    Store& store_;
    ServiceOptions options_;
    RateLimiter limiter_;
    struct CachedBoard {
        std::shared_ptr<const std::string> text;
        std::chrono::steady_clock::time_point made;
    };
    std::mutex cacheMutex_;
    std::map<std::string, CachedBoard> cache_;
    std::map<std::string, uint64_t> generations_;
};

// Text made safe to stand in HTML content and attribute values.
std::string EscapeHtml(const std::string& text);

} // namespace tessmoor::server
