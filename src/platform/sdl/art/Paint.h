#pragma once
// Small drawing helpers shared by the art: colours from hex texts, mixing, and the paths
// the game's shapes are made of. All art is drawn in the sprite's own local units, y down,
// with the origin at the top left of its box; the caller scales Cairo to real pixels.
#include <cairo.h>
#include <string_view>

namespace tessmoor::art {

struct Rgb {
    double r = 1, g = 1, b = 1;
};

// "#RRGGBB" to a colour; anything unreadable gives magenta, which shows at once.
Rgb Hex(std::string_view hex);
Rgb Mix(Rgb a, Rgb b, double t);
inline Rgb Darker(Rgb c, double t) {
    return Mix(c, {0, 0, 0}, t);
}
inline Rgb Lighter(Rgb c, double t) {
    return Mix(c, {1, 1, 1}, t);
}

void SetColor(cairo_t* cr, Rgb c, double alpha = 1);
// A vertical gradient from `top` at y0 to `bottom` at y1, set as the source.
void SetVerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A pointy-top hexagon around (cx, cy) with half width rx and half height ry.
void Hexagon(cairo_t* cr, double cx, double cy, double rx, double ry);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A soft blot: concentric fills fading outwards, for shadows and glows.
void SoftEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb c, double alpha);
void SoftRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, double spread, Rgb c,
                     double alpha);

// Fill with `fill`, then stroke the same path with `line` of `width`.
void FillAndStroke(cairo_t* cr, Rgb fill, Rgb line, double width, double alpha = 1);

// The outline colour every figure and piece shares, so the pieces read as one set.
inline constexpr Rgb kInk{0.11, 0.13, 0.20};

} // namespace tessmoor::art
