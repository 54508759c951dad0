// Who a request is counted for: X-Forwarded-For only from trusted proxies, IPv6 by its /64,
// and a rate limiter whose table stays bounded however many clients come.
#include "ClientAddress.h"
#include "RateLimiter.h"

#include <gtest/gtest.h>

namespace tessmoor::server {
namespace {

namespace ip = boost::asio::ip;

TEST(ClientAddress, ForwardedForCountsOnlyBehindTrustedProxies) {
    std::string why;
    const TrustedProxies proxies = *TrustedProxies::Parse("127.0.0.1,10.0.0.0/8,fd00::/8", why);
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "198.51.100.7", "198.51.100.7"},
        // The client's own claim stands left of what our proxies added.
        {"127.0.0.1", "6.6.6.6, 198.51.100.7", "198.51.100.7"},
        {"127.0.0.1", "198.51.100.7, 10.1.2.3", "198.51.100.7"},
        {"127.0.0.1", "2001:db8::5,fd00::1", "2001:db8::5"},
        {"127.0.0.1", "[2001:db8::5]", "2001:db8::5"},
        // Garbage stops the walk at the nearest address vouched for.
        {"127.0.0.1", "garbage, 198.51.100.7", "198.51.100.7"},
        {"127.0.0.1", "198.51.100.7, garbage", "127.0.0.1"},
        {"127.0.0.1", "10.9.9.9", "10.9.9.9"},
        // Anyone else's header is ignored.
        {"198.51.100.9", "203.0.113.1", "198.51.100.9"},
        {"::ffff:127.0.0.1", "198.51.100.7", "198.51.100.7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(proxies.ClientOf(ip::make_address(c.peer), c.forwardedFor), c.client)
            << c.peer << " / " << c.forwardedFor;
    }
    EXPECT_EQ(TrustedProxies().ClientOf(ip::make_address("127.0.0.1"), "198.51.100.7"), "127.0.0.1");
    for (const char* bad : {"127.0.0.1/33", "localhost", "10.0.0.0/", "::1/129", "1.2.3.4,"}) {
        EXPECT_FALSE(TrustedProxies::Parse(bad, why)) << bad;
    }
}

TEST(ClientAddress, IPv6ClientsAreCountedByTheirSlash64) {
    EXPECT_EQ(ClientBucket("198.51.100.7"), "198.51.100.7");
    EXPECT_EQ(ClientBucket("2001:db8:1:2:3:4:5:6"), "2001:db8:1:2::/64");
    EXPECT_EQ(ClientBucket("2001:db8:1:2::ffff"), "2001:db8:1:2::/64");
    EXPECT_NE(ClientBucket("2001:db8:1:3::1"), ClientBucket("2001:db8:1:2::1"));
}

TEST(RateLimiter, ABucketRefillsAtItsRateAndTheTableStaysBounded) {
    const auto t0 = RateLimiter::Clock::time_point() + std::chrono::hours(1);
    RateLimiter limiter(2, 100);
    EXPECT_TRUE(limiter.Allow("a", t0));
    EXPECT_TRUE(limiter.Allow("a", t0));
    EXPECT_FALSE(limiter.Allow("a", t0));
    // Two a minute: one request's worth comes back every 30 s.
    EXPECT_FALSE(limiter.Allow("a", t0 + std::chrono::seconds(20)));
    EXPECT_TRUE(limiter.Allow("a", t0 + std::chrono::seconds(31)));
    EXPECT_FALSE(limiter.Allow("a", t0 + std::chrono::seconds(31)));

    // Ten thousand new clients within a second: the table never holds more than its bound.
    for (int i = 0; i < 10000; ++i) {
        limiter.Allow("c" + std::to_string(i), t0 + std::chrono::seconds(40) + std::chrono::microseconds(i));
        ASSERT_LE(limiter.Keys(), 100u);
    }
    // Once their buckets have filled again they are gone.
    limiter.Allow("late", t0 + std::chrono::minutes(5));
    EXPECT_EQ(limiter.Keys(), 1u);
}

} // namespace
} // namespace tessmoor::server
