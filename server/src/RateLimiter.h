#pragma once
// Requests per client: a bucket per key holds up to `perMinute` requests and fills again at
// `perMinute` a minute. Zero turns the limit off. The table is bounded: a bucket that has
// filled up again holds nothing worth keeping and is dropped by the sweep that runs every few
// seconds, and when the table is still full the buckets used longest ago make room.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tessmoor::server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimiter(int perMinute, std::size_t maxKeys = 100000) : perMinute_(perMinute), maxKeys_(maxKeys) {}
    // Takes one request from the key's bucket; false when it is empty.
    bool Allow(const std::string& key) { return Allow(key, Clock::now()); }
    bool Allow(const std::string& key, Clock::time_point now);
    std::size_t Keys() const;

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    bool Refilled(const Bucket& bucket, Clock::time_point now) const;
    void Sweep(Clock::time_point now);

    int perMinute_;
    std::size_t maxKeys_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_{};
};

} // namespace tessmoor::server
