#pragma once
// The SDL backend of the platform's text input: SDL's text events (typed text, input methods,
// any keyboard layout), Backspace and Return, and Ctrl+V or Shift+Insert for the clipboard's
// text. SDL's text input runs only while a field listens, so an on-screen keyboard or input
// method window shows only then.
#include <SDL.h>

namespace tessmoor {

class SdlTextInput {
public:
    // Installs itself as the backend of TextInput::Get() and stops SDL's text input until a
    // field listens; the destructor takes the hook away again.
    SdlTextInput();
    ~SdlTextInput();
    SdlTextInput(const SdlTextInput&) = delete;
    SdlTextInput& operator=(const SdlTextInput&) = delete;

    // True when the event was text input's own.
    bool Handle(const SDL_Event& event);
};

} // namespace tessmoor
