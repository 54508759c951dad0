#include "app/TouchReplay.h"

#include "platform/Engine.h"
#include "platform/Log.h"

#include <SDL.h>

namespace tessmoor {
namespace {

constexpr SDL_TouchID kScreen = 7;

// A world point as SDL gives finger positions: normalised to the window.
SDL_FPoint Normalised(Vec3 world) {
    const Camera& camera = Engine::Get().camera();
    const Vec2 screen = camera.WorldToScreen(world);
    return {screen.x / camera.ScreenWidth(), screen.y / camera.ScreenHeight()};
}

void PushFinger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, Vec3 world) {
    SDL_Event event{};
    event.tfinger.type = type;
    event.tfinger.touchId = touch;
    event.tfinger.fingerId = finger;
    const SDL_FPoint p = Normalised(world);
    event.tfinger.x = p.x;
    event.tfinger.y = p.y;
    event.tfinger.pressure = 1;
    SDL_PushEvent(&event);
}

// The mouse button event SDL adds for the first finger of a touch screen.
void PushMouseFromTouch(Uint32 type, Vec3 world) {
    const Vec2 screen = Engine::Get().camera().WorldToScreen(world);
    SDL_Event event{};
    event.button.type = type;
    event.button.which = SDL_TOUCH_MOUSEID;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = static_cast<int>(screen.x);
    event.button.y = static_cast<int>(screen.y);
    SDL_PushEvent(&event);
}

} // namespace

void TouchReplay::Update(float) {
    const Vec3 tile{-400, 600, 0}, card{-400, -250, 0}, gem{400, -250, 0};
    switch (step_++) {
    case 0:
        PushFinger(SDL_FINGERDOWN, kScreen, 101, tile);
        PushMouseFromTouch(SDL_MOUSEBUTTONDOWN, tile);
        // A touch SDL would make up from a real mouse: not a finger.
        PushFinger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, gem);
        break;
    case 1:
        break;
    case 2:
        PushFinger(SDL_FINGERMOTION, kScreen, 101, card);
        break;
    case 3:
        PushFinger(SDL_FINGERUP, kScreen, 101, card);
        PushMouseFromTouch(SDL_MOUSEBUTTONUP, card);
        break;
    case 4:
        PushFinger(SDL_FINGERDOWN, kScreen, 102, gem);
        PushFinger(SDL_FINGERUP, kScreen, 102, gem);
        break;
    case 8:
        Log::Write("touch replay done");
        break;
    default:
        break;
    }
}

} // namespace tessmoor
