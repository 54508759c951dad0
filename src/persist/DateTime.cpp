/*
 * Converts date-times between text, separate fields and moments of the system clock. ParseDateTime
 * reads the date and time from fixed columns and then an optional fraction and offset, the order
 * in which FormatDateTime writes them. LocalDateTimeAt and ToTimePoint convert from and to
 * moments, and PlayerClock supplies the present one, from a replacement function if one is set.
 */
#include "persist/DateTime.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace tessmoor {
namespace {

using namespace std::chrono;

std::function<system_clock::time_point()>& ClockOverride() {
    static std::function<system_clock::time_point()> clock;
    return clock;
}

std::optional<int32_t> Digits(std::string_view text, std::size_t at, std::size_t count) {
    // The length check lets ParseDateTime ask for columns beyond the end of a short text and get
    // nothing back.
    if (at + count > text.size())
        return std::nullopt;
    int32_t value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int32_t CurrentLocalOffsetMinutes(system_clock::time_point moment) {
    const std::time_t t = system_clock::to_time_t(moment);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff counts seconds east of UTC, so 19800 gives 330 minutes, or +05:30.
    return static_cast<int32_t>(local.tm_gmtoff / 60);
}

} // namespace

std::string FormatDateTime(const DateTime& v) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", v.year, v.month, v.day, v.hour,
                          v.minute, v.second);
    std::string out(text, static_cast<std::size_t>(n));
    if (v.fraction != 0) {
        // Seven digits are written and the trailing zeros cut: 2500000 becomes ".2500000" and then
        // ".25". The loop ends because a fraction other than 0 has a non-zero digit.
        std::snprintf(text, sizeof text, ".%07d", v.fraction);
        std::string fraction(text);
        while (fraction.back() == '0')
            fraction.pop_back();
        out += fraction;
    }
    if (v.offsetMinutes) {
        const int32_t offset = *v.offsetMinutes;
        // The sign is written by itself, as division and remainder of a negative number would both
        // be negative. -330 gives "-05:30" and 0 gives "+00:00".
        const int32_t magnitude = offset < 0 ? -offset : offset;
        n = std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60,
                          magnitude % 60);
        out.append(text, static_cast<std::size_t>(n));
    }
    return out;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    DateTime v;
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    // The digits are tested first: a found second proves at least 19 characters, so the separators
    // can then be indexed.
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*day)}};
    // date.ok() knows the month lengths and leap years, so 30 February is refused.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    v.year = *year, v.month = *month, v.day = *day, v.hour = *hour, v.minute = *minute, v.second = *second;
    std::size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        std::size_t digits = 0;
        ++at;
        // An eighth digit stays unread and then fails as the start of an offset.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 7) {
            v.fraction = v.fraction * 10 + (text[at] - '0');
            ++at, ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        // ".25" is read as 25 and multiplied by ten five times, which gives 2500000.
        for (; digits < 7; ++digits)
            v.fraction *= 10;
    }
    if (at == text.size())
        return v;
    if (text[at] == 'Z' && at + 1 == text.size()) {
        v.offsetMinutes = 0;
        return v;
    }
    // The text must end right after the six characters of the offset.
    if ((text[at] != '+' && text[at] != '-') || text.size() != at + 6 || text[at + 3] != ':')
        return std::nullopt;
    const auto oh = Digits(text, at + 1, 2), om = Digits(text, at + 4, 2);
    if (!oh || !om || *oh > 14 || *om > 59)
        return std::nullopt;
    v.offsetMinutes = (text[at] == '-' ? -1 : 1) * (*oh * 60 + *om);
    return v;
}

DateTime LocalDateTimeAt(system_clock::time_point moment) {
    const int32_t offset = CurrentLocalOffsetMinutes(moment);
    const auto local = moment + minutes{offset};
    // Floor and not truncation, so that moments before 1970 fall on the right day with a positive
    // time of day.
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss<system_clock::duration> time{local - day};
    DateTime v;
    v.year = static_cast<int32_t>(date.year());
    v.month = static_cast<int32_t>(static_cast<unsigned>(date.month()));
    v.day = static_cast<int32_t>(static_cast<unsigned>(date.day()));
    v.hour = static_cast<int32_t>(time.hours().count());
    v.minute = static_cast<int32_t>(time.minutes().count());
    v.second = static_cast<int32_t>(time.seconds().count());
    v.fraction = static_cast<int32_t>(
        duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(time.subseconds()).count());
    v.offsetMinutes = offset;
    return v;
}

// The years 1677 and 2262 are only partly covered and left out, so an offset of some hours cannot
// push a value off the clock.
bool IsOnTheClock(const DateTime& v) { return v.year >= 1678 && v.year <= 2261; }

system_clock::time_point ToTimePoint(const DateTime& v) {
    const sys_days day{std::chrono::year{v.year} / std::chrono::month{static_cast<unsigned>(v.month)} /
                       std::chrono::day{static_cast<unsigned>(v.day)}};
    const auto asIfUtc =
        day + hours{v.hour} + minutes{v.minute} + seconds{v.second} +
        duration_cast<system_clock::duration>(duration<int64_t, std::ratio<1, 10000000>>{v.fraction});
    const int32_t offset = v.offsetMinutes ? *v.offsetMinutes : CurrentLocalOffsetMinutes(PlayerClock::Now());
    // The offset is minutes east, so it is subtracted: 01:00 at +01:00 is 00:00 UTC.
    return time_point_cast<system_clock::duration>(asIfUtc) - minutes{offset};
}

system_clock::time_point PlayerClock::Now() {
    return ClockOverride() ? ClockOverride()() : system_clock::now();
}

void PlayerClock::Override(std::function<system_clock::time_point()> clock) {
    ClockOverride() = std::move(clock);
}

} // namespace tessmoor
