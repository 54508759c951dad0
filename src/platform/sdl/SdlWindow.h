#pragma once
// The desktop window: a resizable, high-DPI aware SDL2 window that runs the engine's
// frames on the real clock, capped at the engine's target frame rate, keeps the camera
// fitted to the window's shape (CanvasFit.h) and draws each frame with SdlRenderer. A
// frame that shows what the last one showed is neither drawn nor presented, so a still
// screen costs little more than the engine's frame. A screen on which nothing but slow
// motion goes on (SdlRenderer::LastFrameCalm) runs its frames at a lower rate, waiting for
// events in between, so that an event is served at once; timers, tweens and sounds then
// come due up to one such frame late. At that rate the slow drift is drawn in whole-pixel
// steps (SdlRenderer::SetCalmDrawing). A window event (shown,
// exposed, resized) draws the next frame anew, as its pixels may be gone.
// F11 or Alt+Enter switches between a window and full screen; F12 saves a screenshot and
// logs the texts drawn in it;
// closing the window ends the loop.
#include "platform/Result.h"
#include "platform/sdl/CanvasFit.h"

#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace tessmoor {

class Engine;
class SdlInput;
class SdlRenderer;

struct WindowOptions {
    std::string title = "Tessmoor";
    // The first size in logical pixels; zero fits the window to the screen.
    WindowSize size;
    std::string fontPath;
    // When set, the window's pixels are saved there as a PNG once `screenshotAfter`
    // seconds have passed, and the loop ends.
    std::string screenshotPath;
    double screenshotAfter = 0;
    // Every two seconds, a log line of the frames' times (update, draw, present) and of
    // what the last frame drawn drew.
    bool frameStats = false;
};

class SdlWindow {
public:
    // Starts SDL's video, opens the window and its renderer; an error when there is no
    // display or the font cannot be read.
    static Result<std::unique_ptr<SdlWindow>> Open(Engine& engine, const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Runs frames until the window is closed or the screenshot is taken.
    Result<void> Run();
    void ToggleFullScreen();
    bool SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;

private:
    SdlWindow(Engine& engine, WindowOptions options);
    // True when the event was the window's own (close, full screen).
    bool HandleOwnEvent(const SDL_Event& event);
    void HandleEvent(const SDL_Event& event);
    // The frame rate of a calm screen (SdlRenderer::LastFrameCalm), and how many calm
    // frames in a row bring it.
    static constexpr int kCalmFrameRate = 10;
    static constexpr int kCalmFramesBeforeSlowing = 6;
    void FitCameraToWindow();
    void RenderFrame();
    void LogDrawnTexts();
    void CountFrame(double frameSeconds);

    Engine& engine_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<SdlInput> input_;
    WindowSize logicalSize_;
    WindowSize pixelSize_;
    CanvasFit fit_;
    double runStart_ = 0;
    bool quit_ = false;
    bool screenshotTaken_ = false;
    // F12: a picture of the next frame in the working folder.
    bool screenshotRequested_ = false;
    int screenshotCount_ = 0;
    Result<void> screenshotResult_;
    // The next frame is drawn even when nothing in it changed.
    bool redraw_ = true;

    // The frame statistics since the last line of them.
    struct FrameTimes {
        int frames = 0;
        int drawn = 0;
        double update = 0, draw = 0, present = 0;
        // The pixels the frames drawn changed.
        double changed = 0;
        double since = 0;
    };
    FrameTimes times_;
    double drawSeconds_ = 0, presentSeconds_ = 0;
};

} // namespace tessmoor
