/*
 * Joins the date parts into one decimal text and parses it back, with one variant reporting
 * failure as an empty result and the other as an exception.
 */
#include "core/WeeklySeed.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace tessmoor {

std::optional<int32_t> TryWeeklySeed(int year, int month, int day, int weekdayIndex) {
    // Refused before joining, because a negative year would otherwise parse as a valid negative
    // number.
    if (year < 0 || month < 0 || day < 0 || weekdayIndex < 0) {
        return std::nullopt;
    }
    const std::string text =
        std::to_string(year) + std::to_string(month) + std::to_string(day) + std::to_string(weekdayIndex);
    int32_t seed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seed);
    // Accepts the number only if it fits and the whole text was read; 99999, 12, 31, 6 joins to
    // 9999912316 and is refused.
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return seed;
}

int32_t WeeklySeed(int year, int month, int day, int weekdayIndex) {
    const auto seed = TryWeeklySeed(year, month, day, weekdayIndex);
    if (!seed) {
        throw std::out_of_range("no weekly seed for " + std::to_string(year) + "-" + std::to_string(month) +
                                "-" + std::to_string(day) + " day " + std::to_string(weekdayIndex) +
                                ": a part is negative or the number does not fit in 32 bits");
    }
    return *seed;
}

} // namespace tessmoor
