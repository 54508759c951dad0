#pragma once
// Requests per address: a bucket per address holds up to `perMinute` requests and fills
// again at `perMinute` a minute. Zero turns the limit off.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tessmoor::server {

class RateLimiter {
public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    // Takes one request from the address's bucket; false when it is empty.
    bool Allow(const std::string& address);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace tessmoor::server
