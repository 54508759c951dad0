#pragma once
// The game's art, drawn from code: every sprite the game names, as vector paths rasterised
// at the size it is shown. One style throughout: rounded shapes, a shared dark ink outline,
// soft top light, the kingdom colours of the cards and crystals.
//
// Sprites that the game tints (kingdom icons on tiles, lock overlays, glows, trails) are
// drawn white, so the node's colour gives their colour; the others carry their own
// colours and are drawn with a white tint.
#include <cairo.h>
#include <string_view>

namespace tessmoor::art {

// Draws the sprite `name` into the box (0, 0) .. (width, height) of the current Cairo
// user space (local units, y down). False when no art has that name.
bool DrawSprite(cairo_t* cr, std::string_view name, double width, double height);

// The name under which an inline text icon of a sprite sheet is drawn.
// Sheet "kingdomIcons" index 0..5: Fire, Water, Snow, Desert, Stone, Wood.
bool DrawSheetSprite(cairo_t* cr, std::string_view sheet, int index, double width, double height);

} // namespace tessmoor::art
