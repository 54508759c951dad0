#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>
#include <cstdio>

namespace tessmoor {

void ShowErrorMessageBox(const std::string& title, const std::string& message) {
    // Without a desktop to show it on, the message still reaches whoever started the game.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) != 0)
        std::fprintf(stderr, "tessmoor: %s\n", message.c_str());
}

} // namespace tessmoor
