/*
 * Picks a flat shape for a sprite name by its prefix and builds that shape's outline as a list of
 * points around the origin. ShapeForSprite walks a constant table, and ShapeOutline turns the
 * result and a box size into corners, using sampled arcs for the curved shapes. No state is kept
 * between calls.
 */
#include "platform/sdl/PlaceholderShapes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tessmoor {
namespace {

struct ShapeRule {
    std::string_view prefix;
    PlaceholderShape shape;
};

// The first matching row wins, so a longer prefix must stand before a shorter one that it begins
// with.
constexpr ShapeRule kShapeRules[] = {
    {"boardTile", PlaceholderShape::Hexagon},
    {"crystal", PlaceholderShape::Diamond},
    {"card", PlaceholderShape::RoundedRectangle},
    {"managem", PlaceholderShape::Circle},
};

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    // The casts matter: std::tolower is undefined for negative values, which a plain char can
    // hold.
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

constexpr float kPi = 3.14159265358979f;

// Quarter arcs of `radius` around the four inner corners of the box.
std::vector<Vec2> RoundedRectangleOutline(Vec2 half, float radius) {
    constexpr int kArcSteps = 8;
    const Vec2 centres[4] = {{half.x - radius, half.y - radius},
                             {-half.x + radius, half.y - radius},
                             {-half.x + radius, -half.y + radius},
                             {half.x - radius, -half.y + radius}};
    std::vector<Vec2> points;
    points.reserve(4 * (kArcSteps + 1));
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= kArcSteps; ++i) {
            // Corner 0 sweeps 0 to 90 degrees, corner 1 goes on from 90 to 180, and so on. Both
            // ends of each arc are included, giving 36 points; the straight sides are the gaps
            // between one arc's end and the next one's start.
            const float angle = (static_cast<float>(corner) + static_cast<float>(i) / kArcSteps) * kPi / 2;
            points.push_back(
                {centres[corner].x + radius * std::cos(angle), centres[corner].y + radius * std::sin(angle)});
        }
    }
    return points;
}

std::vector<Vec2> EllipseOutline(Vec2 half) {
    constexpr int kSteps = 64;
    std::vector<Vec2> points;
    points.reserve(kSteps);
    // Steps of 5.625 degrees; the loop stops before 360 so that the first point is not repeated.
    for (int i = 0; i < kSteps; ++i) {
        const float angle = static_cast<float>(i) * 2 * kPi / kSteps;
        points.push_back({half.x * std::cos(angle), half.y * std::sin(angle)});
    }
    return points;
}

} // namespace

PlaceholderShape ShapeForSprite(std::string_view spriteName) {
    for (const ShapeRule& rule : kShapeRules)
        if (StartsWithIgnoringCase(spriteName, rule.prefix))
            return rule.shape;
    return PlaceholderShape::Rectangle;
}

std::vector<Vec2> ShapeOutline(PlaceholderShape shape, Vec2 size) {
    // Half sizes are made positive, so a negative size cannot reverse the order of the points.
    const Vec2 h{std::fabs(size.x) / 2, std::fabs(size.y) / 2};
    switch (shape) {
    case PlaceholderShape::Hexagon:
        return {{0, h.y}, {-h.x, h.y / 2}, {-h.x, -h.y / 2}, {0, -h.y}, {h.x, -h.y / 2}, {h.x, h.y / 2}};
    case PlaceholderShape::Diamond:
        return {{0, h.y}, {-h.x, 0}, {0, -h.y}, {h.x, 0}};
    case PlaceholderShape::RoundedRectangle:
        // The radius is 12% of the shorter side: a 200 by 300 box has a smaller half of 100 and
        // gets 24.
        return RoundedRectangleOutline(h, 0.12f * 2 * std::min(h.x, h.y));
    case PlaceholderShape::Circle:
        return EllipseOutline(h);
    case PlaceholderShape::Rectangle:
        break;
    }
    return {{h.x, h.y}, {-h.x, h.y}, {-h.x, -h.y}, {h.x, -h.y}};
}

} // namespace tessmoor
