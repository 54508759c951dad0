// The game in a desktop window:
//   tessmoor [--server URL] [--data-dir DIR] [--log] [--size WxH] [--language English|German]
//            [--screenshot FILE --after SECONDS] [--frame-stats]
// --frame-stats turns the log on and writes the frames' times to it every two seconds.
// The window opens on the splash, then the main menu; Escape on the main menu ends it.
// Assets come from the build's asset folder unless TESSMOOR_ASSETS names another; the
// font is DejaVu Sans from Debian's fonts-dejavu-core unless TESSMOOR_FONT names another.
// TESSMOOR_CHAT_URL, when set, is the players' chat invitation the cross promotion links to.
#include "app/TouchReplay.h"
#include "app/WindowTestScene.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlWindow.h"
#include "shell/CrossPromoUIController.h"
#include "shell/FullScreenSetting.h"
#include "shell/Scenes.h"
#include "shell/StartUp.h"
#include "shell/StartupFailureNotice.h"
#include "weekly/InternetUtility.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace tessmoor {
namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct CommandLine {
    std::string dataDir;
    // The web service's base address; the local service on loopback unless given.
    std::string server;
    bool log = false;
    bool frameStats = false;
    WindowSize size;
    std::string screenshot;
    std::optional<double> after;
    std::string language;
    // Not shown in the usage: the window tests' own scene, and a scripted finger on it.
    bool testScene = false;
    bool testTouches = false;
    // Not shown either: engine time runs this many times faster than the clock (tests).
    double testSpeed = 1;
};

void PrintUsage() {
    std::fprintf(stderr, "usage: tessmoor [--server URL] [--data-dir DIR] [--log] [--size WxH] [--language English|German] "
                         "[--screenshot FILE --after SECONDS] [--frame-stats]\n");
}

std::optional<WindowSize> ParseSize(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    WindowSize size;
    const auto w = std::from_chars(text.data(), text.data() + x, size.width);
    const auto h = std::from_chars(text.data() + x + 1, text.data() + text.size(), size.height);
    if (w.ec != std::errc{} || w.ptr != text.data() + x || h.ec != std::errc{} ||
        h.ptr != text.data() + text.size() || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    return size;
}

std::optional<double> ParseSeconds(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds >= 0))
        return std::nullopt;
    return seconds;
}

// The parsed command line, or a message saying what is wrong with it.
Result<CommandLine> Parse(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--log") {
            line.log = true;
        } else if (arg == "--frame-stats") {
            line.frameStats = true;
            line.log = true;
        } else if (arg == "--test-scene") {
            line.testScene = true;
        } else if (arg == "--test-touches") {
            line.testTouches = true;
        } else if (arg == "--server") {
            const char* v = value();
            const std::string_view url = v ? v : "";
            if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
                return Error{"--server needs an http:// or https:// address"};
            line.server = url;
        } else if (arg == "--test-speed") {
            const char* v = value();
            const auto speed = v ? ParseSeconds(v) : std::nullopt;
            if (!speed || *speed < 1 || *speed > 4)
                return Error{"--test-speed needs a number from 1 to 4"};
            line.testSpeed = *speed;
        } else if (arg == "--data-dir" || arg == "--screenshot" || arg == "--after" || arg == "--size" ||
                   arg == "--language") {
            const char* v = value();
            if (!v)
                return Error{std::string(arg) + " needs a value"};
            if (arg == "--data-dir") {
                line.dataDir = v;
            } else if (arg == "--language") {
                line.language = v;
                if (line.language != "English" && line.language != "German")
                    return Error{std::string("--language needs English or German, not '") + v + "'"};
            } else if (arg == "--screenshot") {
                line.screenshot = v;
            } else if (arg == "--after") {
                line.after = ParseSeconds(v);
                if (!line.after)
                    return Error{std::string("--after needs a number of seconds, not '") + v + "'"};
            } else {
                const auto size = ParseSize(v);
                if (!size)
                    return Error{std::string("--size needs WIDTHxHEIGHT, not '") + v + "'"};
                line.size = *size;
            }
        } else {
            return Error{"unknown option '" + std::string(arg) + "'"};
        }
    }
    if (line.after && line.screenshot.empty())
        return Error{"--after goes with --screenshot"};
    if (line.testTouches && !line.testScene)
        return Error{"--test-touches goes with --test-scene"};
    return line;
}

// Writes "First frame of the game scene" to the log in the frame after the game scene's
// first frame was drawn: the start-up benchmark (bench/startup.py) times the process up to
// that line.
class FirstGameFrameNotice : public Component {
public:
    void Update(float) override {
        if (framesInGame_ < 0 || Engine::Get().scenes().ActiveSceneName() != kGameScene)
            return;
        if (++framesInGame_ == 2) {
            framesInGame_ = -1;
            Log::Write("First frame of the game scene");
        }
    }

private:
    int framesInGame_ = 0;
};

std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

int Run(const CommandLine& line) {
    Log::SetEnabled(line.log);
    Log::SetEcho(line.log);
    if (const Result<void> opened = UsePreferenceFolder(line.dataDir); !opened) {
        std::fprintf(stderr, "tessmoor: %s\n", opened.error().c_str());
        return 1;
    }

    if (!line.server.empty())
        InternetUtility::SetBaseAddress(line.server);
    NextGameSettings next;
    next.useWebService = true;
    next.openMainMenu = true;
    next.languageOverride = line.language;
    next.systemLocale = startup::SystemLocale();
    SetNextGame(next);

    Engine engine(ClockMode::Real);
    engine.SetTimeScale(static_cast<float>(line.testSpeed));
    Assets::SetRootFromEnvironment(TESSMOOR_ASSET_DIR);
    if (Result<bool> texts = Localization::Load(); !texts) {
        std::fprintf(stderr, "tessmoor: %s\n", texts.error().c_str());
        return 1;
    }
    RegisterGameScenes(engine.scenes());
    RegisterWindowTestScene(engine.scenes());

    WindowOptions options;
    options.size = line.size;
    options.fontPath = EnvOr("TESSMOOR_FONT", kDefaultFont);
    options.screenshotPath = line.screenshot;
    options.screenshotAfter = line.after.value_or(0);
    options.frameStats = line.frameStats;
    auto window = SdlWindow::Open(engine, options);
    if (!window) {
        std::fprintf(stderr, "tessmoor: %s\n", window.error().c_str());
        return 1;
    }
    // Sound for as long as the window is open; without a device the game runs silently.
    const SdlAudioSession audio;
    // The stored full-screen choice, and every later change of it (settings, F11), kept.
    FullScreenSetting::Start();
    CrossPromoUIController::SetChatInviteAddress(EnvOr("TESSMOOR_CHAT_URL", ""));
    engine.scenes().LoadSceneNow(line.testScene ? std::string(kWindowTestScene) : std::string(kSplashScene));
    if (line.testTouches)
        engine.scenes().SceneRoot().AddComponent<TouchReplay>();
    engine.scenes().PersistentRoot().CreateChild("FirstGameFrame").AddComponent<FirstGameFrameNotice>();
    engine.scenes().PersistentRoot().CreateChild("StartupFailureNotice").AddComponent<StartupFailureNotice>().show =
        ShowErrorMessageBox;
    const Result<void> ran = window.value()->Run();
    if (!ran) {
        std::fprintf(stderr, "tessmoor: %s\n", ran.error().c_str());
        return 1;
    }
    // A start that failed was told in a message box; the exit status says so too.
    return StartupError() ? 1 : 0;
}

} // namespace
} // namespace tessmoor

int main(int argc, char** argv) {
    const auto line = tessmoor::Parse(argc, argv);
    if (!line) {
        std::fprintf(stderr, "tessmoor: %s\n", line.error().c_str());
        tessmoor::PrintUsage();
        return 2;
    }
    return tessmoor::Run(line.value());
}
