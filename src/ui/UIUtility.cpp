#include "ui/UIUtility.h"

#include "platform/Device.h"
#include "platform/HexColor.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "audio/AudioManager.h"
#include "ui/ScreenShape.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tessmoor {
namespace {
bool canShake = true;



// The tag decides only about the node itself: the walk goes on below it whether or not it matched,
// so tagged controls are found at any depth.
void Toggle(Node& node, bool active, std::string_view tag) {
    if (node.Tag() == tag && node.collider)
        node.collider->enabled = active;
    for (const auto& child : node.Children())
        Toggle(*child, active, tag);
}
} // namespace

Color UIUtility::HexToColor(std::string_view hex) {
    const auto channels = ParseHexColor(hex);
    // A colour that cannot be read shows as magenta, where it is easy to see.
    if (!channels)
        return {1, 0, 1, 1};
    // Maps 0 to 255 onto 0 to 1: the pair CC is 204 and gives 0.8.
    const auto c = [&](std::size_t i) { return static_cast<float>((*channels)[i]) / 255.0f; };
    return {c(0), c(1), c(2), c(3)};
}

Co UIUtility::CoToggleDisplay(Node& menu, bool isActive, bool enableButtons) {
    Handle<Node> shown(&menu);
    if (isActive) {
        ToggleButtons(false, kButtonTag);
        AudioManager::PlaySoundEvent(SoundEvent::MenuOpen);
        // The world origin seen from the menu's parent: where the screen's middle is.
        float y = 0;
        // For an unscaled, unturned parent at world y -300 this gives 300, which puts the menu
        // level with the origin. Without a parent, or without an inverse, y stays 0.
        if (Node* parent = menu.Parent()) {
            Affine2 inverse;
            if (parent->WorldMatrix().Invert(inverse))
                y = inverse.Apply({0, 0}).y;
        }
        Tween slide = DoLocalMove(menu, {0, y, -1}, 0.5f).SetEase(Ease::InQuad);
        co_await slide.WaitForCompletion();
        co_return;
    }
    AudioManager::PlaySoundEvent(SoundEvent::MenuClose);
    // A menu on its way out takes no more touches, so that the screen it uncovers (or a
    // panel opening in its place) answers at once.
    StopTouches(menu);
    DoLocalMove(menu, {0, kMenuParkedY, 0}, 0.8f).SetEase(Ease::InBack);
    // The slide is not awaited itself; this wait is 0.05 s longer than it, so the menu is out of
    // the way before it is destroyed.
    co_await Wait(0.85f);
    if (enableButtons)
        ToggleButtons(true, kButtonTag);
    // Something else may have destroyed the menu during the wait; the handle is then empty. The
    // controls behind were turned on above in either case.
    if (shown)
        shown->Destroy();
}

void UIUtility::StopTouches(Node& node) {
    if (node.collider)
        node.collider->enabled = false;
    for (const auto& child : node.Children())
        StopTouches(*child);
}

bool UIUtility::CanShake() {
    return canShake;
}

Co UIUtility::CoShake(float magnitude, float duration, Node& anker) {
    // Where nobody sees the looks (the headless game) a shake, which ends where it began,
    // would only ask for every frame of its length.
    if (!canShake || !Engine::Get().tweens().LooksSeen())
        co_return;
    canShake = false;
    Handle<Node> anchor(&anker);
    const Vec3 p = anker.localPosition;
    float t = 0;
    // Restores the flag even when the sequence ends early with its owner.
    struct Release {
        Handle<Node> anchor;
        Vec3 p;
        ~Release() {
            if (anchor)
                anchor->localPosition = p;
            canShake = true;
        }
    } release{anchor, p};
    while (t < duration) {
        co_await NextFrame();
        if (!anchor)
            co_return;
        t += Engine::Get().time().deltaTime;
        const float damping = 1.0f - std::clamp((t / duration) * 4.0f - 3.0f, 0.0f, 1.0f);
        const float r1 = EngineRandom::LookRange(0.0f, 1.0f), r2 = EngineRandom::LookRange(0.0f, 1.0f);
        anchor->localPosition = {p.x + (2 * r1 - 1) * damping * magnitude,
                                 p.y + (2 * r2 - 1) * damping * magnitude, p.z};
    }
}

void UIUtility::ToggleButtons(bool active, std::string_view tag) {
    SceneManager& scenes = Engine::Get().scenes();
    Toggle(scenes.SceneRoot(), active, tag);
    Toggle(scenes.PersistentRoot(), active, tag);
}

float UIUtility::GetScreenRatio() {
    const Device::Screen screen = Device::CurrentScreen();
    return screen.width > 0 ? static_cast<float>(screen.height) / static_cast<float>(screen.width) : 0;
}

float UIUtility::GetScreenOffset() {
    if (!Engine::Exists())
        return 0;
    // A view 2500 units high gives 228; one of 2272 or less gives 0.
    return std::max(0.0f, Engine::Get().camera().OrthographicHeight() - GetScreenHeight());
}

float UIUtility::DeviceDiagonalSizeInInches(int widthPixels, int heightPixels, float dpi) {
    // Written as a negation so that a NaN density is turned away along with zero and negative
    // ones.
    if (!(dpi > 0))
        return 0;
    const float w = static_cast<float>(widthPixels) / dpi, h = static_cast<float>(heightPixels) / dpi;
    return std::sqrt(w * w + h * h);
}

UIUtility::DeviceType UIUtility::DeviceTypeOf(int widthPixels, int heightPixels, float dpi) {
    const int longSide = std::max(widthPixels, heightPixels),
              shortSide = std::max(1, std::min(widthPixels, heightPixels));
    // Whole-number division: 1999 by 1000 gives 1 and 2000 by 1000 gives 2. At 320 dpi, 1536 by
    // 2048 has aspect 1 and a diagonal of 8 inches, a tablet. An unknown density gives diagonal 0,
    // so a phone.
    const int aspect = longSide / shortSide;
    const float diagonal = DeviceDiagonalSizeInInches(widthPixels, heightPixels, dpi);
    const bool tablet = aspect < 2 && diagonal > 6.5f;
    Log::Write("DEVICE TYPE: " + std::to_string(aspect) + " diagonal Size: " + std::to_string(diagonal) +
               " -> isTablet: " + (tablet ? "True" : "False"));
    return tablet ? DeviceType::Tablet : DeviceType::Phone;
}

UIUtility::DeviceType UIUtility::GetDeviceType() {
    // The game runs in a desktop window, whose density says nothing about its size: the
    // window's shape in pixels decides.
    const Device::Screen screen = Device::CurrentScreen();
    const bool tablet = ClassifyScreen(screen.width, screen.height) == ScreenShape::Tablet;
    Log::Write("DEVICE TYPE: " + std::to_string(screen.width) + "x" + std::to_string(screen.height) +
               " -> isTablet: " + (tablet ? "True" : "False"));
    return tablet ? DeviceType::Tablet : DeviceType::Phone;
}

} // namespace tessmoor
