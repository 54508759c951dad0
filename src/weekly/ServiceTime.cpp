/*
 * Turns the service's 14-digit UTC text into epoch seconds, those into the device's local date and
 * time, and a local date into the Monday of its week. Calendar sums go through timegm, which reads
 * its fields as UTC, so the device's time zone enters only in ToLocalDateTime.
 */
#include "weekly/ServiceTime.h"

#include <ctime>

namespace tessmoor {

namespace {

// The caller has made sure that the range lies inside the text and holds digits only.
int Digits(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return lengths[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

} // namespace

std::optional<int64_t> ParseServiceTime(std::string_view text) {
    if (text.size() != 14) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // "08012024153000" gives day 8, month 1, year 2024 and the time 15:30:00.
    const int day = Digits(text, 0, 2), month = Digits(text, 2, 2), year = Digits(text, 4, 4);
    const int hour = Digits(text, 8, 2), minute = Digits(text, 10, 2), second = Digits(text, 12, 2);
    // The month is tested before the day, because DaysInMonth uses month - 1 as an index. Without
    // these tests timegm would carry 31 April over into 1 May instead of refusing it.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59) {
        return std::nullopt;
    }
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return static_cast<int64_t>(timegm(&utc));
}

LocalDateTime ToLocalDateTime(int64_t unixSeconds) {
    const std::time_t instant = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&instant, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     local.tm_wday, local.tm_gmtoff};
}

CalendarDate MondayOfWeek(const LocalDateTime& local) {
    // Sunday counts as the last day of the week: Sunday 14 January 2024 goes back 6 days and
    // Wednesday the 10th goes back 2, both to Monday the 8th.
    const int back = local.weekday == 0 ? 6 : local.weekday - 1;
    // Noon keeps the day count clear of any leap second or offset question.
    std::tm date{};
    date.tm_year = local.year - 1900;
    date.tm_mon = local.month - 1;
    date.tm_mday = local.day;
    date.tm_hour = 12;
    // Going back in seconds lets gmtime_r settle month and year borders, so a Monday in the month
    // before needs no case of its own.
    const std::time_t monday = timegm(&date) - static_cast<std::time_t>(back) * 86400;
    std::tm out{};
    gmtime_r(&monday, &out);
    return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday};
}

} // namespace tessmoor
