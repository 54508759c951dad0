/*
 * Draws a god figure as three separate parts and works out where each part stands at a given
 * moment. DrawGodPart paints one part, scaled from the design box, while IdlePose gives the
 * placements that animate the painted parts. Both take their geometry from ShapeOf, so a changed
 * shape moves the drawing and its pivots together. The kingdom picks colours, marks and crest, the
 * index picks proportions and variants, and nothing is remembered between calls.
 */
#include "platform/sdl/art/GodArt.h"

#include <charconv>
#include <cmath>

namespace tessmoor::art {
namespace {

// All figures are designed in a 220 x 220 box and scaled to the one they are drawn in.
constexpr double kBox = 220;
// With y pointing down, this is the ground line. IdlePose scales the body about it, so the feet
// stay put while the figure breathes.
constexpr double kFeetY = 206;

struct Shape {
    double cx, cy, rx, ry; // the body's ellipse
    double eyeY;           // the eyes' line
    double eyeGap;         // half the distance between the eyes
    double topY;           // where the crest sits
};

// In each row cy + ry comes to 204 or 206, which rests the body on the feet line; a new shape
// should keep to that. An index outside 1..5 gets the round shape.
Shape ShapeOf(int index) {
    switch (index) {
    case 1:
        return {110, 126, 60, 80, 108, 24, 48}; // tall
    case 2:
        return {110, 150, 86, 54, 136, 34, 98}; // squat
    case 3:
        return {110, 136, 70, 70, 118, 27, 68}; // round with ears
    case 4:
        return {110, 140, 78, 64, 124, 30, 78}; // broad
    case 5:
        return {110, 132, 64, 74, 114, 25, 60}; // pear
    default:
        return {110, 138, 72, 66, 122, 28, 74}; // round
    }
}

// Only builds the path; DrawBody paints it. Water and Stone are tested first, so they keep their
// own outline for every index and take just the proportions from the shape. The pear and the
// rounded box therefore appear in the other four kingdoms only.
void BodyPath(cairo_t* cr, Kingdom k, int index, const Shape& s) {
    cairo_new_path(cr);
    if (k == Kingdom::Water) {
        // A drop: round below, drawn up to a point.
        cairo_move_to(cr, s.cx, s.topY - 24);
        // The right side runs from the tip down, the next curve rounds the bottom, and the last
        // mirrors the first back up to the tip.
        cairo_curve_to(cr, s.cx + s.rx * 0.5, s.cy - s.ry * 0.7, s.cx + s.rx, s.cy - s.ry * 0.2, s.cx + s.rx,
                       s.cy + s.ry * 0.25);
        cairo_curve_to(cr, s.cx + s.rx, s.cy + s.ry, s.cx - s.rx, s.cy + s.ry, s.cx - s.rx,
                       s.cy + s.ry * 0.25);
        cairo_curve_to(cr, s.cx - s.rx, s.cy - s.ry * 0.2, s.cx - s.rx * 0.5, s.cy - s.ry * 0.7, s.cx,
                       s.topY - 24);
        cairo_close_path(cr);
        return;
    }
    if (k == Kingdom::Stone) {
        // A boulder of flat faces.
        const int corners = 7 + index % 3;
        // Seven to nine corners: index 4 gives 7 + 1 = 8. On the empty path the first line_to acts
        // as a move_to.
        for (int i = 0; i < corners; ++i) {
            const double a = -M_PI / 2 + i * 2 * M_PI / corners + 0.2;
            // The radius varies by at most 6 percent. It depends on the corner and the index
            // alone, so a look gets the same boulder each time it is drawn.
            const double wobble = 1 + 0.06 * std::sin(i * 2.3 + index);
            cairo_line_to(cr, s.cx + std::cos(a) * s.rx * 1.04 * wobble,
                          s.cy + std::sin(a) * s.ry * 1.04 * wobble);
        }
        cairo_close_path(cr);
        return;
    }
    if (index == 5) {
        cairo_move_to(cr, s.cx, s.cy - s.ry);
        // The control points reach 0.7 rx at the top but 1.1 rx lower down, which puts the pear's
        // weight at the bottom.
        cairo_curve_to(cr, s.cx + s.rx * 0.7, s.cy - s.ry, s.cx + s.rx * 1.1, s.cy + s.ry * 0.6, s.cx,
                       s.cy + s.ry);
        cairo_curve_to(cr, s.cx - s.rx * 1.1, s.cy + s.ry * 0.6, s.cx - s.rx * 0.7, s.cy - s.ry, s.cx,
                       s.cy - s.ry);
        cairo_close_path(cr);
        return;
    }
    if (index == 4) {
        RoundedRect(cr, s.cx - s.rx, s.cy - s.ry, 2 * s.rx, 2 * s.ry, s.ry * 0.8);
        return;
    }
    Ellipse(cr, s.cx, s.cy, s.rx, s.ry);
}

Rgb BodyColor(Kingdom k) {
    const Rgb c = ColorsOf(k).creature;
    // The snow gods are white; a cold blue shade keeps their shape visible.
    return k == Kingdom::Snow ? Hex("#EEF6FF") : c;
}

// Used for the feet, the arms and the rim of shade, so these stay darker than the body in each
// kingdom.
Rgb ShadeColor(Kingdom k) {
    return k == Kingdom::Snow ? Hex("#A9C4DE") : Darker(ColorsOf(k).creature, 0.3);
}

// The factor side mirrors the x offsets. For look 3 the ears are rooted near y = 81 and their tips
// reach about y = 47, well above the body's top at 66.
void Ears(cairo_t* cr, Kingdom k, const Shape& s) {
    for (double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        const double bx = s.cx + side * s.rx * 0.55, by = s.cy - s.ry * 0.78;
        cairo_move_to(cr, bx - side * 18, by + 10);
        cairo_line_to(cr, bx + side * 16, by - 34);
        cairo_line_to(cr, bx + side * 22, by + 14);
        cairo_close_path(cr);
        FillAndStroke(cr, BodyColor(k), kInk, 5);
    }
}

void Arms(cairo_t* cr, Kingdom k, const Shape& s) {
    for (double side : {-1.0, 1.0}) {
        // The centre lies 4 units outside the body's side and the arm is 14 wide each way. On look
        // 4 it spans x = 178 to 206 on the right, and the body, painted later up to 188, hides the
        // inner 10.
        Ellipse(cr, s.cx + side * (s.rx + 4), s.cy + s.ry * 0.2, 14, 22);
        FillAndStroke(cr, ShadeColor(k), kInk, 5);
    }
}

// Looks 0 and 4 share the smile and looks 1 and 5 the open mouth, while 2 has a filled grin and 3
// a smile with a fang. All hang 30 units below the eye line.
void Mouth(cairo_t* cr, int index, const Shape& s) {
    const double mx = s.cx, my = s.eyeY + 30;
    cairo_new_path(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, kInk);
    switch (index % 4) {
    case 0:
        // Angles grow clockwise on screen because y points down, so this range passes through the
        // bottom of the circle and curves upwards at both ends.
        cairo_arc(cr, mx, my - 6, 12, M_PI * 0.15, M_PI * 0.85);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        break;
    case 1:
        Ellipse(cr, mx, my, 8, 10);
        cairo_fill(cr);
        break;
    case 2:
        cairo_move_to(cr, mx - 16, my - 4);
        cairo_curve_to(cr, mx - 8, my + 10, mx + 8, my + 10, mx + 16, my - 4);
        cairo_close_path(cr);
        // The fill keeps the path so that the stroke below can round off the same shape.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        break;
    default:
        cairo_arc(cr, mx, my - 6, 12, M_PI * 0.15, M_PI * 0.85);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        // A small fang.
        cairo_move_to(cr, mx + 3, my + 4);
        cairo_line_to(cr, mx + 9, my + 4);
        cairo_line_to(cr, mx + 6, my + 12);
        cairo_close_path(cr);
        SetColor(cr, {1, 1, 1});
        cairo_fill(cr);
    }
}

// DrawBody calls this while its clip is set, so marks that reach past the body are cut at its
// outline.
void KingdomMarks(cairo_t* cr, Kingdom k, int index, const Shape& s) {
    const Rgb light = Lighter(BodyColor(k), 0.35);
    switch (k) {
    case Kingdom::Stone:
        // Darker faces and a tuft of moss.
        cairo_move_to(cr, s.cx - s.rx * 0.9, s.cy + s.ry * 0.1);
        cairo_line_to(cr, s.cx - s.rx * 0.4, s.cy + s.ry * 0.9);
        cairo_line_to(cr, s.cx - s.rx * 0.9, s.cy + s.ry * 0.6);
        cairo_close_path(cr);
        SetColor(cr, Darker(BodyColor(k), 0.25));
        cairo_fill(cr);
        Ellipse(cr, s.cx + s.rx * 0.5, s.cy + s.ry * 0.55, 10 + index, 6);
        SetColor(cr, Hex("#8FAE5A"));
        cairo_fill(cr);
        break;
    case Kingdom::Water:
        // Waves across the belly.
        cairo_set_line_width(cr, 4);
        SetColor(cr, light, 0.8);
        for (int w = 0; w < 2; ++w) {
            const double y = s.cy + s.ry * (0.35 + 0.22 * w);
            cairo_move_to(cr, s.cx - s.rx * 0.55, y);
            cairo_curve_to(cr, s.cx - s.rx * 0.3, y - 10, s.cx - s.rx * 0.1, y + 10, s.cx + s.rx * 0.1, y);
            cairo_curve_to(cr, s.cx + s.rx * 0.3, y - 10, s.cx + s.rx * 0.45, y + 8, s.cx + s.rx * 0.55, y);
            cairo_stroke(cr);
        }
        break;
    case Kingdom::Wood:
        // Bark lines.
        cairo_set_line_width(cr, 3.5);
        SetColor(cr, Darker(BodyColor(k), 0.3), 0.9);
        // Each line leans a little to the right, as its lower end lies 0.06 rx further along.
        for (double x : {-0.55, 0.5}) {
            cairo_move_to(cr, s.cx + s.rx * x, s.cy + s.ry * 0.1);
            cairo_line_to(cr, s.cx + s.rx * (x + 0.06), s.cy + s.ry * 0.6);
            cairo_stroke(cr);
        }
        break;
    case Kingdom::Desert:
        // Dots of sand.
        SetColor(cr, Darker(BodyColor(k), 0.18));
        // The dots stand at -0.6, -0.3, 0, 0.3 and 0.6 of rx, and every second one sits lower,
        // which makes a zigzag row.
        for (int i = 0; i < 5; ++i) {
            Ellipse(cr, s.cx + s.rx * (-0.6 + 0.3 * i), s.cy + s.ry * (0.55 + 0.12 * (i % 2)), 4, 4);
            cairo_fill(cr);
        }
        break;
    case Kingdom::Fire:
        // Embers glowing through the skin.
        SetColor(cr, Hex("#FFB36B"), 0.75);
        for (int i = 0; i < 3; ++i) {
            Ellipse(cr, s.cx + s.rx * (-0.5 + 0.5 * i), s.cy + s.ry * (0.5 - 0.1 * (i % 2)), 6, 5);
            cairo_fill(cr);
        }
        break;
    case Kingdom::Snow:
        // A scarf.
        cairo_move_to(cr, s.cx - s.rx * 0.75, s.eyeY + 52);
        cairo_curve_to(cr, s.cx - s.rx * 0.3, s.eyeY + 66, s.cx + s.rx * 0.3, s.eyeY + 66, s.cx + s.rx * 0.75,
                       s.eyeY + 52);
        cairo_line_to(cr, s.cx + s.rx * 0.72, s.eyeY + 66);
        cairo_curve_to(cr, s.cx + s.rx * 0.3, s.eyeY + 80, s.cx - s.rx * 0.3, s.eyeY + 80, s.cx - s.rx * 0.72,
                       s.eyeY + 66);
        cairo_close_path(cr);
        // Odd and even looks wear different scarf colours.
        FillAndStroke(cr, index % 2 ? Hex("#5F71AB") : Hex("#C2474A"), kInk, 3.5);
        break;
    }
}

// Paints from back to front, each step covering part of the one before: feet, ears or arms, body,
// then the shading and marks inside the clip. Cheeks and mouth come last so that no shading dulls
// them. Crest and eyes are left out because they move on their own.
void DrawBody(cairo_t* cr, Kingdom k, int index) {
    const Shape s = ShapeOf(index);
    const Rgb body = BodyColor(k);
    // Feet first, under the body.
    for (double side : {-1.0, 1.0}) {
        Ellipse(cr, s.cx + side * s.rx * 0.45, kFeetY - 10, 20, 12);
        FillAndStroke(cr, ShadeColor(k), kInk, 5);
    }
    // Ears and arms must come before the body, whose fill hides their inner ends.
    if (index == 3)
        Ears(cr, k, s);
    if (index == 4 || index == 1)
        Arms(cr, k, s);
    BodyPath(cr, k, index, s);
    SetVerticalGradient(cr, s.cy - s.ry, s.cy + s.ry, Lighter(body, 0.18), Darker(body, 0.12));
    cairo_fill_preserve(cr);
    // A clip can only be narrowed, so the state is saved here and the restore below lifts it
    // again.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // A soft belly and a rim of shade on the right: the light comes from the top left.
    Ellipse(cr, s.cx - s.rx * 0.1, s.cy + s.ry * 0.3, s.rx * 0.6, s.ry * 0.5);
    SetColor(cr, Lighter(body, 0.3), 0.55);
    cairo_fill(cr);
    // The centre lies beyond the right edge, so the ellipse spans 0.55 to 1.55 rx and the clip
    // leaves just a crescent of shade inside the body.
    Ellipse(cr, s.cx + s.rx * 1.05, s.cy + s.ry * 0.2, s.rx * 0.5, s.ry * 1.2);
    SetColor(cr, ShadeColor(k), 0.5);
    cairo_fill(cr);
    KingdomMarks(cr, k, index, s);
    cairo_restore(cr);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Cheeks and mouth.
    for (double side : {-1.0, 1.0}) {
        Ellipse(cr, s.cx + side * (s.eyeGap + 14), s.eyeY + 24, 11, 7);
        SetColor(cr, Hex("#FF7A8A"), 0.45);
        cairo_fill(cr);
    }
    Mouth(cr, index, s);
}

// The eyes are painted fully open; the blink comes from the vertical scale in IdlePose, not from a
// second drawing.
void DrawEyes(cairo_t* cr, int index) {
    const Shape s = ShapeOf(index);
    for (double side : {-1.0, 1.0}) {
        const double x = s.cx + side * s.eyeGap;
        // Odd looks have tall eyes of 11 x 15, even ones round eyes of 13 x 13.
        const double rx = index % 2 ? 11 : 13, ry = index % 2 ? 15 : 13;
        Ellipse(cr, x, s.eyeY, rx, ry);
        FillAndStroke(cr, {1, 1, 1}, kInk, 4);
        // Neither the pupil's offset nor the highlight's is multiplied by side, so both eyes look
        // the same way and catch the light on the same side.
        Ellipse(cr, x + 2, s.eyeY + 2, rx * 0.6, ry * 0.62);
        SetColor(cr, kInk);
        cairo_fill(cr);
        Ellipse(cr, x - 1, s.eyeY - 3, 3.5, 3.5);
        SetColor(cr, {1, 1, 1});
        cairo_fill(cr);
        if (index == 5) {
            // Lashes.
            cairo_move_to(cr, x + side * rx * 0.7, s.eyeY - ry * 0.8);
            cairo_line_to(cr, x + side * (rx + 6), s.eyeY - ry - 6);
            SetColor(cr, kInk);
            cairo_set_line_width(cr, 3.5);
            cairo_stroke(cr);
        }
    }
}

void Flames(cairo_t* cr, int count, double cx, double top) {
    const Rgb outer = Hex("#FF8B3D"), inner = Hex("#FFE984");
    for (int i = 0; i < count; ++i) {
        // Centres the row on cx: three flames stand at -30, 0 and 30, two at -15 and 15.
        const double off = (i - (count - 1) / 2.0) * 30;
        // The middle flame is the tall one. A pair has no middle, so both are tall.
        const double hgt = i == (count - 1) / 2 || count == 2 ? 62 : 46;
        for (int layer = 0; layer < 2; ++layer) {
            // The inner flame is the same shape at 0.55 of the size on the same base line, so a
            // flame of 62 holds one about 34 high.
            const double s = layer == 0 ? 1.0 : 0.55;
            const double x = cx + off, y = top + 18;
            cairo_new_path(cr);
            cairo_move_to(cr, x - 20 * s, y);
            cairo_curve_to(cr, x - 22 * s, y - hgt * 0.5 * s, x - 4 * s, y - hgt * 0.6 * s, x + 4 * s,
                           y - hgt * s);
            cairo_curve_to(cr, x + 10 * s, y - hgt * 0.5 * s, x + 24 * s, y - hgt * 0.4 * s, x + 20 * s, y);
            cairo_close_path(cr);
            if (layer == 0)
                FillAndStroke(cr, outer, kInk, 5);
            else {
                SetColor(cr, inner);
                cairo_fill(cr);
            }
        }
    }
}

// Looks 0 and 3, 1 and 4, and 2 and 5 share a variant, but each crest is placed at its own look's
// topY.
void DrawCrest(cairo_t* cr, Kingdom k, int index) {
    const Shape s = ShapeOf(index);
    const double cx = s.cx, top = s.topY;
    const int variant = index % 3;
    switch (k) {
    case Kingdom::Fire:
        Flames(cr, variant + 1, cx, top);
        break;
    case Kingdom::Water: {
        // A curling fin.
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 30, top + 26);
        cairo_curve_to(cr, cx - 40, top - 20 - 8 * variant, cx + 30, top - 44 - 8 * variant, cx + 44,
                       top - 10);
        cairo_curve_to(cr, cx + 26, top - 22, cx + 8, top - 8, cx + 22, top + 26);
        cairo_close_path(cr);
        FillAndStroke(cr, Hex("#9EB5FF"), kInk, 5);
        Ellipse(cr, cx + 30, top - 16, 7, 7);
        SetColor(cr, {1, 1, 1}, 0.9);
        cairo_fill(cr);
        break;
    }
    case Kingdom::Stone: {
        // Stones stacked on the head.
        const double sizes[3][2] = {{30, 22}, {24, 18}, {18, 14}};
        // Variant 2 stacks three stones: the largest in the middle and 10 units higher, then a
        // smaller one on the left and the smallest on the right, both painted over the first.
        for (int i = 0; i <= variant; ++i) {
            const double x = cx + (i == 1 ? -24 : i == 2 ? 24 : 0), y = top - 4 - (i == 0 ? 10 : 0);
            Ellipse(cr, x, y, sizes[i][0], sizes[i][1]);
            FillAndStroke(cr, Hex("#9A9A9A"), kInk, 5);
            Ellipse(cr, x - sizes[i][0] * 0.3, y - sizes[i][1] * 0.35, sizes[i][0] * 0.3, sizes[i][1] * 0.2);
            SetColor(cr, {1, 1, 1}, 0.35);
            cairo_fill(cr);
        }
        break;
    }
    case Kingdom::Desert: {
        // A sun halo behind the head.
        const double r = 40 + 6 * variant;
        // Twelve triangular rays, 30 degrees apart, are gathered in one path and painted together.
        // Their tips lie 22 units outside r and their bases on it, and the disc drawn afterwards
        // covers the bases.
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            cairo_move_to(cr, cx + std::cos(a) * (r + 22), top + 20 + std::sin(a) * (r + 22));
            cairo_line_to(cr, cx + std::cos(a + 0.16) * r, top + 20 + std::sin(a + 0.16) * r);
            cairo_line_to(cr, cx + std::cos(a - 0.16) * r, top + 20 + std::sin(a - 0.16) * r);
            cairo_close_path(cr);
        }
        FillAndStroke(cr, Hex("#FFB347"), kInk, 4);
        Ellipse(cr, cx, top + 20, r, r);
        FillAndStroke(cr, Hex("#FFE984"), kInk, 5);
        break;
    }
    case Kingdom::Snow: {
        // An ice crown.
        const int spikes = 3 + variant;
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 44, top + 20);
        for (int i = 0; i < spikes; ++i) {
            // The spikes share a width of 88: with four of them each is 22 wide, and x1 of one is
            // x0 of the next.
            const double x0 = cx - 44 + 88.0 * i / spikes, x1 = cx - 44 + 88.0 * (i + 1) / spikes;
            // The tall spike is the middle one of three or five; of four it is the third.
            const double hgt = (i == spikes / 2) ? 48 : 32;
            cairo_line_to(cr, (x0 + x1) / 2, top + 14 - hgt);
            cairo_line_to(cr, x1, top + 12);
        }
        cairo_line_to(cr, cx + 44, top + 20);
        cairo_close_path(cr);
        FillAndStroke(cr, Hex("#BDE3FF"), kInk, 5);
        break;
    }
    case Kingdom::Wood: {
        // A sprout of leaves, or an acorn cap.
        if (variant == 2) {
            cairo_new_path(cr);
            // From pi to 2 pi the arc passes over the top, and closing the path adds the flat rim.
            cairo_arc(cr, cx, top + 18, 48, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            FillAndStroke(cr, Hex("#8A5A2B"), kInk, 5);
            cairo_move_to(cr, cx, top - 30);
            cairo_line_to(cr, cx + 6, top - 46);
            cairo_set_line_width(cr, 7);
            cairo_stroke(cr);
            break;
        }
        cairo_move_to(cr, cx, top + 16);
        cairo_curve_to(cr, cx, top, cx + 2, top - 14, cx, top - 24);
        SetColor(cr, kInk);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        // Variant 0 has one pair of leaves. Variant 1 adds a second row 14 units lower, where the
        // test below leaves out the right leaf.
        for (int leaf = 0; leaf <= variant; ++leaf) {
            for (double side : {-1.0, 1.0}) {
                if (leaf == 1 && side > 0)
                    continue;
                const double y = top - 20 + leaf * 14;
                cairo_new_path(cr);
                cairo_move_to(cr, cx, y);
                cairo_curve_to(cr, cx + side * 14, y - 26, cx + side * 44, y - 20, cx + side * 50, y - 8);
                cairo_curve_to(cr, cx + side * 40, y + 8, cx + side * 14, y + 10, cx, y);
                cairo_close_path(cr);
                FillAndStroke(cr, Hex("#A6D661"), kInk, 4.5);
            }
        }
        break;
    }
    }
}

} // namespace

std::optional<GodLook> ParseIdleAnimation(std::string_view animation) {
    const auto kingdom = KingdomPrefix(animation);
    if (!kingdom)
        return std::nullopt;
    std::string_view rest = animation.substr(KingdomName(*kingdom).size());
    // What follows the kingdom must be one digit and "Idle", so "Water2Idle" leaves "2Idle" and
    // gives index 2, while "Water12Idle" leaves six characters and is refused. The length is
    // tested first, so rest[0] exists when it is read.
    if (rest.size() != 5 || !rest.ends_with("Idle") || rest[0] < '0' || rest[0] > '5')
        return std::nullopt;
    return GodLook{*kingdom, rest[0] - '0'};
}

double IdleDuration(const GodLook&) {
    return 3.0;
}

std::array<PartPose, kGodPartCount> IdlePose(const GodLook& look, double time) {
    const double period = IdleDuration(look);
    // Time past one loop wraps round: 7.5 s leaves 1.5 s, a phase of 0.5. The range given holds
    // for times from zero up.
    const double phase = std::fmod(time, period) / period; // 0..1
    // One whole sine wave per loop, so the end meets the start without a jump.
    const double breath = std::sin(phase * 2 * M_PI);
    const Shape s = ShapeOf(look.index);

    // Width and height move in opposite directions: at the top of a breath the body is 1.04 times
    // as high and 0.975 times as wide.
    PartPose body{GodPart::Body, s.cx, kFeetY, 1 - 0.025 * breath, 1 + 0.04 * breath, 0, 0, 0};
    // Points above the feet rise and fall with the breath; the crest and eyes ride along.
    auto rideY = [&](double y) { return (y - kFeetY) * (body.scaleY - 1); };
    // The crest keeps its size and is only shifted: for look 0 its pivot at y = 94 moves by (94 -
    // 206) * 0.04 = -4.48, which is upwards. The 1.2 in the sine sets the sway out of step with
    // the breath, and the desert halo turns by 3 degrees at most instead of 6.
    PartPose crest{GodPart::Crest,
                   s.cx,
                   s.topY + 20,
                   1,
                   1,
                   6 * std::sin(phase * 2 * M_PI + 1.2) * (look.kingdom == Kingdom::Desert ? 0.5 : 1),
                   0,
                   rideY(s.topY + 20)};
    // One blink in each loop, at its own moment for each look.
    const double blinkAt = 0.55 + 0.07 * look.index;
    // Blinks are centred between phase 0.55 for look 0 and 0.90 for look 5. With 0.03 on either
    // side they end by 0.93, so none is cut by the end of the loop.
    const double fromBlink = std::fabs(phase - blinkAt);
    // The lid closes to 0.12 at the centre of the blink and opens evenly: at a distance of 0.015
    // it stands at 0.56. The whole blink takes 0.06 of the loop, or 0.18 s.
    const double lid = fromBlink < 0.03 ? 0.12 + 0.88 * (fromBlink / 0.03) : 1;
    // Scaling about the eye line makes the eyes close towards their own middle.
    PartPose eyes{GodPart::Eyes, s.cx, s.eyeY, 1, lid, 0, 0, rideY(s.eyeY)};
    // The sun halo of the desert gods stands behind the head; every other crest sits on it.
    if (look.kingdom == Kingdom::Desert)
        return {crest, body, eyes};
    return {body, crest, eyes};
}

// Each part is drawn in the coordinates of the whole figure box, so parts drawn at the same size
// line up when laid over each other. Line widths scale too: in a box of 440 x 440 a stroke of 5
// becomes 10. The save and restore give the caller its own transform back.
void DrawGodPart(cairo_t* cr, const GodLook& look, GodPart part, double width, double height) {
    cairo_save(cr);
    cairo_scale(cr, width / kBox, height / kBox);
    switch (part) {
    case GodPart::Body:
        DrawBody(cr, look.kingdom, look.index);
        break;
    case GodPart::Crest:
        DrawCrest(cr, look.kingdom, look.index);
        break;
    case GodPart::Eyes:
        DrawEyes(cr, look.index);
        break;
    }
    cairo_restore(cr);
}

} // namespace tessmoor::art
