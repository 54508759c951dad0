// The limits on guessing passwords, step by step with the times worked out by hand from the
// policy: 5 failures lock an account for 30 s, then 60 s, 120 s ... at most 900 s; 10 failures
// of an address within 900 s refuse it for 900 s; a lock does not hold an address that failed
// nothing for 900 s.
#include "SignInGuard.h"

#include <gtest/gtest.h>

namespace tessmoor::server {
namespace {

void FailTimes(SignInGuard& guard, const std::string& address, const std::string& account, int times, int64_t at) {
    for (int i = 0; i < times; ++i) {
        guard.Failed(address, account, at);
    }
}

TEST(SignInGuardTest, AccountLocksGrowToTheirMostAndASuccessEndsThem) {
    SignInGuard guard;
    int64_t now = 1000;
    FailTimes(guard, "a1", "mara", 4, now);
    EXPECT_EQ(guard.RetryAfter("a1", "mara", now), 0);
    const int64_t expected[] = {30, 60, 120, 240, 480, 900, 900};
    int round = 0;
    for (const int64_t length : expected) {
        // A new address for each round, so that the address limit stays out of it.
        const std::string address = "g" + std::to_string(round++);
        FailTimes(guard, address, "mara", 5, now);
        EXPECT_EQ(guard.RetryAfter(address, "mara", now), length);
        EXPECT_EQ(guard.RetryAfter(address, "mara", now + length - 1), 1);
        EXPECT_EQ(guard.RetryAfter(address, "mara", now + length), 0);
        now += length;
    }
    // Other accounts are not touched.
    EXPECT_EQ(guard.RetryAfter("g0", "other", now - 1), 0);
    guard.Succeeded("mara");
    FailTimes(guard, "h", "mara", 5, now);
    EXPECT_EQ(guard.RetryAfter("h", "mara", now), 30);
}

TEST(SignInGuardTest, ADayWithoutFailuresForgetsTheGrowth) {
    SignInGuard guard;
    FailTimes(guard, "a", "kit", 5, 0);
    FailTimes(guard, "b", "kit", 5, 30);
    EXPECT_EQ(guard.RetryAfter("b", "kit", 30), 60);
    FailTimes(guard, "c", "kit", 5, 30 + 24 * 3600);
    EXPECT_EQ(guard.RetryAfter("c", "kit", 30 + 24 * 3600), 30);
}

TEST(SignInGuardTest, ALockedAccountTakesAnAddressWithNoRecentFailure) {
    SignInGuard guard;
    FailTimes(guard, "attacker", "mara", 5, 100);
    EXPECT_EQ(guard.RetryAfter("attacker", "mara", 100), 30);
    EXPECT_EQ(guard.RetryAfter("home", "mara", 100), 0);
    // An address whose last failure (to any account) was 899 s ago is not clean; 900 s is.
    guard.Failed("cafe", "someone", 0);
    EXPECT_EQ(guard.RetryAfter("cafe", "mara", 110), 20);
    guard.Failed("old", "someone", 100 - 900);
    EXPECT_EQ(guard.RetryAfter("old", "mara", 100), 0);
    // One wrong guess from the clean address spends its chance.
    guard.Failed("home", "mara", 101);
    EXPECT_EQ(guard.RetryAfter("home", "mara", 101), 29);
}

TEST(SignInGuardTest, AnAddressIsRefusedAfterTenFailuresInItsWindow) {
    SignInGuard guard;
    for (int i = 0; i < 9; ++i) {
        guard.Failed("spray", "name" + std::to_string(i), 10 + i);
    }
    EXPECT_EQ(guard.RetryAfter("spray", "fresh", 20), 0);
    guard.Failed("spray", "name9", 20);
    EXPECT_EQ(guard.RetryAfter("spray", "fresh", 20), 900);
    EXPECT_EQ(guard.RetryAfter("elsewhere", "fresh", 20), 0);
    EXPECT_EQ(guard.RetryAfter("spray", "fresh", 920), 0);
    // Failures spread wider than the window do not add up: 9, then 9 more 900 s later.
    SignInGuard slow;
    FailTimes(slow, "slow", "x", 1, 0);
    for (int i = 0; i < 8; ++i) {
        slow.Failed("slow", "n" + std::to_string(i), 1);
    }
    for (int i = 0; i < 9; ++i) {
        slow.Failed("slow", "m" + std::to_string(i), 900);
    }
    EXPECT_EQ(slow.RetryAfter("slow", "fresh", 900), 0);
}

TEST(SignInGuardTest, TheTablesStayBounded) {
    SignInGuard guard(SignInPolicy{}, 100);
    for (int i = 0; i < 1000; ++i) {
        guard.Failed("address" + std::to_string(i), "account" + std::to_string(i), i);
    }
    // The newest failures are still known: an account locked just now stays locked.
    FailTimes(guard, "last", "target", 5, 1000);
    EXPECT_EQ(guard.RetryAfter("last", "target", 1000), 30);
}

} // namespace
} // namespace tessmoor::server
