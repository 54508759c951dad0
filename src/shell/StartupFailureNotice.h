#pragma once
// Tells the player why the app cannot start, then ends it. A broken or missing data file
// stops the start-up in the splash, where no panel of the game can be built (the menus are
// never loaded) and the log is off for players: without this the window would show the
// splash for ever. The window app shows the message in a box of the desktop's own.
#include "platform/Component.h"

#include <functional>
#include <string>

namespace tessmoor {

class StartupFailureNotice : public Component {
public:
    // Shows a title and a message and returns once the player has read them.
    using Show = std::function<void(const std::string& title, const std::string& message)>;
    Show show;

    void Update(float deltaTime) override;

    // What the player reads: the localised sentence, then the reason as the start-up gave it.
    static std::string MessageFor(const std::string& reason);

private:
    bool told_ = false;
};

} // namespace tessmoor
