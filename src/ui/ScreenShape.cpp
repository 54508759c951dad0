/*
 * Sorts a screen into a shape by its pixel sizes and works out how much of the world the camera
 * shows. The sorting needs only its two arguments, while the view is read from the running engine
 * and the device.
 */
#include "ui/ScreenShape.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/sdl/CanvasFit.h"

#include <algorithm>

namespace tessmoor {

ScreenShape ClassifyScreen(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0)
        return ScreenShape::Phone;
    // From here on the height is at least the width: 1080 x 2400 gives 2.22, a tall phone; 1080 x
    // 1920 gives 1.78, a phone; 1536 x 2048 gives 1.33, a tablet, as does a square.
    if (widthPixels > heightPixels)
        return ScreenShape::Landscape;
    const float ratio = static_cast<float>(heightPixels) / static_cast<float>(widthPixels);
    if (ratio >= 1.9f)
        return ScreenShape::TallPhone;
    if (ratio < 1.35f)
        return ScreenShape::Tablet;
    return ScreenShape::Phone;
}

const char* ToString(ScreenShape shape) {
    switch (shape) {
    case ScreenShape::Phone:
        return "phone";
    case ScreenShape::TallPhone:
        return "tall phone";
    case ScreenShape::Tablet:
        return "tablet";
    case ScreenShape::Landscape:
        return "landscape";
    }
    return "phone";
}

VisibleWorld CurrentVisibleWorld() {
    VisibleWorld world;
    if (!Engine::Exists())
        return world;
    const Camera& camera = Engine::Get().camera();
    // Keeps the division below from a zero height; the caller gets the default values.
    if (camera.ScreenHeight() <= 0 || camera.ScreenWidth() <= 0)
        return world;
    world.height = camera.OrthographicHeight();
    // The view stops at its widest; bands stand beyond.
    world.width = std::min(world.height * camera.ScreenWidth() / camera.ScreenHeight(), kMaxViewWidth);
    // The screen's real pixels (a high-DPI window has more of them than logical ones).
    const Device::Screen screen = Device::CurrentScreen();
    world.pixelsPerUnit = static_cast<float>(screen.height) / world.height;
    return world;
}

} // namespace tessmoor
