/*
 * Keeps one shared value per key and lets concurrent requests share a build. Get returns a current
 * value, waits for a build under way, or runs make itself with the lock released and then
 * publishes the result to the waiters. Forget raises a key's generation, after which neither its
 * cached value nor its running build counts as current.
 */
#include "BoardCache.h"

#include <algorithm>
#include <vector>

namespace tessmoor::server {

BoardCache::Value BoardCache::Get(const std::string& key, const std::function<Value()>& make) {
    std::unique_lock lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    auto it = slots_.find(key);
    if (it == slots_.end()) {
        MakeRoom(now);
        it = slots_.emplace(key, Slot{}).first;
    }
    Slot* slot = &it->second;
    if (slot->value && slot->valueGeneration == slot->generation && now - slot->made < cacheTime_) {
        return slot->value;
    }
    // A build begun before the last Forget is not joined, since it may have read the old data;
    // this request starts a second one beside it.
    if (slot->building && slot->buildingGeneration == slot->generation) {
        const std::shared_ptr<Build> build = slot->building;
        // One condition variable serves every key, so each waiter checks its own build. The shared
        // pointer keeps that build alive after the slot lets go of it.
        built_.wait(lock, [&] { return build->done; });
        if (build->error) {
            std::rethrow_exception(build->error);
        }
        return build->value;
    }
    auto build = std::make_shared<Build>();
    const uint64_t generation = slot->generation;
    slot->building = build;
    slot->buildingGeneration = generation;
    ++builds_;
    lock.unlock();
    Value value;
    std::exception_ptr error;
    try {
        value = make();
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    // The slot may have been dropped to make room meanwhile; it is looked up again.
    it = slots_.find(key);
    if (it != slots_.end()) {
        slot = &it->second;
        // A value whose generation no longer matches is handed to its callers but not cached. Age
        // counts from before make ran, so a slow build cannot make old data look fresh.
        if (!error && slot->generation == generation) {
            slot->value = value;
            slot->valueGeneration = generation;
            slot->made = now;
        }
        if (slot->building == build) {
            slot->building.reset();
        }
    }
    build->done = true;
    build->value = value;
    build->error = error;
    lock.unlock();
    built_.notify_all();
    if (error) {
        std::rethrow_exception(error);
    }
    return value;
}

BoardCache::Value BoardCache::Peek(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto it = slots_.find(key);
    if (it == slots_.end()) {
        return nullptr;
    }
    const Slot& slot = it->second;
    if (slot.value && slot.valueGeneration == slot.generation &&
        std::chrono::steady_clock::now() - slot.made < cacheTime_) {
        return slot.value;
    }
    return nullptr;
}

void BoardCache::Forget(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = slots_.find(key);
    if (it != slots_.end()) {
        ++it->second.generation;
        it->second.value.reset();
    }
}

uint64_t BoardCache::Builds() const {
    std::lock_guard lock(mutex_);
    return builds_;
}

void BoardCache::MakeRoom(std::chrono::steady_clock::time_point now) {
    if (slots_.size() < maxKeys_) {
        return;
    }
    std::vector<std::map<std::string, Slot>::iterator> idle;
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
        if (!it->second.building) {
            idle.push_back(it);
        }
    }
    // Stale ones first, then the least recently made.
    std::sort(idle.begin(), idle.end(), [&](const auto& a, const auto& b) {
        const bool aStale = !a->second.value || now - a->second.made >= cacheTime_;
        const bool bStale = !b->second.value || now - b->second.made >= cacheTime_;
        if (aStale != bStale) {
            return aStale;
        }
        return a->second.made < b->second.made;
    });
    // The extra eighth spares the next new keys this sort: with 64 keys allowed and 64 held, up to
    // 1 + 8 = 9 idle slots go. Slots being built stay, so the map can exceed its limit meanwhile.
    const std::size_t drop = std::min(idle.size(), slots_.size() - maxKeys_ + 1 + maxKeys_ / 8);
    for (std::size_t i = 0; i < drop; ++i) {
        slots_.erase(idle[i]);
    }
}

} // namespace tessmoor::server
