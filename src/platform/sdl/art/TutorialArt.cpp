#include "platform/sdl/art/TutorialArt.h"

#include "platform/sdl/art/Paint.h"

#include <algorithm>

namespace tessmoor::art {
namespace {
constexpr double kCorner = 34;

// Warm parchment, so the bubble reads apart from the cool slate of the board and panels.
void BubbleFill(cairo_t* cr, double w, double h) {
    RoundedRect(cr, 2, 2, w - 4, h - 4, std::min(kCorner, h / 2 - 2));
    SetVerticalGradient(cr, 0, h, Hex("#FFFBF0"), Hex("#F3E6C8"));
    cairo_fill(cr);
    // The soft top light the other pieces carry.
    RoundedRect(cr, 14, 8, w - 28, std::max(4.0, h * 0.35), std::min(kCorner - 10, h * 0.17));
    SetColor(cr, {1, 1, 1}, 0.35);
    cairo_fill(cr);
}

void BubbleFrame(cairo_t* cr, double w, double h) {
    RoundedRect(cr, 4, 4, w - 8, h - 8, std::min(kCorner, h / 2 - 4));
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    RoundedRect(cr, 11, 11, w - 22, h - 22, std::min(kCorner - 7, h / 2 - 11));
    SetColor(cr, Hex("#E2C88E"), 0.8);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// An arrow pointing up: a broad head on a short shaft, gold with the ink outline.
void ArrowPath(cairo_t* cr, double w, double h) {
    const double cx = w / 2, headBottom = h * 0.55, shaft = w * 0.19;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, 6);
    cairo_line_to(cr, w - 6, headBottom);
    cairo_line_to(cr, cx + shaft, headBottom);
    cairo_line_to(cr, cx + shaft, h - 8);
    cairo_line_to(cr, cx - shaft, h - 8);
    cairo_line_to(cr, cx - shaft, headBottom);
    cairo_line_to(cr, 6, headBottom);
    cairo_close_path(cr);
}

void Arrow(cairo_t* cr, double w, double h) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    ArrowPath(cr, w, h);
    SetVerticalGradient(cr, 0, h, Hex("#FFE79A"), Hex("#F0A83A"));
    cairo_fill_preserve(cr);
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // A highlight along the head's left edge.
    cairo_move_to(cr, w / 2 - 2, 22);
    cairo_line_to(cr, 24, h * 0.55 - 10);
    SetColor(cr, {1, 1, 1}, 0.6);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}
} // namespace

bool DrawTutorialSprite(cairo_t* cr, std::string_view name, double w, double h) {
    if (name == "tutorialBubbleFill")
        BubbleFill(cr, w, h);
    else if (name == "tutorialBubbleFrame")
        BubbleFrame(cr, w, h);
    else if (name == "tutorialBubbleShadow")
        SoftRoundedRect(cr, 6, 6, w - 12, h - 12, kCorner, 10, {0, 0, 0}, 0.9);
    else if (name == "tutorialArrow")
        Arrow(cr, w, h);
    else if (name == "tutorialArrowLight")
        SoftEllipse(cr, w / 2, h / 2, w / 2, h / 2, Hex("#FFE9A8"), 0.8);
    else
        return false;
    return true;
}

} // namespace tessmoor::art
