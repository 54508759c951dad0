#pragma once
// 2D ray casts against the enabled colliders of active nodes.
#include <optional>
#include <string>

#include "platform/Math.h"

namespace tessmoor {

class Node;

struct RaycastHit {
    Node* node = nullptr;
    std::string tag;
};

class Physics2D {
public:
    // The top-most hit at a world point: highest sorting order, then the one drawn last.
    static std::optional<RaycastHit> Raycast(Vec3 worldPoint);
    // Whether Raycast(worldPoint) hits node; false at once, with no cast, when the point lies
    // well outside the node's own collider: the common answer for a button asked each frame.
    static bool HitsFirst(const Node& node, Vec3 worldPoint);
};

} // namespace tessmoor
