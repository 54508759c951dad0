#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>
#include <cstdio>

namespace tessmoor {

namespace {

// SDL's own box on X11 draws each line as it stands, however wide: long lines are broken at
// spaces here.
std::string Wrapped(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t lineLength = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        if (end < text.size() && text[end] == '\n') {
            out += '\n';
            lineLength = 0;
        }
        start = end + 1;
    }
    return out;
}

} // namespace

void ShowErrorMessageBox(const std::string& title, const std::string& message) {
    const std::string text = Wrapped(message, 72);
    const SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                      0, "OK"};
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR, nullptr, title.c_str(), text.c_str(), 1, &ok, nullptr};
    int pressed = 0;
    // Without a desktop to show it on, the message still reaches whoever started the game.
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        std::fprintf(stderr, "tessmoor: %s\n", message.c_str());
}

} // namespace tessmoor
