#include "platform/TextMarkup.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

// A compact picture of the runs: text as itself, sizes as [75], icons as {sheet:index:tint},
// line breaks as |.
std::string Picture(std::string_view text) {
    std::string out;
    for (const TextRun& run : ParseTextMarkup(text)) {
        if (run.kind == TextRun::Kind::LineBreak) {
            out += "|";
        } else if (run.kind == TextRun::Kind::Sprite) {
            out += "{" + run.sheet + ":" + std::to_string(run.index) + ":" + (run.tint ? "1" : "0") + "}";
        } else {
            if (run.scale != 1)
                out += "[" + std::to_string(static_cast<int>(run.scale * 100 + 0.5f)) + "]";
            out += run.text;
        }
    }
    return out;
}

TEST(TextMarkup, ReadsSizesIconsAndLineBreaks) {
    struct Case {
        const char* text;
        const char* picture;
    } cases[] = {
        {"plain", "plain"},
        {"<size=75%>+<size=100%>5", "[75]+5"},
        {"<size=50%>a</size>b", "[50]ab"},
        {"Gain 3 <sprite=\"kingdomIcons\" index=1 tint=1> now", "Gain 3 {kingdomIcons:1:1} now"},
        {"<sprite=\"kingdomIcons\" index=5>", "{kingdomIcons:5:0}"},
        {"one\ntwo", "one|two"},
        // Not ours: shown as it stands, and a lone bracket swallows nothing.
        {"a <b> c", "a <b> c"},
        {"1 < 2", "1 < 2"},
        {"<size=abc%>x", "<size=abc%>x"},
        {"<sprite=\"kingdomIcons\" index=x>y", "<sprite=\"kingdomIcons\" index=x>y"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Picture(c.text), c.picture) << c.text;
}

TEST(TextMarkup, PlainTextDropsTheMarkup) {
    EXPECT_EQ(PlainText("<size=75%>+<size=100%>5"), "+5");
    EXPECT_EQ(PlainText("a<sprite=\"kingdomIcons\" index=0 tint=1>b\nc"), "ab\nc");
}

TEST(TextMarkup, EstimatedSizeGrowsWithTextAndWraps) {
    // Without a renderer installed the estimate stands in; it must still wrap and count icons.
    TextMeasure::Install(nullptr);
    const Vec2 one = TextMeasure::PreferredSize("abcd", 40);
    const Vec2 two = TextMeasure::PreferredSize("abcdabcd", 40);
    EXPECT_GT(two.x, one.x);
    EXPECT_FLOAT_EQ(two.y, one.y);
    const Vec2 wrapped = TextMeasure::PreferredSize("abcd abcd abcd abcd", 40, 100);
    EXPECT_LE(wrapped.x, 100);
    EXPECT_GT(wrapped.y, one.y * 2);
    EXPECT_GT(TextMeasure::PreferredSize("a<sprite=\"kingdomIcons\" index=0>", 40).x,
              TextMeasure::PreferredSize("a", 40).x);
}

} // namespace
} // namespace tessmoor
