/*
 * Pure text helpers are checked here without a scene: whole marked-up strings are compared for tag
 * replacement, and single calls cover first-match replacement, tag colours and hex parsing.
 */
#include "shell/TextUtility.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

TEST(TextUtility, IconAndColourTagsBecomeMarkup) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"#FireIcon and #ColorFire", "<sprite=\"kingdomIcons\" index=0 tint=1> and #000000"},
        // The sheet's order is not the kingdoms' own.
        {"#SnowIcon#StoneIcon",
         "<sprite=\"kingdomIcons\" index=2 tint=1><sprite=\"kingdomIcons\" index=4 tint=1>"},
        {"#WaterIcon #DesertIcon #WoodIcon",
         "<sprite=\"kingdomIcons\" index=1 tint=1> <sprite=\"kingdomIcons\" index=3 tint=1> "
         "<sprite=\"kingdomIcons\" index=5 tint=1>"},
        {"#ColorWater#ColorSnow#ColorStone#ColorWood#ColorDesert", "#000000#000000#000000#000000#000000"},
        {"no tags, # alone", "no tags, # alone"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextUtility::GetTextWithIcons(c.text, true), c.expected) << c.text;
    // For an icon tag the flag makes no difference: both values must give the same markup.
    EXPECT_EQ(TextUtility::GetTextWithIcons("#FireIcon", false),
              TextUtility::GetTextWithIcons("#FireIcon", true));
}

TEST(TextUtility, ReplaceFirstAndColours) {
    EXPECT_EQ(TextUtility::ReplaceFirst("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(TextUtility::ReplaceFirst("abc", "x", "+"), "abc");
    // An empty search text counts as not found. Matching it at position 0 would give "+abc".
    EXPECT_EQ(TextUtility::ReplaceFirst("abc", "", "+"), "abc");
    EXPECT_EQ(TextUtility::GetColorByTag("#ColorFire"), "#000000");
    const Color c = TextUtility::HexToColor("#b84620");
    // Channels are floats from 0 to 1, so they are scaled back before comparing: b8 is 11 * 16 + 8
    // = 184. Six digits carry no alpha, which comes out as 1.
    EXPECT_NEAR(c.r * 255, 184, 0.01);
    EXPECT_NEAR(c.g * 255, 70, 0.01);
    EXPECT_NEAR(c.b * 255, 32, 0.01);
    EXPECT_FLOAT_EQ(c.a, 1);
}

} // namespace
} // namespace tessmoor
