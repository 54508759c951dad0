#pragma once
// Colours written as hex digits, as the art, the palette and the layout data give them.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessmoor {

// The channels (red, green, blue, alpha; 0 to 255) of "RRGGBB" or "RRGGBBAA", with or without a
// "#" or "0x" before it, in either case; alpha is 255 when not given. Nothing for any other text.
std::optional<std::array<std::uint8_t, 4>> ParseHexColor(std::string_view text);

} // namespace tessmoor
