#pragma once
// The six kingdoms as the art knows them: names, colours and their icon glyphs.
#include "platform/sdl/art/Paint.h"

#include <optional>
#include <string_view>

namespace tessmoor::art {

enum class Kingdom { Fire, Water, Stone, Desert, Snow, Wood };
inline constexpr int kKingdomCount = 6;

struct KingdomColors {
    Rgb card;     // the card's background
    Rgb cardDark; // the card's left background
    Rgb light;    // the card's icon tint
    Rgb creature; // the god's body
    Rgb glow;     // the crystal's glow
};

std::string_view KingdomName(Kingdom k);
const KingdomColors& ColorsOf(Kingdom k);
// The kingdom a name starts with ("Water2", "WaterIcon", "crystalWater" after its prefix).
std::optional<Kingdom> KingdomPrefix(std::string_view name);

// The kingdom's glyph, filled white, centred on (cx, cy) in a box of `size`.
void KingdomGlyph(cairo_t* cr, Kingdom k, double cx, double cy, double size);

} // namespace tessmoor::art
