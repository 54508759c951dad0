#pragma once

// The seed of one day of the weekly challenge: the week's Monday (year, month, day) and the day
// index, written as decimal integers without leading zeros or separators, joined in that order
// and read as one 32-bit integer. Monday 2 March 2026, day 5, gives "2026" "3" "2" "5" = 2026325.

#include <cstdint>
#include <optional>

namespace tessmoor {

// The seed, or nothing when a part is negative or the joined number does not fit in 32 bits.
std::optional<int32_t> TryWeeklySeed(int year, int month, int day, int weekdayIndex);

// The seed; throws std::out_of_range where TryWeeklySeed gives nothing. A calendar date of years
// 0 to 9999 always fits.
int32_t WeeklySeed(int year, int month, int day, int weekdayIndex);

} // namespace tessmoor
