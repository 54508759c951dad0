#pragma once
// The value of one hexadecimal digit, either case: colour texts in the game, percent escapes of
// a form on the web service.

namespace tessmoor::protocol {

// 0 to 15, or -1 for a character that is no hex digit.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace tessmoor::protocol
