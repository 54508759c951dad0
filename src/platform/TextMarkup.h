#pragma once
// The inline markup of the game's texts, read into runs the text renderer lays out:
//   <size=75%> ... <size=100%>            the following text at that share of the font size
//   </size>                               back to the full size
//   <sprite="kingdomIcons" index=N tint=1> one icon of a sprite sheet, as tall as the text,
//                                         tinted with the text's colour when tint=1
// A line break starts a new line. Anything else between angle brackets is shown as it
// stands, so a stray "<" never swallows text.
#include "platform/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

struct TextRun {
    enum class Kind { Text, Sprite, LineBreak };
    Kind kind = Kind::Text;
    std::string text;  // Text: the characters, without line breaks
    float scale = 1;   // Text and Sprite: share of the font size
    std::string sheet; // Sprite
    int index = 0;     // Sprite
    bool tint = false; // Sprite
};

std::vector<TextRun> ParseTextMarkup(std::string_view text);

// Calls `piece(text, isSpace)` for each word and each stretch of spaces of `text`, in order:
// the units lines break between.
template <class Piece> void ForEachWord(std::string_view text, Piece&& piece) {
    std::size_t i = 0;
    while (i < text.size()) {
        const bool space = text[i] == ' ';
        std::size_t j = i;
        while (j < text.size() && (text[j] == ' ') == space)
            ++j;
        piece(text.substr(i, j - i), space);
        i = j;
    }
}

// The text without its markup, as a reader sees it (icons as nothing).
std::string PlainText(std::string_view text);

// The size a text takes when drawn. The window's text renderer installs the real
// measure; without one, an estimate from the characters' count stands in.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // In units of the font size's unit; `wrapWidth` 0 keeps the text's own lines.
    virtual Vec2 Measure(std::string_view text, float fontSize, float wrapWidth) = 0;

    static void Install(TextMeasure* measure);
    static Vec2 PreferredSize(std::string_view text, float fontSize, float wrapWidth = 0);
};

} // namespace tessmoor
