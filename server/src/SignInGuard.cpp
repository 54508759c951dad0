/*
 * Decides whether a sign-in may be tried, from failure counts kept by address and by account in
 * two tables under one mutex. The caller asks RetryAfter before it checks a password and reports
 * the result through Failed or Succeeded. Only a failure creates entries, so Failed is also where
 * full tables are swept.
 */
#include "SignInGuard.h"

#include <algorithm>
#include <vector>

namespace tessmoor::server {

namespace {

constexpr int64_t forgetLevelsAfter = 24 * 3600;

// Drops the half of `table` that failed longest ago.
template <class Table> void DropOldest(Table& table) {
    std::vector<int64_t> times;
    times.reserve(table.size());
    for (const auto& item : table) {
        times.push_back(item.second.lastFailure);
    }
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    // nth_element finds the median without a full sort. Entries equal to the cut go too, so at
    // least one goes and the table shrinks.
    std::nth_element(times.begin(), middle, times.end());
    const int64_t cut = *middle;
    std::erase_if(table, [&](const auto& item) { return item.second.lastFailure <= cut; });
}

} // namespace

SignInGuard::SignInGuard(SignInPolicy policy, std::size_t maxKeys) : policy_(policy), maxKeys_(maxKeys) {}

int64_t SignInGuard::RetryAfter(const std::string& address, const std::string& account, int64_t now) {
    std::lock_guard lock(mutex_);
    const auto a = addresses_.find(address);
    if (a != addresses_.end() && a->second.lockedUntil > now) {
        return a->second.lockedUntil - now;
    }
    const auto c = accounts_.find(account);
    if (c == accounts_.end() || c->second.lockedUntil <= now) {
        return 0;
    }
    // An account lock binds only addresses with a recent failure of their own; an address without
    // an entry counts as clean.
    const bool clean = a == addresses_.end() || a->second.lastFailure + policy_.cleanAfter <= now;
    return clean ? 0 : c->second.lockedUntil - now;
}

void SignInGuard::Failed(const std::string& address, const std::string& account, int64_t now) {
    std::lock_guard lock(mutex_);
    // Sweeping comes before the references below are taken, since it may erase the entries they
    // would name.
    if (addresses_.size() >= maxKeys_ || accounts_.size() >= maxKeys_) {
        Sweep(now);
    }
    AddressState& a = addresses_[address];
    if (now - a.windowStart >= policy_.addressWindow) {
        a.failures = 0;
        a.windowStart = now;
    }
    a.lastFailure = now;
    if (++a.failures >= policy_.addressFailures) {
        a.lockedUntil = now + policy_.addressLock;
        a.failures = 0;
    }
    AccountState& c = accounts_[account];
    if (c.lastFailure != 0 && now - c.lastFailure >= forgetLevelsAfter) {
        c.level = 0;
    }
    c.lastFailure = now;
    if (++c.failures >= policy_.accountFailures) {
        // With the default policy the locks last 30, 60, 120, 240 and 480 seconds, then 900
        // instead of 960. The cap on the level keeps the shift within 64 bits.
        const int64_t length = policy_.accountLockFirst << std::min(c.level, 30);
        c.lockedUntil = now + std::min(policy_.accountLockMost, length);
        c.level = std::min(c.level + 1, 30);
        c.failures = 0;
    }
}

void SignInGuard::Succeeded(const std::string& account) {
    std::lock_guard lock(mutex_);
    accounts_.erase(account);
}

void SignInGuard::Sweep(int64_t now) {
    std::erase_if(addresses_, [&](const auto& item) {
        const AddressState& a = item.second;
        return a.lockedUntil <= now && now - a.lastFailure >= std::max(policy_.addressWindow, policy_.cleanAfter);
    });
    std::erase_if(accounts_, [&](const auto& item) {
        const AccountState& c = item.second;
        return c.lockedUntil <= now && now - c.lastFailure >= forgetLevelsAfter;
    });
    if (addresses_.size() >= maxKeys_) {
        DropOldest(addresses_);
    }
    if (accounts_.size() >= maxKeys_) {
        DropOldest(accounts_);
    }
}

} // namespace tessmoor::server
