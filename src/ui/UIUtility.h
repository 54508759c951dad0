#pragma once
// Shared UI operations: hex colours, the shake of an anchor, and switching the touch
// targets of tagged controls.
#include "platform/Co.h"
#include "platform/Math.h"

#include <string_view>

namespace tessmoor {

class Node;

class UIUtility {
public:
    // The reference height of every screen layout.
    static constexpr float GetScreenHeight() { return 2272; }

    // Screen height / width of the screen in use.
    static float GetScreenRatio();
    // The extra world height of a screen taller than the canvas' shape: what the camera
    // shows beyond 2272 units, never negative.
    static float GetScreenOffset();

    enum class DeviceType { Tablet = 0, Phone = 1 };
    // A tablet has a long side under twice its short side (in whole multiples) and a
    // diagonal above 6.5 inches.
    static DeviceType GetDeviceType();
    static DeviceType DeviceTypeOf(int widthPixels, int heightPixels, float dpi);
    static float DeviceDiagonalSizeInInches(int widthPixels, int heightPixels, float dpi);

    // "#RRGGBB", "0xRRGGBB" or with a fourth pair for alpha; other lengths give alpha 1.
    static Color HexToColor(std::string_view hex);

    // Shakes `anker` around its local position: full strength for three quarters of the
    // duration, fading out over the last quarter. One shake at a time.
    static Co CoShake(float magnitude, float duration, Node& anker);
    static bool CanShake();

    // Turns the touch targets of every active node with the tag on or off.
    static void ToggleButtons(bool active, std::string_view tag);

    // The menu transition. Show: the controls tagged "button" behind the menu are disabled
    // and the menu slides down from where its caller put it (y 3000) onto the screen's
    // centre. Hide: it slides back up, the tagged controls are enabled again when
    // `enableButtons`, and the menu's node is destroyed. The menu's own controls are tagged
    // otherwise, so that they stay pressable. Started by a component on the menu.
    static Co CoToggleDisplay(Node& menu, bool isActive, bool enableButtons = true);
    static constexpr float kHiddenMenuY = 3000;
};

} // namespace tessmoor
