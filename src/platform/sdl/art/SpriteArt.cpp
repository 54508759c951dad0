/*
 * Turns a sprite name into Cairo paths, fills and strokes in the sprite's own units, in a box of w
 * by h. DrawSprite tests the name against exact texts, prefixes and suffixes in a fixed order, and
 * the first branch that matches either draws or refuses the name. The helpers paint back to front:
 * shadow, plate, outline, then gloss or glyph. They share no data but the Cairo context, where
 * source, line width, cap and join stay as the last helper left them. Sheet sprites are chosen by
 * index through a second entry point that uses the same kingdom glyphs.
 */
#include "platform/sdl/art/SpriteArt.h"

#include "platform/sdl/art/Kingdoms.h"
#include "platform/sdl/art/Paint.h"
#include "platform/sdl/art/TutorialArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace tessmoor::art {
namespace {

constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kBlack{0, 0, 0};

// The hex board: pale slate, a little different on each of the three looks.
void BoardTile(cairo_t* cr, int look, double w, double h) {
    // The look indexes both colour arrays unchecked, so it must be 0, 1 or 2; DrawSprite makes
    // sure of that before the call. The margin of 5 leaves room for half the outline's width.
    const double cx = w / 2, cy = h / 2, rx = w / 2 - 5, ry = h / 2 - 5;
    const std::array<Rgb, 3> tops{Hex("#E4E9F6"), Hex("#DFE5F3"), Hex("#E6E8F2")};
    const std::array<Rgb, 3> bottoms{Hex("#B8C1DB"), Hex("#B3BDD8"), Hex("#BCC2D8")};
    Hexagon(cr, cx, cy + 6, rx, ry - 4);
    SetColor(cr, Hex("#5C6790"), 0.9);
    cairo_fill(cr);
    Hexagon(cr, cx, cy, rx, ry - 3);
    SetVerticalGradient(cr, cy - ry, cy + ry, tops[look], bottoms[look]);
    // Preserving the path lets the outline below follow exactly the shape just filled; a plain
    // fill would clear it and the stroke would draw nothing.
    cairo_fill_preserve(cr);
    SetColor(cr, Hex("#7D88AE"));
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    Hexagon(cr, cx, cy, rx - 14, ry - 18);
    SetColor(cr, kWhite, 0.45);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // This faint colour and the line settings serve all three looks: the cracks and the arc are
    // stroked with them, the dots are filled with the same source.
    SetColor(cr, Hex("#6F7AA3"), 0.22);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (look == 1) {
        // Fine cracks in the stone.
        cairo_move_to(cr, cx - rx * 0.55, cy - ry * 0.1);
        cairo_line_to(cr, cx - rx * 0.30, cy - ry * 0.02);
        cairo_line_to(cr, cx - rx * 0.22, cy + ry * 0.14);
        cairo_move_to(cr, cx + rx * 0.50, cy - ry * 0.35);
        cairo_line_to(cr, cx + rx * 0.30, cy - ry * 0.28);
        cairo_stroke(cr);
    } else if (look == 2) {
        // Each row is an x and y offset from the centre, as fractions of rx and ry, and a radius
        // in sprite units. The first dot lies 0.45 rx left of the centre and 0.30 ry above it, 7
        // wide and 5.6 high from its centre.
        const double dots[][3] = {
            {-0.45, -0.30, 7}, {-0.30, -0.40, 4}, {0.42, 0.10, 6}, {0.30, 0.22, 4}, {-0.10, 0.42, 5}};
        for (const auto& d : dots) {
            Ellipse(cr, cx + d[0] * rx, cy + d[1] * ry, d[2], d[2] * 0.8);
            cairo_fill(cr);
        }
    } else {
        // Angles grow clockwise on screen because y points down, so this arc runs from about 207
        // to 279 degrees, over the upper left of the tile and a little past its top.
        cairo_arc(cr, cx, cy - ry * 0.05, rx * 0.42, M_PI * 1.15, M_PI * 1.55);
        cairo_stroke(cr);
    }
}

// The glow shown on a tile that takes the dragged god: a blue wash and a bright rim.
void BoardTileHighlight(cairo_t* cr, double w, double h) {
    // These radii equal those of the tile's face in BoardTile, where h / 2 - 5 is reduced by
    // another 3, so the wash lies exactly on the face. Change the two together.
    const double cx = w / 2, cy = h / 2, rx = w / 2 - 5, ry = h / 2 - 8;
    Hexagon(cr, cx, cy, rx, ry);
    SetColor(cr, Hex("#9FB7FD"), 0.55);
    cairo_fill_preserve(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, Hex("#6F8DF5"));
    cairo_set_line_width(cr, 12);
    // The path is kept once more for a second, narrower stroke. A 5 wide line over a 12 wide one
    // leaves 3.5 of the darker blue showing on each side.
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex("#E4EBFF"));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

// A tall six-sided crystal painted in layers: dark body with ink outline, two facets, inner rim,
// then the glyph on the crown. The facets end at 0.34 h and 0.66 h on the centre line, so at h =
// 100 the dark body stays visible between 34 and 66 there.
void Crystal(cairo_t* cr, Kingdom k, double w, double h) {
    const KingdomColors& c = ColorsOf(k);
    const double cx = w / 2;
    // Traces the outline with each side moved in by the inset, so the outer edge and the inner rim
    // come from the same corners. It only builds the path; the caller fills or strokes it.
    auto body = [&](double inset) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx, 4 + inset);
        cairo_line_to(cr, w - 8 - inset, h * 0.25);
        cairo_line_to(cr, w - 8 - inset, h * 0.75);
        cairo_line_to(cr, cx, h - 4 - inset);
        cairo_line_to(cr, 8 + inset, h * 0.75);
        cairo_line_to(cr, 8 + inset, h * 0.25);
        cairo_close_path(cr);
    };
    body(0);
    SetVerticalGradient(cr, 0, h, Darker(c.glow, 0.55), Darker(c.glow, 0.78));
    cairo_fill_preserve(cr);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Facets: a bright crown and a dark foot around the window for the value.
    cairo_move_to(cr, cx, 10);
    cairo_line_to(cr, w - 14, h * 0.26);
    cairo_line_to(cr, cx, h * 0.34);
    cairo_line_to(cr, 14, h * 0.26);
    cairo_close_path(cr);
    SetColor(cr, c.glow, 0.85);
    cairo_fill(cr);
    cairo_move_to(cr, cx, h - 10);
    cairo_line_to(cr, w - 14, h * 0.74);
    cairo_line_to(cr, cx, h * 0.66);
    cairo_line_to(cr, 14, h * 0.74);
    cairo_close_path(cr);
    SetColor(cr, Darker(c.glow, 0.25), 0.8);
    cairo_fill(cr);
    // The rim comes after the facets because its line crosses them; drawn earlier, it would be
    // partly covered.
    body(9);
    SetColor(cr, c.glow, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    SetColor(cr, Darker(c.glow, 0.7));
    KingdomGlyph(cr, k, cx, h * 0.2, 30);
}

// Look 0 is an octagon, look 1 a rounded square, and any other value a hexagon. In a 128 box r is
// 56, so the shadow, lowered by 0.12 r, ends near 126.7 and stays inside.
void Gem(cairo_t* cr, int look, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 8;
    const Rgb top = Hex("#B7C5FF"), bottom = Hex("#6A80F2"), line = Hex("#2F3AA8");
    // Builds the shape scaled about the centre, so the small inner facet at 0.62 keeps the form of
    // the outer edge. The new path matters for the octagon: without a current point, Cairo treats
    // its first line_to as a move_to.
    auto outline = [&](double scale) {
        cairo_new_path(cr);
        if (look == 0) {
            for (int i = 0; i < 8; ++i) {
                // The eighth turn added to the angle puts the corners at 22.5, 67.5 degrees and so
                // on, which gives the octagon flat sides at the top, bottom, left and right.
                const double a = i * M_PI / 4 + M_PI / 8;
                cairo_line_to(cr, cx + std::cos(a) * r * scale, cy + std::sin(a) * r * scale);
            }
            cairo_close_path(cr);
        } else if (look == 1) {
            RoundedRect(cr, cx - r * 0.86 * scale, cy - r * 0.86 * scale, r * 1.72 * scale, r * 1.72 * scale,
                        r * 0.35 * scale);
        } else {
            Hexagon(cr, cx, cy, r * 0.92 * scale, r * scale);
        }
    };
    Ellipse(cr, cx, cy + r * 0.12, r, r);
    SetColor(cr, kInk, 0.35);
    cairo_fill(cr);
    outline(1);
    SetVerticalGradient(cr, cy - r, cy + r, top, bottom);
    cairo_fill_preserve(cr);
    SetColor(cr, line);
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    outline(0.62);
    SetColor(cr, kWhite, 0.18);
    cairo_fill_preserve(cr);
    SetColor(cr, kWhite, 0.45);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    Ellipse(cr, cx - r * 0.38, cy - r * 0.45, r * 0.22, r * 0.12);
    SetColor(cr, kWhite, 0.75);
    cairo_fill(cr);
}

// Uses the same inset of 4 and corner radius of 34 as the outer edge of CardFrame, CardBack and
// the lock overlay. They must change together or the layers of a card no longer line up.
void CardBody(cairo_t* cr, double w, double h) {
    RoundedRect(cr, 4, 4, w - 8, h - 8, 34);
    SetVerticalGradient(cr, 0, h, kWhite, Hex("#E2E2E2"));
    cairo_fill(cr);
}

// One half of the card's top band, its outer corner rounded.
void CardBandHalf(cairo_t* cr, bool left, double w, double h) {
    const double r = 30;
    cairo_new_path(cr);
    if (left) {
        cairo_move_to(cr, w, 0);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        // Cairo joins the current point to the start of an arc with a straight line, so this call
        // also draws the left edge from (0, h) up to (0, r). Closing the path then draws the top
        // edge back to (w, 0).
        cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    } else {
        cairo_move_to(cr, 0, 0);
        // The arc begins at the top, at (w - r, 0), and ends at (w, r); the line from the first
        // point to its start forms the top edge.
        cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
    }
    cairo_close_path(cr);
    SetColor(cr, kWhite);
    cairo_fill(cr);
}

void CardGodPanel(cairo_t* cr, bool gradient, double w, double h) {
    RoundedRect(cr, 2, 2, w - 4, h - 4, 20);
    if (gradient) {
        // Here the opacity itself changes, from full white at the top to clear at the bottom.
        // SetVerticalGradient takes a single alpha for both ends, so the pattern is built by hand.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // The context holds its own reference to the pattern since cairo_set_source, so this gives
        // back the one from the create call. Without it each draw would leak a pattern.
        cairo_pattern_destroy(p);
        return;
    }
    SetColor(cr, kWhite);
    cairo_fill(cr);
}

// Strokes the edges and marks of the card and fills no background, so whatever lies beneath stays
// visible between the lines.
void CardFrame(cairo_t* cr, Kingdom k, double w, double h) {
    const KingdomColors& c = ColorsOf(k);
    RoundedRect(cr, 4, 4, w - 8, h - 8, 34);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    RoundedRect(cr, 13, 13, w - 26, h - 26, 26);
    SetColor(cr, Darker(c.cardDark, 0.35), 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The line between the god's panel and the ability text, with the kingdom's mark on it:
    // under the panel, at the same height from the top on a card made taller than its own
    // 380 x 520 shape (the extra height is the text's).
    const double y = std::min(h, w * 520.0 / 380.0) * 0.565;
    // At 380 x 520 the line sits at y = 293.8, and at 380 x 600 it stays there, because the height
    // is capped at 520 for that width. The two pieces stop 26 short of the middle, which leaves 9
    // units free on each side of the 34 wide glyph.
    cairo_move_to(cr, 34, y);
    cairo_line_to(cr, w / 2 - 26, y);
    cairo_move_to(cr, w / 2 + 26, y);
    cairo_line_to(cr, w - 34, y);
    SetColor(cr, Darker(c.cardDark, 0.35), 0.9);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    SetColor(cr, Darker(c.cardDark, 0.35));
    KingdomGlyph(cr, k, w / 2, y, 34);
    for (double x : {28.0, w - 28.0}) {
        Ellipse(cr, x, h - 28, 6, 6);
        cairo_fill(cr);
    }
}

void CardBack(cairo_t* cr, double w, double h) {
    RoundedRect(cr, 4, 4, w - 8, h - 8, 34);
    SetVerticalGradient(cr, 0, h, Hex("#3A4280"), Hex("#1E2350"));
    cairo_fill_preserve(cr);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // The clip set below also limits everything drawn after it, so it is bracketed by save and
    // restore. The restore brings back the earlier source and line width too.
    cairo_save(cr);
    RoundedRect(cr, 18, 18, w - 36, h - 36, 24);
    // The clip cuts away the outer half of the border stroked on the same path, so 2 of its 4
    // units show, and the lattice cells that cross the edge are trimmed.
    cairo_clip_preserve(cr);
    SetColor(cr, Hex("#9FB7FD"), 0.8);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // A lattice of small hexagons.
    SetColor(cr, Hex("#9FB7FD"), 0.13);
    cairo_set_line_width(cr, 2.5);
    const double hx = 28, hy = 32;
    for (int row = -1; row * hy * 0.75 < h + hy; ++row)
        for (int col = -1; col * hx * 2 < w + hx * 2; ++col) {
            // Cells are 56 apart in a row and rows are 48 apart, with odd rows shifted by half a
            // cell to give a honeycomb. Row -1 counts as odd because -1 % 2 is -1, which is not
            // zero. Drawing each cell 4 smaller than its place leaves a gap between neighbours.
            Hexagon(cr, col * hx * 2 + (row % 2 ? hx : 0), row * hy * 1.5, hx - 4, hy - 4);
            cairo_stroke(cr);
        }
    cairo_restore(cr);
    // The emblem: a hexagon ringed by the six kingdoms.
    const double cx = w / 2, cy = h / 2;
    Hexagon(cr, cx, cy, 62, 72);
    FillAndStroke(cr, Hex("#2B3166"), Hex("#9FB7FD"), 5);
    for (int i = 0; i < kKingdomCount; ++i) {
        // The first kingdom stands at the top and the others follow clockwise, 60 degrees apart.
        // At a distance of 112 a glyph box of 44 starts 90 from the centre, clear of the hexagon's
        // half height of 72.
        const double a = -M_PI / 2 + i * M_PI / 3;
        const Kingdom k = static_cast<Kingdom>(i);
        SetColor(cr, ColorsOf(k).light);
        KingdomGlyph(cr, k, cx + std::cos(a) * 112, cy + std::sin(a) * 112, 44);
    }
    SetColor(cr, Hex("#DCE4FF"));
    Hexagon(cr, cx, cy, 26, 30);
    cairo_fill(cr);
}

// Sizes are fractions of the box, so the lock scales with it. The shackle is drawn first and the
// body afterwards, which hides the leg ends that reach 4 below the body's top edge.
void Padlock(cairo_t* cr, bool open, double w, double h) {
    const double bw = w * 0.76, bh = h * 0.5, bx = (w - bw) / 2, by = h * 0.44;
    const double sr = bw * 0.32, sx = w / 2, sy = by + (open ? -h * 0.1 : 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The ink pass is 0.2 w wide and the white pass 0.11 w, so an ink edge of 0.045 w remains
    // along both sides of the shackle.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        // When closed, the left leg starts inside the body. When open, the arc is raised by a
        // tenth of the height and the left leg ends at the arc, while the right leg still runs
        // down into the body: at h = 100 the arc's ends are at 34 and the body's top at 44.
        cairo_move_to(cr, sx - sr, open ? sy - 2 : by + 4);
        cairo_arc(cr, sx, sy, sr, M_PI, 2 * M_PI);
        cairo_line_to(cr, sx + sr, by + 4);
        SetColor(cr, pass == 0 ? kInk : kWhite);
        cairo_set_line_width(cr, pass == 0 ? w * 0.2 : w * 0.11);
        cairo_stroke(cr);
    }
    RoundedRect(cr, bx, by, bw, bh, bw * 0.16);
    FillAndStroke(cr, kWhite, kInk, w * 0.06);
    Ellipse(cr, w / 2, by + bh * 0.42, bw * 0.09, bw * 0.09);
    // The round part of the keyhole has not been filled yet; the tapered slot joins it in the same
    // path and the fill below paints both.
    cairo_move_to(cr, w / 2 - bw * 0.05, by + bh * 0.45);
    cairo_line_to(cr, w / 2 + bw * 0.05, by + bh * 0.45);
    cairo_line_to(cr, w / 2 + bw * 0.03, by + bh * 0.75);
    cairo_line_to(cr, w / 2 - bw * 0.03, by + bh * 0.75);
    cairo_close_path(cr);
    SetColor(cr, kInk);
    cairo_fill(cr);
}

// Fills with the source that is already set, so the caller must choose the colour first. Eight
// corners alternate between the full radius and 0.32 of it, starting with a tip pointing straight
// up.
void FourPointStar(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4 - M_PI / 2;
        const double rr = i % 2 == 0 ? r : r * 0.32;
        cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A ring of sparks around a soft glow, in the colours of what caused it.
void Burst(cairo_t* cr, Rgb core, Rgb spark, int sparks, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    SoftEllipse(cr, cx, cy, r * 0.55, r * 0.55, core, 0.55);
    for (int i = 0; i < sparks; ++i) {
        // Odd sparks are turned by another 0.3 radians and sit closer in, which breaks up the even
        // ring. With 8 sparks, number 1 lands at 45 plus about 17 degrees.
        const double a = i * 2 * M_PI / sparks + 0.3 * (i % 2);
        const double d = r * (i % 2 ? 0.55 : 0.78);
        // Every third spark is larger. The farthest one reaches 0.78 r + 0.2 r = 0.98 r, so the
        // ring stays within the box.
        const double s = r * (i % 3 == 0 ? 0.2 : 0.13);
        SetColor(cr, spark);
        FourPointStar(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, s);
    }
    SetColor(cr, kWhite, 0.9);
    FourPointStar(cr, cx, cy, r * 0.25);
}

void RoundButtonBase(cairo_t* cr, double w, double h) {
    const double r = std::min(w, h) / 2 - 4;
    Ellipse(cr, w / 2, h / 2 + 8, r, r);
    SetColor(cr, kBlack, 0.35);
    cairo_fill(cr);
    Ellipse(cr, w / 2, h / 2, r, r);
    SetColor(cr, kInk);
    cairo_fill(cr);
}

void RoundButtonFace(cairo_t* cr, double w, double h) {
    const double r = std::min(w, h) / 2 - 2;
    Ellipse(cr, w / 2, h / 2, r, r);
    SetVerticalGradient(cr, h / 2 - r, h / 2 + r, kWhite, Hex("#C9C9C9"));
    cairo_fill(cr);
    Ellipse(cr, w / 2, h / 2 - r * 0.45, r * 0.62, r * 0.32);
    SetColor(cr, kWhite, 0.35);
    cairo_fill(cr);
}

void RefreshIcon(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.32;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Both halves get their ink before either gets its white. With the loops swapped, the ink of
    // the second half could cover white parts of the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int half = 0; half < 2; ++half) {
            // Each half circle is shortened by 0.35 radians at both ends, about 20 degrees, which
            // leaves room for the arrow heads.
            const double a0 = half * M_PI + 0.35, a1 = half * M_PI + M_PI - 0.35;
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, r, a0, a1);
            SetColor(cr, pass == 0 ? kInk : kWhite);
            cairo_set_line_width(cr, pass == 0 ? r * 0.5 : r * 0.26);
            cairo_stroke(cr);
            // The arrow head at the arc's end, pointing along it.
            const double ex = cx + std::cos(a1) * r, ey = cy + std::sin(a1) * r;
            const double tx = -std::sin(a1), ty = std::cos(a1);
            const double nx = std::cos(a1), ny = std::sin(a1);
            const double s = r * (pass == 0 ? 0.62 : 0.45);
            // (tx, ty) is the arc's direction at its end and (nx, ny) points away from the centre.
            // The tip lies s ahead along the arc and the base spans s to either side of it.
            cairo_move_to(cr, ex + tx * s, ey + ty * s);
            cairo_line_to(cr, ex + nx * s, ey + ny * s);
            cairo_line_to(cr, ex - nx * s, ey - ny * s);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
}

void PauseIcon(cairo_t* cr, double w, double h) {
    for (double x : {w * 0.28, w * 0.58}) {
        RoundedRect(cr, x, h * 0.2, w * 0.16, h * 0.6, w * 0.06);
        FillAndStroke(cr, kWhite, kInk, w * 0.05);
    }
}

// A wide button of the menus in other colours: a raised plate with an ink rim.
void MenuPlate(cairo_t* cr, double w, double h, Rgb top, Rgb bottom) {
    // The corner radius grows with the height up to a limit: 42 at h = 100, but 60 at h = 200.
    const double r = std::min(h * 0.42, 60.0);
    RoundedRect(cr, 6, 14, w - 12, h - 18, r);
    SetColor(cr, kBlack, 0.35);
    cairo_fill(cr);
    // Same size as the shadow plate but 8 higher, so the shadow shows as a lip below. The face
    // ends at h - 12, which is also where its gradient ends.
    RoundedRect(cr, 6, 6, w - 12, h - 18, r);
    SetVerticalGradient(cr, 6, h - 12, top, bottom);
    cairo_fill_preserve(cr);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    RoundedRect(cr, 16, 14, w - 32, (h - 18) * 0.42, r * 0.7);
    SetColor(cr, kWhite, 0.16);
    cairo_fill(cr);
}

// "gradient#RRGGBB#RRGGBB": the box filled from the first colour at its top to the second.
bool NamedGradient(cairo_t* cr, std::string_view name, double w, double h) {
    constexpr std::string_view prefix = "gradient";
    // The 14 characters are two colours of seven, so "gradient#102030#405060" has 22 in all. The
    // exact length keeps both substr calls in range. The digits are not checked here: unreadable
    // ones still count as a match and take the fallback colour of Hex.
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 14)
        return false;
    const std::string_view top = name.substr(prefix.size(), 7), bottom = name.substr(prefix.size() + 7, 7);
    cairo_rectangle(cr, 0, 0, w, h);
    SetVerticalGradient(cr, 0, h, Hex(top), Hex(bottom));
    cairo_fill(cr);
    return true;
}

// The ring around the god of the load overlay.
void GodFrame(cairo_t* cr, double w, double h) {
    const double r = std::min(w, h) / 2 - 10;
    // Only the ring: the frame is drawn above the god it holds.
    Ellipse(cr, w / 2, h / 2, r, r);
    SetColor(cr, kInk, 0.85);
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
    // The ink ring covers r - 7 to r + 7 and this line r - 18.5 to r - 13.5, so a clear gap of 6.5
    // stays between them.
    Ellipse(cr, w / 2, h / 2, r - 16, r - 16);
    SetColor(cr, kWhite, 0.55);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

void Panel(cairo_t* cr, double w, double h, Rgb fill, Rgb rim) {
    SoftRoundedRect(cr, 10, 16, w - 20, h - 20, 40, 8, kBlack, 0.25);
    RoundedRect(cr, 6, 6, w - 12, h - 14, 40);
    SetVerticalGradient(cr, 0, h, Lighter(fill, 0.06), fill);
    cairo_fill_preserve(cr);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    RoundedRect(cr, 16, 16, w - 32, h - 34, 32);
    SetColor(cr, rim, 0.7);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// The corner radius is half the inner height, which makes the ends half circles. Without the
// outline the same shape is filled plain white.
void Pill(cairo_t* cr, double w, double h, bool outline) {
    RoundedRect(cr, 4, 4, w - 8, h - 8, (h - 8) / 2);
    if (outline)
        FillAndStroke(cr, kWhite, kInk, 5);
    else {
        SetColor(cr, kWhite);
        cairo_fill(cr);
    }
}

// A slider's groove, the part of it filled up to the handle, and the round handle.
void SliderPart(cairo_t* cr, std::string_view part, double w, double h) {
    if (part == "Handle") {
        RoundButtonBase(cr, w, h);
        // The base disc has a radius 8 larger than this one, so it remains visible as a dark rim
        // around the gold.
        const double r = std::min(w, h) / 2 - 12;
        Ellipse(cr, w / 2, h / 2, r, r);
        SetVerticalGradient(cr, h / 2 - r, h / 2 + r, Hex("#FFF3C4"), Hex("#E2B650"));
        cairo_fill(cr);
        return;
    }
    // Groove and fill share this shape. Any part other than the handle and the fill is drawn as
    // the groove, so DrawSprite checks the part names first.
    RoundedRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    if (part == "Fill") {
        SetVerticalGradient(cr, 0, h, Hex("#FFE38A"), Hex("#D89A2E"));
        cairo_fill(cr);
    } else {
        FillAndStroke(cr, Hex("#1F2335"), kInk, 3);
    }
}

// A cross of two rounded strokes, white over the ink.
void CloseIcon(cairo_t* cr, double w, double h) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        SetColor(cr, pass == 0 ? kInk : kWhite);
        cairo_set_line_width(cr, std::min(w, h) * (pass == 0 ? 0.26 : 0.14));
        // Both arms go into one path and are stroked together, so the ink of one arm never crosses
        // the white of the other at the centre.
        cairo_move_to(cr, w * 0.22, h * 0.22);
        cairo_line_to(cr, w * 0.78, h * 0.78);
        cairo_move_to(cr, w * 0.78, h * 0.22);
        cairo_line_to(cr, w * 0.22, h * 0.78);
        cairo_stroke(cr);
    }
}

// A wide menu button: a dark lip under a lighter rounded face.
void MenuButton(cairo_t* cr, double w, double h) {
    const double r = std::min(h * 0.32, 44.0);
    RoundedRect(cr, 4, 12, w - 8, h - 16, r);
    SetColor(cr, kBlack, 0.35);
    cairo_fill(cr);
    RoundedRect(cr, 4, 4, w - 8, h - 16, r);
    SetVerticalGradient(cr, 4, h - 12, Hex("#7377E0"), Hex("#4E52B8"));
    cairo_fill_preserve(cr);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    RoundedRect(cr, 14, 12, w - 28, (h - 16) * 0.42, r * 0.7);
    SetColor(cr, kWhite, 0.12);
    cairo_fill(cr);
}

// Cuts the prefix off the name when it matches and leaves the name untouched otherwise. DrawSprite
// relies on this to try several prefixes in turn on the same view.
bool Take(std::string_view& name, std::string_view prefix) {
    if (!name.starts_with(prefix))
        return false;
    name.remove_prefix(prefix.size());
    return true;
}

// Looks at the first character alone and accepts 0 to 2, the looks that boards and gems have.
// Callers must check for themselves whether more text follows.
int DigitOr(std::string_view text, int fallback) {
    return text.size() >= 1 && text[0] >= '0' && text[0] <= '2' ? text[0] - '0' : fallback;
}

} // namespace

// Returns true when the name was known and drawn. Every refusal made here comes before any
// drawing, so the context is then unchanged. A prefix branch that matches returns in every case,
// which is why `rest` is still the full name at each later Take.
bool DrawSprite(cairo_t* cr, std::string_view name, double w, double h) {
    if (name.starts_with("tutorial"))
        return DrawTutorialSprite(cr, name, w, h);
    std::string_view rest = name;
    if (Take(rest, "boardTile")) {
        const int look = DigitOr(rest, -1);
        // Accepts "boardTile1" and "boardTile1Highlight" but not "boardTile3" or "boardTile1x".
        // The highlight needs a valid digit although it looks the same for all three.
        if (look < 0 || (rest.size() > 1 && rest.substr(1) != "Highlight"))
            return false;
        if (rest.size() > 1)
            BoardTileHighlight(cr, w, h);
        else
            BoardTile(cr, look, w, h);
        return true;
    }
    if (Take(rest, "crystal")) {
        if (rest == "Glow") {
            SoftEllipse(cr, w / 2, h / 2, w / 2, h / 2, kWhite, 0.9);
        } else if (rest == "ValueBadge") {
            Ellipse(cr, w / 2, h / 2 + 3, w / 2 - 3, h / 2 - 5);
            SetColor(cr, kBlack, 0.35);
            cairo_fill(cr);
            Ellipse(cr, w / 2, h / 2, w / 2 - 5, h / 2 - 5);
            FillAndStroke(cr, Hex("#2B3046"), Hex("#DCE4FF"), 4);
        } else if (rest == "ValueIcon") {
            SetColor(cr, Hex("#FFE38A"));
            FourPointStar(cr, w / 2, h / 2, std::min(w, h) * 0.46);
        } else if (auto k = KingdomPrefix(rest); k && rest == KingdomName(*k)) {
            // The text after the prefix had to equal the kingdom's name in full, so "crystalWater"
            // arrives here and "crystalWater2" is refused.
            Crystal(cr, *k, w, h);
        } else {
            return false;
        }
        return true;
    }
    if (Take(rest, "managem")) {
        if (rest.size() != 1 || DigitOr(rest, -1) < 0)
            return false;
        Gem(cr, DigitOr(rest, 0), w, h);
        return true;
    }
    if (name == "bagGem") {
        Gem(cr, 0, w, h);
        return true;
    }
    if (name == "HighscorePart") {
        Burst(cr, Hex("#FFE38A"), Hex("#FF8B64"), 16, w, h);
        return true;
    }
    // Must stay ahead of the plain kingdom branch below, which refuses names such as
    // "FireParticle" because what follows the kingdom is not an icon suffix.
    if (name.ends_with("Particle")) {
        std::string_view what = name.substr(0, name.size() - 8);
        if (what == "CreaturePlace" || what == "Place")
            Burst(cr, Hex("#FFF3C4"), Hex("#FFE38A"), 10, w, h);
        else if (what == "ManaGem")
            Burst(cr, Hex("#9EB5FF"), Hex("#6088fe"), 8, w, h);
        else if (what == "ScoreAppear")
            Burst(cr, Hex("#FFFFFF"), Hex("#FFD86B"), 8, w, h);
        else if (auto k = KingdomPrefix(what)) {
            // "WaterScoreParticle" leaves "WaterScore" and gets 6 sparks; any other text starting
            // with a kingdom gets 12.
            const bool score = what.ends_with("Score");
            Burst(cr, ColorsOf(*k).glow, ColorsOf(*k).light, score ? 6 : 12, w, h);
        } else
            return false;
        return true;
    }
    // Every name that starts with a kingdom and gets this far ends in this branch, so a new sprite
    // of that kind has to be handled here or earlier.
    if (auto k = KingdomPrefix(name)) {
        const std::string_view icon = name.substr(KingdomName(*k).size());
        if (icon == "Icon" || icon == "IconSmall") {
            SetColor(cr, kWhite);
            KingdomGlyph(cr, *k, w / 2, h / 2, std::min(w, h) * 0.94);
            return true;
        }
        return false;
    }
    if (Take(rest, "cardFrame")) {
        if (auto k = KingdomPrefix(rest)) {
            CardFrame(cr, *k, w, h);
            return true;
        }
        return false;
    }
    if (name == "cardShadow") {
        SoftRoundedRect(cr, 14, 14, w - 28, h - 28, 30, 12, kBlack, 0.9);
        return true;
    }
    // Apart from the L and R halves, any name with this prefix draws the whole card body.
    if (name.starts_with("cardBg")) {
        if (name == "cardBgL" || name == "cardBgR")
            CardBandHalf(cr, name == "cardBgL", w, h);
        else
            CardBody(cr, w, h);
        return true;
    }
    if (name == "cardGodBg" || name == "cardGodBgGradient") {
        CardGodPanel(cr, name == "cardGodBgGradient", w, h);
        return true;
    }
    if (name == "cardHighlight") {
        // Five outlines step inwards by 2.5 while their opacity rises from 0.18 to 0.82. The 6
        // wide strokes overlap, so they merge into one glow that is strongest on the inside.
        for (int i = 0; i < 5; ++i) {
            RoundedRect(cr, 8 + i * 2.5, 8 + i * 2.5, w - 16 - i * 5, h - 16 - i * 5, 44 - i * 2);
            SetColor(cr, Hex("#FFE38A"), 0.18 + i * 0.16);
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
        }
        return true;
    }
    if (name == "cardBack") {
        CardBack(cr, w, h);
        return true;
    }
    if (name == "cardLockOverlay") {
        RoundedRect(cr, 4, 4, w - 8, h - 8, 34);
        SetColor(cr, kWhite);
        cairo_fill(cr);
        return true;
    }
    if (name == "lockIconOpen" || name == "lockIconClosed") {
        Padlock(cr, name == "lockIconOpen", w, h);
        return true;
    }
    if (name == "hexTileShadow") {
        SoftEllipse(cr, w / 2, h / 2, w / 2, h / 2, kBlack, 0.9);
        return true;
    }
    if (name == "floater" || name == "floaterShadow") {
        Pill(cr, w, h, name == "floater");
        return true;
    }
    if (name == "priceBadge") {
        // White under an outline: the tile gives it the colour that tells whether the
        // current gem pays the price.
        Pill(cr, w, h, true);
        return true;
    }
    if (name == "trail") {
        SoftEllipse(cr, w / 2, h / 2, w / 2, h / 2, kWhite, 1);
        Ellipse(cr, w / 2, h / 2, w * 0.2, h * 0.2);
        SetColor(cr, kWhite);
        cairo_fill(cr);
        return true;
    }
    if (name == "buttonBase") {
        RoundButtonBase(cr, w, h);
        return true;
    }
    if (name == "buttonFace") {
        RoundButtonFace(cr, w, h);
        return true;
    }
    if (name == "refreshIcon") {
        RefreshIcon(cr, w, h);
        return true;
    }
    if (name == "pauseIcon") {
        PauseIcon(cr, w, h);
        return true;
    }
    if (Take(rest, "slider")) {
        if (rest != "Track" && rest != "Fill" && rest != "Handle")
            return false;
        SliderPart(cr, rest, w, h);
        return true;
    }
    if (name == "veil") {
        cairo_rectangle(cr, 0, 0, w, h);
        SetColor(cr, Hex("#0B0D18"), 0.62);
        cairo_fill(cr);
        return true;
    }
    if (name == "menuFrame") {
        Panel(cr, w, h, Hex("#2B3046"), Hex("#9FB7FD"));
        return true;
    }
    if (name == "menuButton") {
        MenuButton(cr, w, h);
        return true;
    }
    if (name == "closeIcon") {
        CloseIcon(cr, w, h);
        return true;
    }
    if (name == "menuButtonBlue") {
        MenuPlate(cr, w, h, Hex("#8FB3FF"), Hex("#4A63C8"));
        return true;
    }
    if (name == "menuButtonGrey") {
        MenuPlate(cr, w, h, Hex("#C9CCD8"), Hex("#7D8298"));
        return true;
    }
    if (name == "godFrame") {
        GodFrame(cr, w, h);
        return true;
    }
    // The test does the drawing as well: it returns false without touching the context when the
    // name is not a gradient.
    if (NamedGradient(cr, name, w, h))
        return true;
    if (name == "panel") {
        Panel(cr, w, h, Hex("#2B3046"), Hex("#4A5378"));
        return true;
    }
    if (name == "panelLight") {
        Panel(cr, w, h, Hex("#3A4060"), Hex("#6A76A8"));
        return true;
    }
    if (name == "badge") {
        RoundedRect(cr, 3, 3, w - 6, h - 6, (h - 6) / 2);
        FillAndStroke(cr, Hex("#1F2335"), Hex("#4A5378"), 4);
        return true;
    }
    return false;
}

// The bounds check protects the lookup in the order table, which must keep one entry per kingdom.
// Index 2 gives Snow, for example, while the kingdom with value 2 is Stone.
bool DrawSheetSprite(cairo_t* cr, std::string_view sheet, int index, double w, double h) {
    if (sheet != "kingdomIcons" || index < 0 || index >= kKingdomCount)
        return false;
    // The sheet's order differs from the kingdoms' own.
    constexpr Kingdom kSheet[] = {Kingdom::Fire,   Kingdom::Water, Kingdom::Snow,
                                  Kingdom::Desert, Kingdom::Stone, Kingdom::Wood};
    SetColor(cr, kWhite);
    KingdomGlyph(cr, kSheet[index], w / 2, h / 2, std::min(w, h) * 0.94);
    return true;
}

} // namespace tessmoor::art
