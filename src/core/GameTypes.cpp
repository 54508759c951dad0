#include "core/GameTypes.h"

#include <algorithm>
#include <charconv>

namespace tessmoor {

namespace {

constexpr char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ToLowerAscii(x) == ToLowerAscii(y);
           });
}

// A decimal integer with an optional minus sign and nothing around it.
std::optional<int32_t> ParseDecimal(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

// Where each kingdom's six looks start, by KingdomType value (Fire, Water, Stone, Desert, Snow,
// Wood); the looks run Fire, Water, Wood, Desert, Stone, Snow.
constexpr std::array<int32_t, kingdomTypeCount> godNameBlock{0, 1, 4, 3, 5, 2};

} // namespace

std::optional<int32_t> FindEnumValue(std::span<const std::string_view> names, std::string_view text,
                                     LetterCase letterCase) {
    for (size_t i = 0; i < names.size(); ++i) {
        const bool same =
            letterCase == LetterCase::exact ? names[i] == text : EqualsIgnoringCase(names[i], text);
        if (same) {
            return static_cast<int32_t>(i);
        }
    }
    const auto number = ParseDecimal(text);
    if (number && *number >= 0 && static_cast<size_t>(*number) < names.size()) {
        return number;
    }
    return std::nullopt;
}

std::optional<GodName> GodNameFor(KingdomType kingdom, int index) {
    if (!IsDeclared(kingdom) || index < 0 || index >= godNamesPerKingdom) {
        return std::nullopt;
    }
    const int32_t block = godNameBlock[static_cast<size_t>(kingdom)];
    return static_cast<GodName>(block * godNamesPerKingdom + index);
}

} // namespace tessmoor
