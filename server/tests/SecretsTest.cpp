// The comparison of a sent secret's digest with the stored one.
#include "Secrets.h"

#include <gtest/gtest.h>

#include <string>

namespace tessmoor::server {
namespace {

TEST(ConstantTimeEquals, IsTrueOnlyForTheSameBytesOfTheSameLength) {
    const std::string digest = Sha256Hex("secret");
    std::string firstDiffers = digest;
    firstDiffers.front() = firstDiffers.front() == 'a' ? 'b' : 'a';
    std::string lastDiffers = digest;
    lastDiffers.back() = lastDiffers.back() == 'a' ? 'b' : 'a';
    std::string middleDiffers = digest;
    middleDiffers[31] ^= 0x01;

    EXPECT_TRUE(ConstantTimeEquals(digest, Sha256Hex("secret")));
    EXPECT_TRUE(ConstantTimeEquals("", ""));
    EXPECT_FALSE(ConstantTimeEquals(digest, firstDiffers));
    EXPECT_FALSE(ConstantTimeEquals(firstDiffers, digest));
    EXPECT_FALSE(ConstantTimeEquals(digest, lastDiffers));
    EXPECT_FALSE(ConstantTimeEquals(digest, middleDiffers));
    // A prefix, a longer text that starts with the digest, and nothing at all.
    EXPECT_FALSE(ConstantTimeEquals(digest, digest.substr(0, digest.size() - 1)));
    EXPECT_FALSE(ConstantTimeEquals(digest, digest + "0"));
    EXPECT_FALSE(ConstantTimeEquals(digest, ""));
    // Texts that differ in one bit of a byte other than the last.
    EXPECT_FALSE(ConstantTimeEquals(std::string("\x01z", 2), std::string("\x00z", 2)));
}

} // namespace
} // namespace tessmoor::server
