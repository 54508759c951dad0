/*
 * Checks the recorded start-up failure on each update and, once there is one, logs it, shows it if
 * a callback is set, and quits.
 */
#include "shell/StartupFailureNotice.h"

#include "platform/Application.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "shell/Scenes.h"

namespace tessmoor {

std::string StartupFailureNotice::MessageFor(const std::string& reason) {
    return Localization::Get("error.startup") + "\n\n" + reason;
}

void StartupFailureNotice::Update(float) {
    const std::optional<std::string>& failure = StartupError();
    if (told_ || !failure)
        return;
    // Set before show, which returns only after the message is read, so a further Update returns
    // above without a second box.
    told_ = true;
    Log::Error("The app cannot start: " + *failure);
    if (show)
        show("Tessmoor", MessageFor(*failure));
    Application::Quit();
}

} // namespace tessmoor
