#include "RateLimiter.h"

#include <algorithm>

namespace tessmoor::server {

bool RateLimiter::Allow(const std::string& address) {
    if (perMinute_ <= 0) {
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    const double capacity = perMinute_;
    const double perSecond = perMinute_ / 60.0;
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 100000) {
        // Full buckets carry no state worth keeping; dropping them bounds the memory.
        std::erase_if(buckets_, [&](const auto& item) {
            const double seconds = std::chrono::duration<double>(now - item.second.last).count();
            return item.second.tokens + seconds * perSecond >= capacity;
        });
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{capacity, now});
    Bucket& bucket = it->second;
    const double seconds = std::chrono::duration<double>(now - bucket.last).count();
    bucket.tokens = std::min(capacity, bucket.tokens + seconds * perSecond);
    bucket.last = now;
    if (bucket.tokens < 1.0) {
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

} // namespace tessmoor::server
