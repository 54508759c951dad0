/*
 * Keeps one window switch and one change listener for the whole program and passes requests and
 * reports between them.
 */
#include "platform/WindowMode.h"

namespace tessmoor {
namespace {
struct State {
    WindowMode::Switch windowSwitch;
    std::function<void(bool)> listener;
};
// Built on first use, so it is ready even for calls made during static initialisation.
State& Shared() {
    static State state;
    return state;
}
} // namespace

bool WindowMode::CanSwitch() {
    return static_cast<bool>(Shared().windowSwitch.set);
}

bool WindowMode::IsFullScreen() {
    const State& s = Shared();
    return s.windowSwitch.isFullScreen && s.windowSwitch.isFullScreen();
}

bool WindowMode::SetFullScreen(bool fullScreen) {
    State& s = Shared();
    if (!s.windowSwitch.set)
        return false;
    // Already in the wanted mode: this counts as success, but the switch and the listener are not
    // called.
    if (IsFullScreen() == fullScreen)
        return true;
    if (!s.windowSwitch.set(fullScreen))
        return false;
    ReportChange(fullScreen);
    return true;
}

void WindowMode::Install(Switch windowSwitch) {
    Shared().windowSwitch = std::move(windowSwitch);
}

void WindowMode::ReportChange(bool fullScreen) {
    if (auto& listener = Shared().listener)
        listener(fullScreen);
}

void WindowMode::SetListener(std::function<void(bool)> listener) {
    Shared().listener = std::move(listener);
}

} // namespace tessmoor
