#pragma once
// The back key (Escape on the desktop), one for the whole app. In the main scene it closes
// the settings, the language menu, the chaos deck menu, the card library, and then the panel
// opened last of the others (the play-mode menu, the saved-game dialog); with none open it
// ends the app. In the game scene it closes the pause menu (the board takes
// input again) or leaves the result screen as its quit button does.
#include "platform/Manager.h"

namespace tessmoor {

class BackButtonController : public SingleInstance<BackButtonController> {
public:
    void Update(float deltaTime) override;
    // What one press does in the active scene.
    static void Press();
};

} // namespace tessmoor
