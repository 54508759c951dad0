// The checks every field passes before anything is stored, and the calendar they rely on.
#include "Calendar.h"
#include "Form.h"

#include <gtest/gtest.h>

namespace tessmoor::server {
namespace {

// Tests the functions that turn untrusted text into dates, form fields, scores and names, and the
// calendar arithmetic beside them. Parsers of structured input return a result with an error text
// that is empty on success, while CheckUserName returns just such a text. Most tests walk a table
// of good and bad inputs and print the failing one. The functions are called directly, with no
// server or store.
TEST(WeekDate, AcceptsOnlyRealMondaysAndWritesThemWithoutLeadingZeros) {
    struct Case {
        const char* text;
        const char* stored; // null when refused
    };
    // Refused dates include real days that are not Mondays (9 January 2024 is a Tuesday), days
    // that do not exist, and 1999-12-27, which is a Monday but too early to be accepted.
    const Case cases[] = {
        {"2024-1-8", "2024-1-8"},
        {"2024-01-08", "2024-1-8"},
        {"2025-1-6", "2025-1-6"},
        {"2024-2-26", "2024-2-26"},
        {"2024-1-9", nullptr},
        {"2024-1-7", nullptr},
        {"2023-2-29", nullptr},
        {"2024-13-1", nullptr},
        {"2024-1", nullptr},
        {"2024-1-8-1", nullptr},
        {"-2024-1-8", nullptr},
        {"2024-+1-8", nullptr},
        {"1999-12-27", nullptr},
        {"2024-1-8 ", nullptr},
        {"99999-1-1", nullptr},
        {"2024-1-8' OR '1'='1", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const WeekDateParse parsed = ParseWeekDate(c.text);
        if (c.stored == nullptr) {
            EXPECT_FALSE(parsed.date) << c.text;
            EXPECT_FALSE(parsed.error.empty()) << c.text;
        } else {
            // ASSERT, because the next line dereferences the date.
            ASSERT_TRUE(parsed.date) << c.text << ": " << parsed.error;
            EXPECT_EQ(WeekDateText(*parsed.date), c.stored);
        }
    }
}

TEST(WeekDate, MondayOfEveryDayOfAWeekIncludingSunday) {
    // Monday 8 January 2024 to Sunday 14 January 2024 all belong to the week of the 8th.
    for (int day = 8; day <= 14; ++day) {
        // The extra parentheses around WeekDate keep the macro from splitting its arguments at the
        // commas inside the braces.
        EXPECT_EQ(MondayOf({2024, 1, day}), (WeekDate{2024, 1, 8})) << day;
    }
    EXPECT_EQ(MondayOf({2024, 1, 15}), (WeekDate{2024, 1, 15}));
    // Across a year's end.
    EXPECT_EQ(MondayOf({2025, 1, 1}), (WeekDate{2024, 12, 30}));
}

TEST(ServiceTime, FourteenDigitsDayMonthYearHourMinuteSecondInUtc) {
    EXPECT_EQ(ServiceTimeText(0), "01011970000000");
    // 1704715200 is noon on 8 January 2024, and 3723 seconds are 1 h 2 min 3 s, which gives
    // 13:02:03.
    EXPECT_EQ(ServiceTimeText(1704715200 + 3723), "08012024130203");
    // The last second of a leap day.
    EXPECT_EQ(ServiceTimeText(1709251199), "29022024235959");
}

TEST(Form, DecodesEscapesAndRefusesBrokenOrAmbiguousBodies) {
    const FormParse good = ParseForm("action=update&username=A%20b+c&empty=&flag");
    ASSERT_TRUE(good.error.empty()) << good.error;
    EXPECT_EQ(good.fields.at("username"), "A b c");
    EXPECT_EQ(good.fields.at("empty"), "");
    EXPECT_EQ(good.fields.at("flag"), "");

    // In turn: three broken escapes, a repeated field, and escapes that decode to invalid UTF-8 in
    // a value or, last, in a name.
    for (const char* bad : {"a=%", "a=%4", "a=%zz", "a=1&a=2", "a=%FF", "a=%C0%AF", "a=%ED%A0%80", "%FF=1"}) {
        EXPECT_FALSE(ParseForm(bad).error.empty()) << bad;
    }
}

TEST(Form, Utf8ValidityFollowsTheStandard) {
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("K\xC3\xB6nig \xE2\x82\xAC \xF0\x9F\x83\x8F"));
    // A lone continuation byte, a cut-off sequence, two overlong forms, a code point above
    // U+10FFFF, a surrogate, and a byte that UTF-8 never uses.
    for (const char* bad :
         {"\x80", "\xC3", "\xC0\x80", "\xE0\x80\x80", "\xF4\x90\x80\x80", "\xED\xB0\x80", "\xFF"}) {
        EXPECT_FALSE(IsValidUtf8(bad)) << static_cast<unsigned>(static_cast<unsigned char>(bad[0]));
    }
}

TEST(Form, ScoresNamesAndWeeklyScores) {
    EXPECT_EQ(ParseScore("0"), 0);
    EXPECT_EQ(ParseScore("1000000"), 1000000);
    // The twenty-digit number does not fit in 64 bits, so overflow must be refused and not wrap
    // into the valid range.
    for (const char* bad : {"", "-1", "+5", "1000001", "99999999999999999999", "12a", " 12", "1.5", "0x10"}) {
        EXPECT_FALSE(ParseScore(bad)) << bad;
    }
    EXPECT_TRUE(CheckUserName("Player9").empty());
    // The game's default name.
    EXPECT_TRUE(CheckUserName("Player_0123456789abcdef0123456789abcdef").empty());
    const std::string tooLong(maxUserNameLength + 1, 'a');
    for (const char* bad :
         {"", "a b", "<b>", "Robert'); DROP TABLE players;--", "K\xC3\xB6nig", "a-b", tooLong.c_str()}) {
        // The result is an error text, so empty means accepted.
        EXPECT_FALSE(CheckUserName(bad).empty()) << bad;
    }
    EXPECT_TRUE(IsWeeklyScoresText("52,0,48,0,0,0"));
    // A day played twice has both scores at its place.
    EXPECT_TRUE(IsWeeklyScoresText("52,0,48,48,0,0,3"));
    // Builds a list of exactly weeklyScoresMaxParts scores, the longest one allowed; the refused
    // cases below add one more.
    std::string many = "1";
    for (int i = 1; i < weeklyScoresMaxParts; ++i) {
        many += ",1";
    }
    EXPECT_TRUE(IsWeeklyScoresText(many));
    for (const std::string& bad :
         {std::string("52,0,48,0,0"), std::string("52,0,48,0,0,0,"), std::string(",0,0,0,0,0"),
          std::string("1,2,3,4,5,-6"), std::string("1,2,3,4,5,6 "), many + ",1"}) {
        EXPECT_FALSE(IsWeeklyScoresText(bad)) << bad;
    }
}

} // namespace
} // namespace tessmoor::server
