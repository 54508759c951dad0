#pragma once
// A one-line field that takes typed text through the platform's text input: press it to give
// it the focus, type (any script; pasted text too), Backspace removes the last character and
// Return calls `onSubmit`. The text is capped at `maxLength` characters (code points); an
// edit that was cut sets `wasCapped`, so that the owner can say so. While empty and without
// the focus it shows its placeholder.
#include "platform/Component.h"
#include "platform/Math.h"

#include <cstddef>
#include <functional>
#include <string>

namespace tessmoor {

class Node;

class TextInputField : public Component {
public:
    // A field of that size under `parent`, drawn at sorting order `layer` and above.
    static TextInputField& Build(Node& parent, Vec2 size, int layer);

    std::string text;
    std::string placeholder;
    // 0 takes any length.
    std::size_t maxLength = 0;
    // The last edit was cut at maxLength.
    bool wasCapped = false;
    // Shows a dot for each character (a password).
    bool masked = false;
    std::function<void()> onSubmit;
    std::function<void()> onChanged;

    void Focus();
    void Blur();
    bool Focused() const { return focused_; }

    void Update(float deltaTime) override;
    void OnDestroy() override;

    // The node that shows the text.
    Node* textNode = nullptr;

private:
    void Apply(const struct TextEdit& edit);
    void Show();
    bool focused_ = false;
    float blink_ = 0;
    std::string shown_;
};

} // namespace tessmoor
