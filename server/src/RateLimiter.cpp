/*
 * Grants or refuses a request by the tokens left under its key. Allow holds the mutex throughout,
 * lets Sweep shrink the table first when it is due, then credits the time passed since the last
 * call, so no timer is needed. Sweep and Refilled take no lock and rely on Allow's.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <vector>

namespace tessmoor::server {

namespace {
constexpr auto sweepEvery = std::chrono::seconds(5);
}

bool RateLimiter::Refilled(const Bucket& bucket, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - bucket.last).count();
    // At 60 a minute, 50 tokens count as full after 10 seconds. Dropping such a bucket changes no
    // answer, since a new one starts full too.
    return bucket.tokens + seconds * perMinute_ / 60.0 >= perMinute_;
}

void RateLimiter::Sweep(Clock::time_point now) {
    lastSweep_ = now;
    std::erase_if(buckets_, [&](const auto& item) { return Refilled(item.second, now); });
    if (buckets_.size() < maxKeys_) {
        return;
    }
    // Still full of clients seen within the last minute: the longest unused tenth goes.
    std::vector<Clock::time_point> times;
    times.reserve(buckets_.size());
    for (const auto& item : buckets_) {
        times.push_back(item.second.last);
    }
    const std::size_t drop = std::max<std::size_t>(1, buckets_.size() / 10);
    // With 25 buckets drop is 2 and times[1] becomes the second oldest time. Buckets that share
    // this time go as well.
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(drop - 1), times.end());
    const Clock::time_point cut = times[drop - 1];
    std::erase_if(buckets_, [&](const auto& item) { return item.second.last <= cut; });
}

bool RateLimiter::Allow(const std::string& key, Clock::time_point now) {
    if (perMinute_ <= 0) {
        return true;
    }
    const double capacity = perMinute_;
    const double perSecond = perMinute_ / 60.0;
    std::lock_guard lock(mutex_);
    if (now - lastSweep_ >= sweepEvery || (buckets_.size() >= maxKeys_ && buckets_.find(key) == buckets_.end())) {
        Sweep(now);
    }
    auto [it, added] = buckets_.try_emplace(key, Bucket{capacity, now});
    Bucket& bucket = it->second;
    // Callers read the clock before the lock, so now can lie before last; a negative span must not
    // take tokens away.
    const double seconds = std::max(0.0, std::chrono::duration<double>(now - bucket.last).count());
    bucket.tokens = std::min(capacity, bucket.tokens + seconds * perSecond);
    bucket.last = now;
    if (bucket.tokens < 1.0) {
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

std::size_t RateLimiter::Keys() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

} // namespace tessmoor::server
