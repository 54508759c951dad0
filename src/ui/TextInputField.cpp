/*
 * Builds a one-line text field and turns the platform's text edits into its string and its
 * picture. A press on the root calls Focus, which begins the platform's text input; while focused,
 * Update hands each edit to Apply, and Show then writes the text, caret or placeholder into the
 * child node. The focused_ flag pairs each Begin with one End, so Focus and Blur may be called
 * repeatedly.
 */
#include "ui/TextInputField.h"

#include "platform/Node.h"
#include "platform/TextInput.h"
#include "ui/Button.h"

namespace tessmoor {

namespace {
constexpr Color kTextColor{1, 1, 1, 1};
constexpr Color kPlaceholderColor{1, 1, 1, 0.45f};
constexpr float kBlinkSeconds = 0.5f;
} // namespace

TextInputField& TextInputField::Build(Node& parent, Vec2 size, int layer) {
    Node& root = parent.CreateChild("TextInput");
    root.drawable.kind = DrawKind::Sprite;
    root.drawable.sprite = "panelLight";
    root.drawable.size = size;
    root.sortingOrder = layer;
    root.collider = Collider2D{};
    root.collider->size = size;
    TextInputField& field = root.AddComponent<TextInputField>();
    Node& text = root.CreateChild("Text");
    text.drawable.kind = DrawKind::Text;
    text.drawable.size = {size.x - 40, size.y - 20};
    text.drawable.fontSize = size.y * 0.5f;
    text.drawable.align = TextAlign::Left;
    text.drawable.shrinkToFit = true;
    text.sortingOrder = layer + 1;
    field.textNode = &text;
    Button& press = root.AddComponent<Button>();
    press.pressLook = false;
    press.onClick = [&field] { field.Focus(); };
    field.Show();
    return field;
}

void TextInputField::Focus() {
    if (focused_)
        return;
    focused_ = true;
    blink_ = 0;
    TextInput::Get().Begin();
    Show();
}

void TextInputField::Blur() {
    if (!focused_)
        return;
    focused_ = false;
    TextInput::Get().End();
    Show();
}

// A field destroyed while it has the focus still ends the platform's text input; without the
// focus, Blur does nothing.
void TextInputField::OnDestroy() {
    Blur();
}

void TextInputField::Apply(const TextEdit& edit) {
    switch (edit.kind) {
    case TextEdit::Kind::Insert: {
        std::string joined = text + edit.text;
        // Counts code points, not bytes. With maxLength 5, adding "xyz" to "abcd" leaves "abcdx"
        // and sets the flag; an insert that fits clears it.
        wasCapped = maxLength > 0 && CodePointCount(joined) > maxLength;
        text = wasCapped ? FirstCodePoints(joined, maxLength) : std::move(joined);
        break;
    }
    case TextEdit::Kind::Backspace:
        wasCapped = false;
        text = WithoutLastCodePoint(text);
        break;
    case TextEdit::Kind::Submit:
        if (onSubmit)
            onSubmit();
        // Return leaves the text as it is, so onChanged is skipped.
        return;
    }
    if (onChanged)
        onChanged();
}

void TextInputField::Update(float deltaTime) {
    if (focused_) {
        // A copy: a submit may close the field's panel.
        const std::vector<TextEdit> edits = TextInput::Get().Edits();
        for (const TextEdit& edit : edits)
            Apply(edit);
        blink_ += deltaTime;
        // The caret's cycle lasts one second: shown for the first half, hidden for the second.
        if (blink_ >= 2 * kBlinkSeconds)
            blink_ = 0;
    }
    Show();
}

void TextInputField::Show() {
    if (textNode == nullptr)
        return;
    const bool empty = text.empty();
    std::string typed;
    // One dot for each code point, so a letter of several bytes still shows as a single dot.
    if (masked)
        for (std::size_t i = CodePointCount(text); i > 0; --i)
            typed += "\xE2\x80\xA2"; // •
    else
        typed = text;
    std::string shown;
    // With the focus, an empty field shows the caret alone, never the placeholder.
    if (focused_)
        shown = typed + (blink_ < kBlinkSeconds ? "|" : " ");
    else
        shown = empty ? placeholder : typed;
    textNode->color = !focused_ && empty ? kPlaceholderColor : kTextColor;
    // Show runs on every Update, so the node's text is written only when it differs from what was
    // last put there.
    if (shown != shown_) {
        shown_ = shown;
        textNode->drawable.text = shown;
    }
}

} // namespace tessmoor
