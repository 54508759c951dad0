#include "platform/sdl/SdlWindow.h"

#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Links.h"
#include "platform/Log.h"
#include "platform/WindowMode.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace tessmoor {
namespace {

// The counter starts at an arbitrary point, so only differences between two readings mean
// anything.
double Seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Needs SDL's video system running. The usable bounds leave out task bars and docks; the full
// bounds are the fallback, and 1280 by 1024 stays when neither can be read.
WindowSize FitToScreen() {
    SDL_Rect usable{0, 0, 1280, 1024};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        SDL_GetDisplayBounds(0, &usable);
    return InitialWindowSize(usable.w, usable.h);
}

} // namespace

SdlWindow::SdlWindow(Engine& engine, WindowOptions options) : engine_(engine), options_(std::move(options)) {}

Result<std::unique_ptr<SdlWindow>> SdlWindow::Open(Engine& engine, const WindowOptions& options) {
    // Fingers are read as fingers; the mouse never pretends to be one.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's Back button then arrives as a key event instead of closing the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Error{std::string("cannot start the video system (is there a display?): ") + SDL_GetError()};
    // Without a display SDL falls back to a driver that draws nowhere: the game would run
    // unseen for ever. Only a driver asked for by name may draw nowhere (tests, tools).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // With SDL_VIDEODRIVER unset, ending up on "dummy" is an error; with it set to "dummy" the
    // same driver is accepted. SDL_Quit is called by hand here because no window object exists yet
    // to do it.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        SDL_Quit();
        return Error{"no display to open a window on: set DISPLAY (X11) or WAYLAND_DISPLAY"};
    }
    // From here on the destructor undoes what was started.
    std::unique_ptr<SdlWindow> self(new SdlWindow(engine, options));
    if (TTF_Init() != 0)
        return Error{std::string("cannot start the font renderer: ") + TTF_GetError()};
    // IMG_Init returns the set of loaders that are ready, so the PNG bit has to be tested rather
    // than the whole value.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        return Error{std::string("cannot start the image library: ") + IMG_GetError()};

    // Both sides must be positive for the asked size to count: 800 by 0 is fitted to the screen as
    // well.
    const WindowSize size = options.size.width > 0 && options.size.height > 0 ? options.size : FitToScreen();
    self->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                         size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!self->window_)
        return Error{std::string("cannot open a window: ") + SDL_GetError()};
    SDL_SetWindowMinimumSize(self->window_, 160, 236);

    auto renderer = SdlRenderer::Create(self->window_, options.fontPath);
    if (!renderer)
        return Error{renderer.error()};
    self->renderer_ = std::move(renderer).value();
    self->input_ = std::make_unique<SdlInput>(engine);
    // Must come after the renderer is made, as the fit reads its output size, and before the first
    // frame, which draws with fit_.
    self->FitCameraToWindow();
    // The object lives on the heap, so the captured pointer stays good when the unique_ptr is
    // moved out to the caller.
    engine.SetRenderCallback([window = self.get()] { window->RenderFrame(); });
    WindowMode::Install({[window = self.get()](bool full) { return window->SetFullScreen(full); },
                         [window = self.get()] { return window->IsFullScreen(); }});
    Links::SetOpener([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) == 0)
            return true;
        Log::Error("cannot open " + url + ": " + SDL_GetError());
        return false;
    });
    return self;
}

// Also runs for a window that Open gave up on half way, hence the checks on renderer_, window_ and
// the font library. The order matters: the renderer goes before the window it draws to, and both
// go before the libraries shut down.
SdlWindow::~SdlWindow() {
    WindowMode::Install({});
    Links::SetOpener(nullptr);
    if (renderer_)
        engine_.SetRenderCallback(nullptr);
    renderer_.reset();
    if (window_)
        SDL_DestroyWindow(window_);
    IMG_Quit();
    if (TTF_WasInit())
        TTF_Quit();
    SDL_Quit();
}

// Runs before every frame but does its work only when a size changed. Logical and real pixels are
// compared separately, since a change of display scale can alter one without the other.
void SdlWindow::FitCameraToWindow() {
    WindowSize logical, pixels = renderer_->OutputSize();
    SDL_GetWindowSize(window_, &logical.width, &logical.height);
    // A window without an area keeps its last fit; going on would also divide by a zero width
    // below.
    if (logical.width <= 0 || logical.height <= 0 || pixels.width <= 0 || pixels.height <= 0)
        return;
    if (logical.width == logicalSize_.width && logical.height == logicalSize_.height &&
        pixels.width == pixelSize_.width && pixels.height == pixelSize_.height)
        return;
    logicalSize_ = logical;
    pixelSize_ = pixels;
    fit_ = FitCanvas(static_cast<float>(logical.width), static_cast<float>(logical.height));
    float dpi = 0;
    // Written as a negated comparison so that a NaN density falls back too, not only zero or less.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &dpi, nullptr, nullptr) != 0 || !(dpi > 0))
        dpi = 96; // what desktop displays report when they report nothing
    // The density of the real pixels, which a high-DPI window has more of than logical ones.
    dpi *= static_cast<float>(pixels.width) / static_cast<float>(logical.width);
    Device::SetScreen({pixels.width, pixels.height, dpi});
    Camera& camera = engine_.camera();
    // The camera works in logical pixels, while Device above is told the real ones.
    camera.SetScreenSize(static_cast<float>(logical.width), static_cast<float>(logical.height));
    camera.SetOrthographicHeight(fit_.orthographicHeight);
    Log::Write("Window " + std::to_string(logical.width) + "x" + std::to_string(logical.height) + " (" +
               std::to_string(pixels.width) + "x" + std::to_string(pixels.height) + " pixels)");
}

bool SdlWindow::IsFullScreen() const {
    // SDL's desktop full screen value contains the plain full screen bit, so this one test covers
    // both kinds.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlWindow::SetFullScreen(bool full) {
    // The desktop kind keeps the display's resolution and only resizes the window;
    // FitCameraToWindow picks up the new size before the next frame.
    if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Error(std::string("cannot switch full screen: ") + SDL_GetError());
        return false;
    }
    Log::Write(full ? "Full screen on" : "Full screen off");
    return true;
}

void SdlWindow::ToggleFullScreen() {
    // Through the switch, so that whoever keeps the choice hears of it.
    WindowMode::SetFullScreen(!IsFullScreen());
}

// Window events other than close only mark the frame for redrawing and still return false, so Run
// hands them to the input as well.
bool SdlWindow::HandleOwnEvent(const SDL_Event& event) {
    // Shown, exposed, resized, restored: the window's pixels may be gone or stale.
    if (event.type == SDL_WINDOWEVENT)
        redraw_ = true;
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
        // Both resets lose what render targets held, so a base picture kept from earlier frames
        // can no longer be copied.
        renderer_->DiscardBase();
        redraw_ = true;
    }
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        quit_ = true;
        return true;
    }
    // Repeats are ignored, or holding F11 would flip the mode over and over.
    if (event.type == SDL_KEYDOWN && !event.key.repeat) {
        const SDL_Keycode key = event.key.keysym.sym;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        if (key == SDLK_F12) {
            screenshotRequested_ = true;
            return true;
        }
        if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
            ToggleFullScreen();
            return true;
        }
    }
    return false;
}

void SdlWindow::LogDrawnTexts() {
    // What a reader of the screenshot sees in words: every visible text of the frame, back
    // to front, one line each, the controls that take touches with their world positions,
    // then the count of texts (window tests read it).
    int count = 0;
    for (const Node* node : CollectDrawList(engine_.scenes().PersistentRoot(), engine_.scenes().SceneRoot())) {
        if (node->drawable.kind != DrawKind::Text || node->drawable.text.empty() || node->WorldColor().a <= 0.01f)
            continue;
        std::string text = node->drawable.text;
        // Line breaks become spaces, which keeps each text on a single log line.
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        Log::Write("Drawn text: " + text);
        ++count;
    }
    // And where each control that takes touches stands, so that a test can press it by name.
    std::vector<const Node*> targets;
    // The lambda takes itself as a parameter in order to recurse. An inactive node ends the walk
    // for its whole subtree, so an enabled collider below it is not listed.
    const auto collect = [&targets](const Node& node, const auto& self) -> void {
        if (!node.ActiveSelf())
            return;
        if (node.collider && node.collider->enabled)
            targets.push_back(&node);
        for (const auto& child : node.Children())
            self(*child, self);
    };
    collect(engine_.scenes().PersistentRoot(), collect);
    collect(engine_.scenes().SceneRoot(), collect);
    // A stable sort leaves targets of equal sortingOrder in tree order, the persistent root's
    // first.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Node* a, const Node* b) { return a->sortingOrder < b->sortingOrder; });
    for (const Node* node : targets) {
        const Vec3 at = node->WorldPosition();
        Log::Write("Touch target: " + node->Name() + " " + std::to_string(static_cast<int>(at.x)) + " " +
                   std::to_string(static_cast<int>(at.y)));
    }
    Log::Write("Drawn texts: " + std::to_string(count));
}

void SdlWindow::RenderFrame() {
    const double start = Seconds();
    const bool screenshotDue = !options_.screenshotPath.empty() && !screenshotTaken_ &&
                               Seconds() - runStart_ >= options_.screenshotAfter;
    // A screenshot reads the back buffer, which holds a picture only when drawn.
    const bool drawn =
        renderer_->Draw(engine_, fit_.viewLeft, fit_.viewWidth, redraw_ || screenshotDue || screenshotRequested_);
    redraw_ = false;
    // The look at a frame that is not drawn counts with the update.
    drawSeconds_ = drawn ? Seconds() - start : 0;
    presentSeconds_ = 0;
    if (!drawn)
        return;
    if (screenshotDue) {
        screenshotTaken_ = true;
        screenshotResult_ = renderer_->SaveScreenshot(options_.screenshotPath);
    }
    if (screenshotRequested_) {
        screenshotRequested_ = false;
        const std::string path = "tessmoor-" + std::to_string(++screenshotCount_) + ".png";
        const Result<void> saved = renderer_->SaveScreenshot(path);
        if (saved) {
            Log::Write("Screenshot saved: " + path);
            LogDrawnTexts();
        } else
            Log::Error(saved.error());
    }
    const double presentStart = Seconds();
    renderer_->Present();
    presentSeconds_ = Seconds() - presentStart;
    ++times_.drawn;
    times_.changed += renderer_->LastFrame().changedPixels;
}

void SdlWindow::CountFrame(double frameSeconds) {
    times_.frames++;
    times_.draw += drawSeconds_;
    times_.present += presentSeconds_;
    times_.update += frameSeconds - drawSeconds_ - presentSeconds_;
    drawSeconds_ = presentSeconds_ = 0;
    const double now = Seconds();
    if (times_.since == 0)
        times_.since = now;
    if (now - times_.since < 2)
        return;
    const auto ms = [](double seconds, int count) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", count > 0 ? seconds * 1000 / count : 0.0);
        return std::string(text);
    };
    const SdlRenderer::FrameStats last = renderer_->LastFrame();
    const auto share = [this](double pixels) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f",
                      pixels / std::max(1.0, static_cast<double>(pixelSize_.width) * pixelSize_.height));
        return std::string(text);
    };
    const std::string screens = share(last.pixels);
    Log::Write("Frame stats: " + std::to_string(times_.frames) + " frames, " + std::to_string(times_.drawn) +
               " drawn; per frame update " + ms(times_.update, times_.frames) + " ms; per frame drawn draw " +
               ms(times_.draw, times_.drawn) + " ms, present " + ms(times_.present, times_.drawn) +
               " ms; last drawn: " + std::to_string(last.quads) + " quads, " + std::to_string(last.drawCalls) +
               " draw calls, " + std::to_string(last.textureSwitches) + " texture switches, " + screens +
               " screens of pixels, " + std::to_string(last.nodesFromBase) + " of " +
               std::to_string(last.nodes) + " nodes from the base; a frame drawn changed " +
               share(times_.changed / std::max(1, times_.drawn)) + " screens on average");
    times_ = {};
    times_.since = now;
}

void SdlWindow::HandleEvent(const SDL_Event& event) {
    if (!HandleOwnEvent(event))
        input_->Handle(event);
}

Result<void> SdlWindow::Run() {
    runStart_ = Seconds();
    // Frames in a row that found nothing but slow motion, and whether an event woke the
    // wait before this frame.
    int calmFrames = 0;
    bool woken = false;
    while (!quit_ && !screenshotTaken_) {
        const double frameStart = Seconds();
        SDL_Event event;
        bool events = woken;
        while (SDL_PollEvent(&event)) {
            HandleEvent(event);
            events = true;
        }
        woken = false;
        if (quit_)
            break;
        input_->FeedFrame();
        FitCameraToWindow();
        engine_.RunFrame();
        if (Application::QuitRequested())
            break;
        if (options_.frameStats)
            CountFrame(Seconds() - frameStart);

        // A screen on which nothing moves faster than a pixel or two in a frame looks the
        // same at kCalmFrameRate: after a few such frames the loop waits longer between
        // frames, and any event (a touch, a key, the window's own) ends the wait at once and
        // brings the full rate back.
        calmFrames = !events && renderer_->LastFrameCalm() ? calmFrames + 1 : 0;
        const bool calm = calmFrames >= kCalmFramesBeforeSlowing;
        int fps = engine_.TargetFrameRate();
        if (calm)
            fps = fps > 0 ? std::min(fps, kCalmFrameRate) : kCalmFrameRate;
        if (fps > 0) {
            const double left = 1.0 / fps - (Seconds() - frameStart);
            if (left > 0.001) {
                if (!calm) {
                    SDL_Delay(static_cast<Uint32>(left * 1000));
                } else if (SDL_WaitEventTimeout(&event, static_cast<int>(left * 1000)) == 1) {
                    HandleEvent(event);
                    woken = true;
                    calmFrames = 0;
                }
            }
        }
        // At the calm rate the drift is drawn in whole pixels; a wakened loop draws as usual.
        renderer_->SetCalmDrawing(calm && !woken);
    }
    return screenshotResult_;
}

} // namespace tessmoor
