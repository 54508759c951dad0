#pragma once
// Turns SDL's events into the engine's input: the mouse (left button and wheel) and fingers in the
// camera's screen pixels, Escape and the Android back key as the back key, and the app
// losing focus, being minimised or sent to the background as a pause.
//
// The camera's screen is the window's logical size, the unit SDL gives mouse positions
// in; finger positions come normalised to the window and are scaled to it. SDL's mouse
// events made up from touches are dropped, as are touches made up from the mouse, so
// one finger never counts twice.
#include "platform/sdl/SdlTextInput.h"
#include "platform/sdl/TouchTracker.h"

#include <SDL.h>

namespace tessmoor {

class Engine;

class SdlInput {
public:
    explicit SdlInput(Engine& engine) : engine_(engine) {}

    void Handle(const SDL_Event& event);
    // Hands the fingers' touches of the coming frame to the engine; call once per frame.
    void FeedFrame();

    bool Paused() const { return paused_; }

private:
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleFinger(const SDL_TouchFingerEvent& event, TouchTracker::Event kind);
    void UpdatePause();

    Engine& engine_;
    SdlTextInput text_;
    TouchTracker touches_;
    bool leftDown_ = false;
    bool unfocused_ = false;
    bool minimised_ = false;
    bool background_ = false;
    bool paused_ = false;
};

} // namespace tessmoor
