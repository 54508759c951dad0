#pragma once
// Text entry from the platform, for any field that takes typed text (a user name, later the
// sign-in fields): the text the keyboard or an input method makes, in any script, text pasted
// from the clipboard, and the editing keys. The game reads what arrived during a frame; a
// backend (the SDL window) or a test feeds it.
//
// A field asks for text with Begin and gives it back with End, so the platform shows its
// on-screen keyboard or input method only while someone listens; edits fed while nobody has
// begun are dropped. Text is UTF-8 throughout.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

struct TextEdit {
    enum class Kind {
        Insert,    // `text` typed, composed or pasted at the caret
        Backspace, // the character before the caret
        Submit,    // Return: the field's owner confirms
    };
    Kind kind = Kind::Insert;
    std::string text;
};

class TextInput {
public:
    // The app's text input.
    static TextInput& Get();

    // A field starts or stops listening; the backend hears of it through `onListeningChanged`.
    void Begin();
    void End();
    bool Listening() const { return listening_; }

    // Feeding, by a backend or a test: applies from the next frame on.
    void FeedText(std::string_view utf8);
    void FeedBackspace();
    void FeedSubmit();

    // The edits of the frame that runs; called by the engine at the start of a frame.
    void BeginFrame();
    const std::vector<TextEdit>& Edits() const { return edits_; }

    // The backend's hook: true when a field starts listening, false when none does any more.
    std::function<void(bool listening)> onListeningChanged;

private:
    bool listening_ = false;
    std::vector<TextEdit> pending_;
    std::vector<TextEdit> edits_;
};

// UTF-8 text helpers for fields: the number of code points, the text cut after `count` code
// points, the text without its last code point, and the text with invalid bytes dropped.
std::size_t CodePointCount(std::string_view utf8);
std::string FirstCodePoints(std::string_view utf8, std::size_t count);
std::string WithoutLastCodePoint(std::string_view utf8);
std::string ValidUtf8(std::string_view bytes);

} // namespace tessmoor
