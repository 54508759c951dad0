#pragma once
// Limits on guessing passwords, per address and per account.
//
// An address (an IPv6 one by its /64) that fails `addressFailures` sign-ins within
// `addressWindow` seconds, to any accounts, is refused for `addressLock` seconds. An account
// that fails `accountFailures` sign-ins in a row is locked, first for `accountLockFirst`
// seconds, each further lock twice as long, at most `accountLockMost`; a success ends it, and a
// day without failures forgets the doubling. A locked account still takes a sign-in from an
// address that failed no sign-in within `cleanAfter` seconds: a guesser elsewhere can slow
// the player down but cannot lock the player out, and each guess from a new address costs
// that address its own chance for `cleanAfter` seconds. A success never clears an address's
// failures, or a guesser could clear them with an account of its own.
//
// Times are seconds of the service's clock. The tables are bounded: entries with nothing left
// to remember are swept, and when still full the ones failed longest ago make room.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tessmoor::server {

struct SignInPolicy {
    int addressFailures = 10;
    int64_t addressWindow = 900;
    int64_t addressLock = 900;
    int accountFailures = 5;
    int64_t accountLockFirst = 30;
    int64_t accountLockMost = 900;
    int64_t cleanAfter = 900;
};

class SignInGuard {
public:
    explicit SignInGuard(SignInPolicy policy = {}, std::size_t maxKeys = 100000);
    // Zero when the attempt may go on; else the seconds to wait.
    int64_t RetryAfter(const std::string& address, const std::string& account, int64_t now);
    void Failed(const std::string& address, const std::string& account, int64_t now);
    void Succeeded(const std::string& account);

private:
    struct AddressState {
        int failures = 0;
        int64_t windowStart = 0;
        int64_t lastFailure = 0;
        int64_t lockedUntil = 0;
    };
    struct AccountState {
        int failures = 0;
        int level = 0;
        int64_t lastFailure = 0;
        int64_t lockedUntil = 0;
    };
    void Sweep(int64_t now);

    SignInPolicy policy_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, AddressState> addresses_;
    std::unordered_map<std::string, AccountState> accounts_;
};

} // namespace tessmoor::server
