#pragma once
// What kind of screen the game is shown on, judged by the window's own pixels: its shape
// decides the layout, not the density a phone would report (a desktop reports 96 dpi for
// every window, which made any tall window a "tablet").
#include "platform/Math.h"

namespace tessmoor {

enum class ScreenShape {
    Phone,     // portrait, up to 1.9 times as tall as wide
    TallPhone, // portrait, at least 1.9 times as tall as wide: the screens use the extra height
    Tablet,    // portrait but broad (under 1.35 times as tall as wide): the frames widen
    Landscape, // wider than tall: the board beside the draft
};

ScreenShape ClassifyScreen(int widthPixels, int heightPixels);
const char* ToString(ScreenShape shape);

// The world rectangle the camera shows and how many real pixels one world unit covers.
struct VisibleWorld {
    float width = 1536;
    float height = 2272;
    float pixelsPerUnit = 1;
};
VisibleWorld CurrentVisibleWorld();

} // namespace tessmoor
