#pragma once
// The desktop window's full-screen choice, kept under "fullScreen" in the preference store.
// Start puts the window into the stored mode and keeps every later change in the store,
// whether it came from the settings menu or from F11. Where nothing can switch (headless),
// nothing happens and the stored choice stays as it was.
namespace tessmoor {

class FullScreenSetting {
public:
    static void Start();
    static bool Stored();
    // The settings menu's toggle: switches and stores; false when the window cannot switch.
    static bool Toggle();
};

} // namespace tessmoor
