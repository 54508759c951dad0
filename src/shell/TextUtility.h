#pragma once
// Text conversions for what the player reads: kingdom icon tags into the text renderer's
// sprite markup, colour tags, hex colours.
#include "platform/Math.h"

#include <string>
#include <string_view>

namespace tessmoor {

class TextUtility {
public:
    // The text with "#FireIcon" ... "#WoodIcon" as inline kingdom icons and "#ColorFire"
    // ... as "#000000"; an empty text stays empty. `isCardText` changes nothing.
    static std::string GetTextWithIcons(std::string_view descText, bool isCardText = false);
    static std::string GetColorByTag(std::string_view colorTag);
    static Color HexToColor(std::string_view hex);
    // Only the first `search` replaced; the text unchanged without one.
    static std::string ReplaceFirst(std::string_view text, std::string_view search, std::string_view replace);
};

} // namespace tessmoor
