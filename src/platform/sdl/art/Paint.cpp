/*
 * Turns hex texts into colours, sets Cairo sources and builds the basic shapes. RoundedRect,
 * Hexagon and Ellipse only append to the current path, so the caller fills or strokes it; the soft
 * shapes and FillAndStroke paint at once.
 */
#include "platform/sdl/art/Paint.h"

#include "platform/HexColor.h"

#include <algorithm>
#include <cmath>

namespace tessmoor::art {

Rgb Hex(std::string_view hex) {
    const auto channels = ParseHexColor(hex);
    if (!channels)
        return {1, 0, 1};
    return {(*channels)[0] / 255.0, (*channels)[1] / 255.0, (*channels)[2] / 255.0};
}

// Linear per channel: t = 0 gives a, t = 1 gives b, and t is not clamped. Darker(c, 0.25) thus
// keeps three quarters of each channel.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void SetColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void SetVerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, p);
    // The context holds its own reference, so only ours is dropped here.
    cairo_pattern_destroy(p);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Capped at half the shorter side, so a radius of h / 2 gives round ends. Cairo joins the four
    // arcs with the straight sides by itself.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Hexagon(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - ry);
    cairo_line_to(cr, cx + rx, cy - ry / 2);
    cairo_line_to(cr, cx + rx, cy + ry / 2);
    cairo_line_to(cr, cx, cy + ry);
    cairo_line_to(cr, cx - rx, cy + ry / 2);
    cairo_line_to(cr, cx - rx, cy - ry / 2);
    cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale would put the whole context into an error state that stops later drawing too.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Undone before the caller strokes, so the pen keeps an even width instead of being stretched
    // with the circle.
    cairo_restore(cr);
}

// Needs non-zero radii and an empty path, since the arc would join on to a leftover point.
void SoftEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb c, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.55, c.r, c.g, c.b, alpha * 0.75);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void SoftRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, double spread, Rgb c,
                     double alpha) {
    constexpr int kSteps = 8;
    for (int i = 0; i < kSteps; ++i) {
        // With spread 8 the layers grow by 8, 7 and so on down to 1. Overlap makes the middle
        // densest: alpha 0.25 gives 0.05 a layer, about 0.34 in all.
        const double grow = spread * (1.0 - static_cast<double>(i) / kSteps);
        RoundedRect(cr, x - grow, y - grow, w + 2 * grow, h + 2 * grow, r + grow);
        SetColor(cr, c, alpha / kSteps * 1.6);
        cairo_fill(cr);
    }
}

void FillAndStroke(cairo_t* cr, Rgb fill, Rgb line, double width, double alpha) {
    SetColor(cr, fill, alpha);
    // The path is kept for the stroke, whose inner half then covers the fill's edge.
    cairo_fill_preserve(cr);
    SetColor(cr, line, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

} // namespace tessmoor::art
