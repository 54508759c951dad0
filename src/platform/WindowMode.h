#pragma once
// Full screen or a window, where the program runs in a desktop window. The window backend
// installs itself as the switch and reports every change, whoever made it (the settings
// menu, F11); the game listens to keep the choice in the preference store. Headless there
// is no switch and the program is never full screen.
#include <functional>

namespace tessmoor {

class WindowMode {
public:
    struct Switch {
        // Makes the window full screen or not; false when the system refused.
        std::function<bool(bool fullScreen)> set;
        std::function<bool()> isFullScreen;
    };

    static bool CanSwitch();
    static bool IsFullScreen();
    // Asks for full screen or a window; false without a switch or when it failed.
    static bool SetFullScreen(bool fullScreen);

    // The backend's switch; an empty one removes it.
    static void Install(Switch windowSwitch);
    // Called by the backend after the mode changed.
    static void ReportChange(bool fullScreen);
    // The game's listener of changes; one at a time.
    static void SetListener(std::function<void(bool fullScreen)> listener);
};

} // namespace tessmoor
