/*
 * Sorts SDL events into mouse, wheel, key, touch and pause input for the engine. Handle takes them
 * one at a time: mouse and key input goes on at once, while finger events collect in touches_
 * until FeedFrame hands them over, so FeedFrame belongs after the frame's events. Window and app
 * events set three separate flags, which UpdatePause joins into a single pause state.
 */
#include "platform/sdl/SdlInput.h"

#include "platform/Engine.h"

namespace tessmoor {

void SdlInput::Handle(const SDL_Event& event) {
    // A field that takes text gets its keys first.
    if (text_.Handle(event))
        return;
    Input& input = engine_.input();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            input.FeedMouse({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)},
                            leftDown_);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
            // Remembered because the motion events above pass the button's state along with the
            // position.
            leftDown_ = event.type == SDL_MOUSEBUTTONDOWN;
            input.FeedMouse({static_cast<float>(event.button.x), static_cast<float>(event.button.y)},
                            leftDown_);
        }
        break;
    case SDL_MOUSEWHEEL:
        // A flipped wheel reports the opposite sign, so it is negated to give the same direction
        // on either setting.
        if (event.wheel.which != SDL_TOUCH_MOUSEID)
            input.FeedMouseWheel(static_cast<float>(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                                                 : event.wheel.y));
        break;
    case SDL_FINGERDOWN:
        HandleFinger(event.tfinger, TouchTracker::Event::Down);
        break;
    case SDL_FINGERMOTION:
        HandleFinger(event.tfinger, TouchTracker::Event::Motion);
        break;
    case SDL_FINGERUP:
        HandleFinger(event.tfinger, TouchTracker::Event::Up);
        break;
    case SDL_KEYDOWN:
        // Repeats are dropped, so holding the key down counts as one press.
        if (!event.key.repeat &&
            (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
            input.FeedKeyDown(Key::Back);
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        background_ = true;
        UpdatePause();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        background_ = false;
        UpdatePause();
        break;
    default:
        break;
    }
}

void SdlInput::HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        unfocused_ = true;
        // The up events of fingers still down may not arrive without focus, so their touches are
        // ended here.
        touches_.CancelAll();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        unfocused_ = false;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised_ = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised_ = false;
        break;
    default:
        // Other window events leave the flags alone, so the pause need not be worked out again.
        return;
    }
    UpdatePause();
}

void SdlInput::HandleFinger(const SDL_TouchFingerEvent& event, TouchTracker::Event kind) {
    if (event.touchId == SDL_MOUSE_TOUCHID)
        return;
    const Camera& camera = engine_.camera();
    // On a camera screen 800 wide, a finger at x 0.5 lands at 400.
    touches_.Add(event.fingerId, kind, {event.x * camera.ScreenWidth(), event.y * camera.ScreenHeight()});
}

void SdlInput::FeedFrame() {
    if (!touches_.Empty())
        engine_.input().FeedTouches(touches_.TakeFrame());
}

void SdlInput::UpdatePause() {
    // Any one reason is enough to pause. A window that is minimised and also loses focus pauses
    // once, and resumes when both flags are cleared.
    const bool paused = unfocused_ || minimised_ || background_;
    if (paused == paused_)
        return;
    // The engine hears of changes alone, not of each event that leaves the state as it was.
    paused_ = paused;
    engine_.SetPaused(paused);
}

} // namespace tessmoor
