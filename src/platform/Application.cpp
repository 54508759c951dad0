/*
 * Keeps one process-wide quit flag that stays set until reset; repeated requests are logged only
 * once.
 */
#include "platform/Application.h"

#include "platform/Log.h"

namespace tessmoor {
namespace {
bool quitRequested = false;
}

void Application::Quit() {
    if (!quitRequested)
        Log::Write("Quit");
    quitRequested = true;
}

bool Application::QuitRequested() {
    return quitRequested;
}

void Application::Reset() {
    quitRequested = false;
}

} // namespace tessmoor
