/*
 * Converts marked-up game text into what the text renderer reads. GetTextWithIcons walks the text
 * once and swaps known tags for their replacements from a fixed table, copying everything else.
 * The other functions stand alone: a constant colour, a hex conversion passed on to UIUtility, and
 * a replacement of the first match only.
 */
#include "shell/TextUtility.h"

#include "ui/UIUtility.h"

namespace tessmoor {
namespace {

struct Tag {
    std::string_view tag;
    std::string_view replacement;
};

// The sprite sheet's order: Fire 0, Water 1, Snow 2, Desert 3, Stone 4, Wood 5.
constexpr Tag kTags[] = {
    {"#FireIcon", "<sprite=\"kingdomIcons\" index=0 tint=1>"},
    {"#WaterIcon", "<sprite=\"kingdomIcons\" index=1 tint=1>"},
    {"#SnowIcon", "<sprite=\"kingdomIcons\" index=2 tint=1>"},
    {"#DesertIcon", "<sprite=\"kingdomIcons\" index=3 tint=1>"},
    {"#StoneIcon", "<sprite=\"kingdomIcons\" index=4 tint=1>"},
    {"#WoodIcon", "<sprite=\"kingdomIcons\" index=5 tint=1>"},
    {"#ColorFire", "#000000"},
    {"#ColorWater", "#000000"},
    {"#ColorSnow", "#000000"},
    {"#ColorStone", "#000000"},
    {"#ColorWood", "#000000"},
    {"#ColorDesert", "#000000"},
};

} // namespace

std::string TextUtility::GetTextWithIcons(std::string_view descText, bool /*isCardText*/) {
    std::string out;
    // Only a first estimate: "#FireIcon" has 9 characters and its markup 38, so the string may
    // still grow.
    out.reserve(descText.size());
    std::size_t i = 0;
    while (i < descText.size()) {
        bool replaced = false;
        if (descText[i] == '#') {
            for (const Tag& t : kTags) {
                // Near the end substr returns fewer characters, so a cut-off tag simply does not
                // match. No tag is the beginning of another, so the table's order does not affect
                // the result.
                if (descText.substr(i, t.tag.size()) == t.tag) {
                    out += t.replacement;
                    // Skips the whole tag; the replacement is not scanned, so the '#' of an
                    // inserted "#000000" is not taken for a tag.
                    i += t.tag.size();
                    replaced = true;
                    break;
                }
            }
        }
        // Copies ordinary characters and also a '#' that starts no known tag.
        if (!replaced)
            out += descText[i++];
    }
    return out;
}

std::string TextUtility::GetColorByTag(std::string_view) {
    return "#000000";
}

Color TextUtility::HexToColor(std::string_view hex) {
    return UIUtility::HexToColor(hex);
}

std::string TextUtility::ReplaceFirst(std::string_view text, std::string_view search,
                                      std::string_view replace) {
    // An empty search counts as not found, because find would match it at 0 and put the
    // replacement in front of the text.
    const std::size_t at = search.empty() ? std::string_view::npos : text.find(search);
    if (at == std::string_view::npos)
        return std::string(text);
    std::string out(text.substr(0, at));
    out += replace;
    // Resumes behind the match, so "a-b-c" with "-" replaced by "+" gives "a+b-c".
    out += text.substr(at + search.size());
    return out;
}

} // namespace tessmoor
