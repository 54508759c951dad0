#pragma once
// Shared UI operations: hex colours, the shake of an anchor, and switching the touch
// targets of tagged controls.
#include <string_view>

#include "platform/Co.h"
#include "platform/Math.h"

namespace tessmoor {

class Node;

class UIUtility {
public:
    // The reference height of every screen layout.
    static constexpr float GetScreenHeight() { return 2272; }

    // "#RRGGBB", "0xRRGGBB" or with a fourth pair for alpha; other lengths give alpha 1.
    static Color HexToColor(std::string_view hex);

    // Shakes `anker` around its local position: full strength for three quarters of the
    // duration, fading out over the last quarter. One shake at a time.
    static Co CoShake(float magnitude, float duration, Node& anker);
    static bool CanShake();

    // Turns the touch targets of every active node with the tag on or off.
    static void ToggleButtons(bool active, std::string_view tag);
};

} // namespace tessmoor
