#pragma once
// The web service's time: the exact "ddMMyyyyHHmmss" text in UTC, turned into the device's
// local date and time, and the Monday of the week that holds a local date.
#include "weekly/WeeklyChallengeManager.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessmoor {

struct LocalDateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    // 0 Sunday, 1 Monday ... 6 Saturday.
    int weekday = 1;
    // Seconds east of UTC.
    long utcOffsetSeconds = 0;

    CalendarDate Date() const { return {year, month, day}; }
};

// Seconds since the epoch of a text of exactly 14 digits naming a real UTC date and time;
// nothing for any other text.
std::optional<int64_t> ParseServiceTime(std::string_view text);
// The instant in the device's time zone.
LocalDateTime ToLocalDateTime(int64_t unixSeconds);
// Monday gives the same date; Tuesday one day earlier ... Sunday six days earlier.
CalendarDate MondayOfWeek(const LocalDateTime& local);

} // namespace tessmoor
