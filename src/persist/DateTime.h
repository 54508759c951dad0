#pragma once
// Date-times as the player's records store them: ISO 8601 text with date, time, a fraction of
// seconds only when it is not zero (up to seven digits) and the local offset, e.g.
// "2026-12-23T07:05:09+01:00". The fields are kept as written, so a stored text reads back to
// the same text; a text without an offset ("0001-01-01T00:00:00") means local time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessmoor {

struct DateTime {
    int32_t year = 1;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    // Tenths of microseconds after the second, 0 to 9,999,999.
    int32_t fraction = 0;
    // Minutes east of UTC; absent for local time.
    std::optional<int32_t> offsetMinutes;

    bool operator==(const DateTime&) const = default;
};

std::string FormatDateTime(const DateTime& value);
// Also takes "Z" for UTC; nothing else that is not the form above.
std::optional<DateTime> ParseDateTime(std::string_view text);

// The local date-time of a moment, with the local offset of that moment.
DateTime LocalDateTimeAt(std::chrono::system_clock::time_point moment);
// The moment a date-time names; one without an offset is taken in the current local offset.
// The value must lie on the clock (IsOnTheClock).
std::chrono::system_clock::time_point ToTimePoint(const DateTime& value);
// Whether the system clock can hold the moment: years 1678 to 2261 (the clock counts
// nanoseconds in 64 bits around 1970).
bool IsOnTheClock(const DateTime& value);

// The clock of the player's records. Tests and tools may replace it.
class PlayerClock {
public:
    static std::chrono::system_clock::time_point Now();
    // An empty function goes back to the system clock.
    static void Override(std::function<std::chrono::system_clock::time_point()> clock);
};

} // namespace tessmoor
