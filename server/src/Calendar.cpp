/*
 * Converts between calendar dates and a count of days since 1970-01-01, and builds the weekday,
 * Monday, week-date and time-text functions on that count. DaysFromCivil and CivilFromDays are
 * inverses and work in 400-year eras of 146097 days. Text goes through ParseWeekDate, which
 * splits, checks the range and then the weekday, so later steps see only real Mondays. Nothing
 * here keeps state.
 */
#include "Calendar.h"

#include <charconv>
#include <cstdio>

namespace tessmoor::server {

int64_t DaysFromCivil(int year, int month, int day) {
    // Counts from 1 March so that the leap day is the last day of its year.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so a negative year is shifted first to round down; yearOfEra
    // then stays in 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // March counts as month 0 and February as 11; (153 * m + 2) / 5 is the number of days before
    // month m, such as 31 for April and 306 for January.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

WeekDate CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. On the era's last day, 146096 - 100 + 4 - 1
    // = 145999 gives year 399; without the last term it would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

int Weekday(const WeekDate& date) {
    // The remainder is -6 to 6, so adding 11 keeps it positive before 1970 too: day 0 gives 4, day
    // -1 gives 3.
    const int64_t days = DaysFromCivil(date.year, date.month, date.day);
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days % 7) + 11) % 7);
}

bool IsRealDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

namespace {

// A decimal part of one to four digits.
std::optional<int> ReadPart(std::string_view text) {
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters are refused, but a minus sign is read: "2024-1--8" yields day -8, which
    // IsRealDate then rejects.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

WeekDateParse ParseWeekDate(std::string_view text) {
    const auto first = text.find('-');
    const auto second = first == std::string_view::npos ? first : text.find('-', first + 1);
    if (second == std::string_view::npos) {
        return {std::nullopt, "the week date must be year-month-day"};
    }
    const auto year = ReadPart(text.substr(0, first));
    const auto month = ReadPart(text.substr(first + 1, second - first - 1));
    const auto day = ReadPart(text.substr(second + 1));
    if (!year || !month || !day) {
        return {std::nullopt, "the week date must be year-month-day in decimal digits"};
    }
    if (*year < 2000 || *year > 9999 || !IsRealDate(*year, *month, *day)) {
        return {std::nullopt, "the week date is not a real date"};
    }
    const WeekDate date{*year, *month, *day};
    if (Weekday(date) != 1) {
        return {std::nullopt, "the week date is not a Monday"};
    }
    return {date, {}};
}

std::string WeekDateText(const WeekDate& date) {
    return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day);
}

WeekDate MondayOf(const WeekDate& date) {
    const int weekday = Weekday(date);
    // Sunday is 0 but closes the week, so it goes back six days.
    const int back = weekday == 0 ? 6 : weekday - 1;
    return CivilFromDays(DaysFromCivil(date.year, date.month, date.day) - back);
}

int64_t DayNumberOf(const WeekDate& monday, int weekday) {
    return DaysFromCivil(monday.year, monday.month, monday.day) + (weekday - 1);
}

int64_t DayNumberOfText(std::string_view weekDate, int weekday) {
    const WeekDateParse parsed = ParseWeekDate(weekDate);
    // 0 can't be mistaken for a weekday of an accepted week, since those start in 2000 or later.
    return parsed.date ? DayNumberOf(*parsed.date, weekday) : 0;
}

int64_t DayNumberAt(int64_t unixSeconds) {
    // Rounds down before the epoch: second -1 belongs to day -1, which keeps secondOfDay in
    // ServiceTimeText between 0 and 86399.
    return unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
}

std::string ServiceTimeText(int64_t unixSeconds) {
    const int64_t days = DayNumberAt(unixSeconds);
    const int64_t secondOfDay = unixSeconds - days * 86400;
    const WeekDate date = CivilFromDays(days);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", date.day, date.month, date.year,
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60));
    return text;
}

} // namespace tessmoor::server
