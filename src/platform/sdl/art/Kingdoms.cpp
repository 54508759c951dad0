/*
 * Maps each kingdom to its name, its palette and an icon drawn with Cairo. Names and colours are
 * tables indexed by the enum's value, so both must keep the enum's order. KingdomPrefix goes the
 * other way, from the start of a text to the enum. KingdomGlyph opens a group, lets one shape
 * function draw into it through a Box that scales unit coordinates, then paints the result, so the
 * icon takes whatever source the caller had set.
 */
#include "platform/sdl/art/Kingdoms.h"

#include <array>
#include <cmath>

namespace tessmoor::art {
namespace {
// No name here is a prefix of another, so KingdomPrefix can take the first match whatever the
// order.
constexpr std::array<std::string_view, kKingdomCount> kNames{"Fire",   "Water", "Stone",
                                                             "Desert", "Snow",  "Wood"};

// Unit-box path helpers: u, v in -0.5 .. 0.5 of the glyph's box.
struct Box {
    // (cx, cy) is the centre and s the full side: with cx = 50 and s = 30, u = -0.48 lands at x =
    // 35.6.
    cairo_t* cr;
    double cx, cy, s;
    void Move(double u, double v) const { cairo_move_to(cr, cx + u * s, cy + v * s); }
    void Line(double u, double v) const { cairo_line_to(cr, cx + u * s, cy + v * s); }
    void Curve(double u1, double v1, double u2, double v2, double u3, double v3) const {
        cairo_curve_to(cr, cx + u1 * s, cy + v1 * s, cx + u2 * s, cy + v2 * s, cx + u3 * s, cy + v3 * s);
    }
};

void Flame(const Box& b) {
    b.Move(0.02, -0.48);
    b.Curve(0.12, -0.28, 0.38, -0.16, 0.36, 0.12);
    b.Curve(0.34, 0.36, 0.16, 0.48, 0, 0.48);
    b.Curve(-0.18, 0.48, -0.36, 0.34, -0.36, 0.12);
    b.Curve(-0.36, -0.06, -0.24, -0.14, -0.18, -0.28);
    b.Curve(-0.10, -0.14, -0.06, -0.08, 0.0, -0.06);
    b.Curve(0.06, -0.20, 0.06, -0.36, 0.02, -0.48);
    cairo_close_path(b.cr);
    // The flame's heart, cut out.
    b.Move(0.0, 0.10);
    b.Curve(0.10, 0.22, 0.14, 0.30, 0.10, 0.38);
    b.Curve(0.06, 0.44, -0.06, 0.44, -0.10, 0.38);
    b.Curve(-0.14, 0.30, -0.10, 0.22, 0.0, 0.10);
    cairo_close_path(b.cr);
    // Both outlines run the same way round, so the default winding rule would fill the heart
    // solid; even-odd leaves it open.
    cairo_set_fill_rule(b.cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(b.cr);
}

void Drop(const Box& b) {
    b.Move(0, -0.48);
    b.Curve(0.14, -0.26, 0.36, -0.04, 0.36, 0.16);
    b.Curve(0.36, 0.36, 0.20, 0.48, 0, 0.48);
    b.Curve(-0.20, 0.48, -0.36, 0.36, -0.36, 0.16);
    b.Curve(-0.36, -0.04, -0.14, -0.26, 0, -0.48);
    cairo_close_path(b.cr);
    cairo_fill(b.cr);
    // A glint, cut out.
    cairo_save(b.cr);
    // CLEAR erases to full transparency along the stroke, which is why the glyph needs a layer of
    // its own.
    cairo_set_operator(b.cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(b.cr, 0.07 * b.s);
    cairo_set_line_cap(b.cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(b.cr);
    cairo_arc(b.cr, b.cx, b.cy + 0.16 * b.s, 0.22 * b.s, M_PI * 0.62, M_PI * 0.95);
    cairo_stroke(b.cr);
    cairo_restore(b.cr);
}

void Mountain(const Box& b) {
    b.Move(-0.48, 0.40);
    b.Line(-0.20, -0.18);
    b.Line(-0.08, -0.02);
    b.Line(0.10, -0.42);
    b.Line(0.48, 0.40);
    cairo_close_path(b.cr);
    // A ledge of snow on the peak, cut out as a band.
    b.Move(0.10, -0.42);
    // This corner sits on the right slope, which has reached u = 0.22 at v = -0.16. Moved further
    // out, the overhang would be painted by even-odd instead of cut.
    b.Line(0.22, -0.16);
    b.Line(0.14, -0.20);
    b.Line(0.08, -0.12);
    b.Line(0.0, -0.18);
    cairo_close_path(b.cr);
    cairo_set_fill_rule(b.cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(b.cr);
}

void Sun(const Box& b) {
    cairo_new_path(b.cr);
    cairo_arc(b.cr, b.cx, b.cy, 0.22 * b.s, 0, 2 * M_PI);
    cairo_fill(b.cr);
    // Rays are triangles from radius 0.48 down to 0.29, clear of the disc's 0.22, gathered in one
    // path for a single fill.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        const double w = 0.09;
        b.Move(std::cos(a) * 0.48, std::sin(a) * 0.48);
        b.Line(std::cos(a + w) * 0.29, std::sin(a + w) * 0.29);
        b.Line(std::cos(a - w) * 0.29, std::sin(a - w) * 0.29);
        cairo_close_path(b.cr);
    }
    cairo_fill(b.cr);
}

void Snowflake(const Box& b) {
    cairo_save(b.cr);
    cairo_set_line_width(b.cr, 0.09 * b.s);
    cairo_set_line_cap(b.cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(b.cr);
    for (int i = 0; i < 6; ++i) {
        // Minus a quarter turn points the first arm straight up, as y grows downwards. Arms end at
        // 0.44 and the round cap adds 0.045, which stays within the box's 0.5.
        const double a = i * M_PI / 3 - M_PI / 2;
        const double ca = std::cos(a), sa = std::sin(a);
        b.Move(0, 0);
        b.Line(ca * 0.44, sa * 0.44);
        for (double side : {-1.0, 1.0}) {
            const double ba = a + side * M_PI / 4;
            b.Move(ca * 0.26, sa * 0.26);
            b.Line(ca * 0.26 + std::cos(ba) * 0.14, sa * 0.26 + std::sin(ba) * 0.14);
        }
    }
    cairo_stroke(b.cr);
    cairo_restore(b.cr);
}

void Leaf(const Box& b) {
    b.Move(0.02, -0.48);
    b.Curve(0.36, -0.30, 0.42, 0.12, 0.02, 0.38);
    b.Curve(-0.38, 0.12, -0.34, -0.30, 0.02, -0.48);
    cairo_close_path(b.cr);
    cairo_fill(b.cr);
    cairo_save(b.cr);
    cairo_set_line_cap(b.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(b.cr, 0.08 * b.s);
    // The stalk starts inside the blade, whose tip is at v = 0.38, so the two join. It must be
    // stroked before the operator turns to CLEAR for the veins.
    b.Move(0.02, 0.30);
    b.Curve(0.0, 0.38, -0.04, 0.44, -0.10, 0.48);
    cairo_stroke(b.cr);
    cairo_set_operator(b.cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(b.cr, 0.05 * b.s);
    b.Move(0.02, -0.30);
    b.Line(0.02, 0.28);
    b.Move(0.02, -0.06);
    b.Line(0.16, -0.16);
    b.Move(0.02, 0.10);
    b.Line(-0.13, 0.0);
    cairo_stroke(b.cr);
    cairo_restore(b.cr);
}
} // namespace

std::string_view KingdomName(Kingdom k) {
    return kNames[static_cast<std::size_t>(k)];
}

const KingdomColors& ColorsOf(Kingdom k) {
    // Built on the first call, because Hex parses at run time, and kept from then on, so the
    // returned reference stays valid. Each row lists its colours in the field order of
    // KingdomColors.
    static const std::array<KingdomColors, kKingdomCount> colors{{
        {Hex("#e1653c"), Hex("#b84620"), Hex("#FF8B64"), Hex("#dd4747"), Hex("#F36E4F")},
        {Hex("#6982d2"), Hex("#5F71AB"), Hex("#9EB5FF"), Hex("#475cdd"), Hex("#5DA4E6")},
        {Hex("#ab8c6d"), Hex("#80674d"), Hex("#CFB69C"), Hex("#747474"), Hex("#CEC2A8")},
        {Hex("#ffbd4a"), Hex("#efa941"), Hex("#FFE984"), Hex("#e5c325"), Hex("#FAC46A")},
        {Hex("#91A494"), Hex("#667B69"), Hex("#BFD4C3"), Hex("#FFFFFF"), Hex("#FFFFFF")},
        {Hex("#8d8c45"), Hex("#706f2c"), Hex("#E5E259"), Hex("#597d2b"), Hex("#A6D661")},
    }};
    return colors[static_cast<std::size_t>(k)];
}

// Case counts, and whatever follows the name is ignored; an empty text gives no kingdom.
std::optional<Kingdom> KingdomPrefix(std::string_view name) {
    for (int i = 0; i < kKingdomCount; ++i)
        if (name.starts_with(kNames[static_cast<std::size_t>(i)]))
            return static_cast<Kingdom>(i);
    return std::nullopt;
}

void KingdomGlyph(cairo_t* cr, Kingdom k, double cx, double cy, double size) {
    // Drawn in a group, so the cut-outs clear the glyph only, never what lies below it.
    cairo_save(cr);
    cairo_push_group(cr);
    // Flame, Drop, Mountain and Leaf add to the current path, so anything the caller left in it
    // would be filled too.
    cairo_new_path(cr);
    const Box b{cr, cx, cy, size};
    switch (k) {
    case Kingdom::Fire:
        Flame(b);
        break;
    case Kingdom::Water:
        Drop(b);
        break;
    case Kingdom::Stone:
        Mountain(b);
        break;
    case Kingdom::Desert:
        Sun(b);
        break;
    case Kingdom::Snow:
        Snowflake(b);
        break;
    case Kingdom::Wood:
        Leaf(b);
        break;
    }
    // The finished group becomes the source for the paint; the restore then hands back the
    // caller's colour for further drawing.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace tessmoor::art
