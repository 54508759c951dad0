/*
 * Checks which texts parse as a color of four bytes and which give no value.
 */
#include "platform/HexColor.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

using Channels = std::array<std::uint8_t, 4>;

// Each pair of digits is one channel: b8 is 184, 46 is 70, 20 is 32. Without a fourth pair alpha
// is 255.
TEST(HexColorTest, ReadsSixOrEightDigitsWithOrWithoutAMark) {
    const std::vector<std::pair<const char*, Channels>> read{{"#b84620", {184, 70, 32, 255}},
                                                             {"B84620", {184, 70, 32, 255}},
                                                             {"0xFF000080", {255, 0, 0, 128}},
                                                             {"#aBcDeF00", {171, 205, 239, 0}}};
    for (const auto& [text, channels] : read) {
        const auto parsed = ParseHexColor(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, channels) << text;
    }
    // One mark at most may come before exactly six or eight hex digits.
    for (const char* bad : {"", "#", "#12345", "#1234567", "#GG0000", "##123456", "#12 456", "0x#123456"})
        EXPECT_FALSE(ParseHexColor(bad).has_value()) << bad;
}

} // namespace
} // namespace tessmoor
