/*
 * Turns hex colour text into channel bytes: one prefix is stripped, the length checked, then each
 * digit pair is looked up in a table built at compile time.
 */
#include "platform/HexColor.h"

#include "protocol/HexDigit.h"

namespace tessmoor {

namespace {
// The digit of every byte, or -1: colours are read by the ten thousand while scenes are built.
constexpr std::array<std::int8_t, 256> kDigits = [] {
    std::array<std::int8_t, 256> digits{};
    for (int c = 0; c < 256; ++c)
        digits[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(protocol::HexDigit(static_cast<char>(c)));
    return digits;
}();

// Where char is signed, bytes from 0x80 on would index below the table without the cast.
int Digit(char c) { return kDigits[static_cast<unsigned char>(c)]; }
} // namespace

std::optional<std::array<std::uint8_t, 4>> ParseHexColor(std::string_view text) {
    if (text.starts_with('#'))
        text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        const int hi = Digit(text[2 * i]), lo = Digit(text[2 * i + 1]);
        // A -1 on either side keeps the sign bit through the OR: "1G" gives 1 | -1 = -1, while
        // valid digits stay within 0 to 15.
        if ((hi | lo) < 0)
            return std::nullopt;
        channels[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return channels;
}

} // namespace tessmoor
