/*
 * Passes SDL's keyboard and text events on to the shared TextInput while a field listens, and
 * reports whether each one was used up, so that the caller can offer the rest elsewhere. The hook
 * is a single slot cleared on destruction, so two of these objects must not overlap.
 */
#include "platform/sdl/SdlTextInput.h"

#include "platform/TextInput.h"

namespace tessmoor {

SdlTextInput::SdlTextInput() {
    TextInput& input = TextInput::Get();
    input.onListeningChanged = [](bool listening) {
        if (listening)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    };
    if (input.Listening())
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

SdlTextInput::~SdlTextInput() {
    TextInput::Get().onListeningChanged = nullptr;
}

bool SdlTextInput::Handle(const SDL_Event& event) {
    TextInput& input = TextInput::Get();
    if (!input.Listening())
        return false;
    if (event.type == SDL_TEXTINPUT) {
        input.FeedText(event.text.text);
        return true;
    }
    if (event.type != SDL_KEYDOWN)
        return false;
    const SDL_Keycode key = event.key.keysym.sym;
    const Uint16 mod = event.key.keysym.mod;
    if (key == SDLK_BACKSPACE) {
        input.FeedBackspace();
        return true;
    }
    // Alt with Return is left to other handlers, and a held Return submits once because its
    // repeats are passed over.
    if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT) == 0 && !event.key.repeat) {
        input.FeedSubmit();
        return true;
    }
    const bool paste = (key == SDLK_v && (mod & KMOD_CTRL) != 0) || (key == SDLK_INSERT && (mod & KMOD_SHIFT) != 0);
    if (paste) {
        if (SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            if (text != nullptr) {
                input.FeedText(text);
                SDL_free(text);
            }
        }
        // The shortcut is used up even when the clipboard gave no text.
        return true;
    }
    return false;
}

} // namespace tessmoor
