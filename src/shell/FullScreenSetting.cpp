/*
 * Start and Toggle both register Keep as the window's listener before they change the mode, so
 * writing the store is left to Keep alone.
 */
#include "shell/FullScreenSetting.h"

#include "persist/PreferenceKeys.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/WindowMode.h"

namespace tessmoor {
namespace {
void Keep(bool fullScreen) {
    PreferenceStore& store = Preferences::Get();
    store.SetBool(prefs::fullScreen, fullScreen);
    if (Result<void> saved = store.Save(); !saved)
        Log::Error("cannot save the preferences: " + saved.error());
}
} // namespace

void FullScreenSetting::Start() {
    if (!WindowMode::CanSwitch())
        return;
    WindowMode::SetListener(Keep);
    // Only a stored true needs a switch; false, or nothing stored, leaves the window in the mode
    // it opened in.
    if (Stored())
        WindowMode::SetFullScreen(true);
}

bool FullScreenSetting::Stored() {
    return Preferences::Get().GetBool(prefs::fullScreen, false);
}

bool FullScreenSetting::Toggle() {
    if (!WindowMode::CanSwitch())
        return false;
    WindowMode::SetListener(Keep);
    return WindowMode::SetFullScreen(!WindowMode::IsFullScreen());
}

} // namespace tessmoor
