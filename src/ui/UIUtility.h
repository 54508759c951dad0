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
    // The width of backgrounds and veils that must cover the whole view of any window (the
    // view is at most 2.5 times the reference height across).
    static constexpr float kBackdropWidth = 6000;

    // Screen height / width of the screen in use.
    static float GetScreenRatio();
    // The extra world height of a screen taller than the canvas' shape: what the camera
    // shows beyond 2272 units, never negative.
    static float GetScreenOffset();

    enum class DeviceType { Tablet = 0, Phone = 1 };
    // The window in use: a tablet when its shape is a broad portrait one (ScreenShape.h).
    static DeviceType GetDeviceType();
    // A phone's own rule: a tablet has a long side under twice its short side (in whole
    // multiples) and a diagonal above 6.5 inches.
    static DeviceType DeviceTypeOf(int widthPixels, int heightPixels, float dpi);
    static float DeviceDiagonalSizeInInches(int widthPixels, int heightPixels, float dpi);

    // "#RRGGBB", "0xRRGGBB" or with a fourth pair for alpha; other lengths give alpha 1.
    static Color HexToColor(std::string_view hex);

    // Shakes `anker` around its local position: full strength for three quarters of the
    // duration, fading out over the last quarter. One shake at a time; none where the looks
    // are not seen.
    static Co CoShake(float magnitude, float duration, Node& anker);
    static bool CanShake();

    // Turns the touch targets of every active node with the tag on or off.
    static void ToggleButtons(bool active, std::string_view tag);

    // Turns off every touch area of a subtree (a panel on its way out).
    static void StopTouches(Node& node);

    // The tag of the controls behind a panel, which the menu transition turns off while the
    // panel is shown; a panel's own controls carry kPanelButtonTag and stay on.
    static constexpr const char* kButtonTag = "button";
    static constexpr const char* kPanelButtonTag = "menuButton";
    // The local y a panel is put at before it slides in, and slides back to when it goes.
    static constexpr float kMenuParkedY = 3000;

    // The menu transition. Show: the tagged controls behind turn off, the menu slides from
    // where it was put to the parent's point over the world origin in 0.5 s. Hide: it slides
    // back up to kMenuParkedY in 0.8 s, taking no touches on the way, then (with
    // enableButtons) the controls behind turn on again, and the menu is destroyed.
    static Co CoToggleDisplay(Node& menu, bool isActive, bool enableButtons);
};

} // namespace tessmoor
