#pragma once
// Stand-in looks for sprites until the real art exists: each sprite name maps to a flat
// shape filled with the node's colour. The mapping is one table of name prefixes, so
// real art can take over one family at a time.
#include "platform/Math.h"

#include <string_view>
#include <vector>

namespace tessmoor {

enum class PlaceholderShape { Rectangle, Hexagon, Diamond, RoundedRectangle, Circle };

// The shape for a sprite name, by case-insensitive prefix; Rectangle for anything else.
PlaceholderShape ShapeForSprite(std::string_view spriteName);

// The convex outline of a shape filling a box of `size` local units centred on the
// origin, counter-clockwise in y-up space. Hexagons are pointy-top, as the tiles of an
// offset-row grid are.
std::vector<Vec2> ShapeOutline(PlaceholderShape shape, Vec2 size);

} // namespace tessmoor
