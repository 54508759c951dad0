#pragma once
// Calendar arithmetic of the weekly challenge: week dates, Mondays and the service's
// "ddMMyyyyHHmmss" time text. Dates are proleptic Gregorian and independent of any time zone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessmoor::server {

struct WeekDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const WeekDate&) const = default;
};

// Days since 1970-01-01 of a calendar date, and back.
int64_t DaysFromCivil(int year, int month, int day);
WeekDate CivilFromDays(int64_t days);
// 0 Sunday, 1 Monday ... 6 Saturday.
int Weekday(const WeekDate& date);
bool IsRealDate(int year, int month, int day);

// Reads "Y-M-D" (decimal, leading zeros allowed) and accepts only a real Monday between the
// years 2000 and 9999; the error names what is wrong.
struct WeekDateParse {
    std::optional<WeekDate> date;
    std::string error;
};
WeekDateParse ParseWeekDate(std::string_view text);
// "2024-1-8": year, month and day without leading zeros, the form stored and sent back.
std::string WeekDateText(const WeekDate& date);
// The Monday of the week (Monday to Sunday) that holds the day.
WeekDate MondayOf(const WeekDate& date);

// The day number (days since 1970-01-01) of weekday 1 (Monday) to 6 of the week of `monday`,
// and of the UTC day that holds an instant given as seconds since the epoch.
int64_t DayNumberOf(const WeekDate& monday, int weekday);
int64_t DayNumberAt(int64_t unixSeconds);
// The day number of a weekday of a week date's text ("Y-M-D"); 0 for a text that is no week date.
int64_t DayNumberOfText(std::string_view weekDate, int weekday);

// "ddMMyyyyHHmmss" of a UTC instant given as seconds since the epoch.
std::string ServiceTimeText(int64_t unixSeconds);

} // namespace tessmoor::server
