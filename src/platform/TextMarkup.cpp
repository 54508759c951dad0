#include "platform/TextMarkup.h"

#include <algorithm>
#include <charconv>

namespace tessmoor {
namespace {

// Not owned: whoever installs a measure keeps it alive until another one, or null, takes its
// place. Null selects the estimate.
TextMeasure* installed = nullptr;

// Succeeds only when the whole text is one number that fits an int: "12x", " 12" and an empty text
// all fail.
bool ParseInt(std::string_view text, int& out) {
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc{} && r.ptr == text.data() + text.size();
}

// The value of `key=` inside a tag body, without quotes; empty when absent.
std::string_view Attribute(std::string_view body, std::string_view key) {
    std::size_t at = 0;
    while ((at = body.find(key, at)) != std::string_view::npos) {
        // The key must stand at the start or after a space or "<", so the tail of a longer name
        // does not match.
        const bool starts = at == 0 || body[at - 1] == ' ' || body[at - 1] == '<';
        const std::size_t eq = at + key.size();
        if (starts && eq < body.size() && body[eq] == '=') {
            std::size_t begin = eq + 1, end;
            if (begin < body.size() && body[begin] == '"') {
                ++begin;
                end = body.find('"', begin);
            } else {
                end = body.find(' ', begin);
            }
            // The last attribute, or a quote that is never closed, runs to the end of the body.
            if (end == std::string_view::npos)
                end = body.size();
            return body.substr(begin, end - begin);
        }
        at = eq;
    }
    return {};
}

// One run as the reader finds it, its texts still inside the markup.
struct RunView {
    TextRun::Kind kind = TextRun::Kind::Text;
    std::string_view text;
    float scale = 1;
    std::string_view sheet;
    int index = 0;
    bool tint = false;
};

// Reads one tag body (between the brackets) into the sprite or the size; false when it is none
// of ours.
bool ReadTag(std::string_view body, float& scale, RunView& sprite, bool& isSprite) {
    isSprite = false;
    if (body == "/size") {
        scale = 1;
        return true;
    }
    if (body.starts_with("size=") && body.ends_with("%")) {
        int percent = 0;
        if (!ParseInt(body.substr(5, body.size() - 6), percent) || percent <= 0 || percent > 1000)
            return false;
        scale = static_cast<float>(percent) / 100.0f;
        return true;
    }
    if (body.starts_with("sprite=")) {
        const std::string_view sheet = Attribute(body, "sprite");
        int index = 0, tint = 0;
        const std::string_view indexText = Attribute(body, "index");
        const std::string_view tintText = Attribute(body, "tint");
        if (sheet.empty() || !ParseInt(indexText, index) || index < 0)
            return false;
        if (!tintText.empty() && !ParseInt(tintText, tint))
            return false;
        sprite.kind = TextRun::Kind::Sprite;
        sprite.sheet = sheet;
        sprite.index = index;
        sprite.tint = tint != 0;
        isSprite = true;
        return true;
    }
    return false;
}

// Calls `visit(run)` for each run of `text` in order. A text run's characters lie side by side
// in `text`: a run ends only at a line break or at a tag that is read, both left out of it.
template <class Visit> void ForEachRun(std::string_view text, Visit&& visit) {
    float scale = 1;
    std::size_t begin = 0; // where the pending text run starts
    auto flush = [&](std::size_t end) {
        if (end > begin) {
            RunView run;
            run.text = text.substr(begin, end - begin);
            run.scale = scale;
            visit(run);
        }
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            flush(i);
            RunView lineBreak;
            lineBreak.kind = TextRun::Kind::LineBreak;
            visit(lineBreak);
            begin = ++i;
            continue;
        }
        if (c == '<') {
            const std::size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                float newScale = scale;
                RunView sprite;
                bool isSprite = false;
                if (ReadTag(text.substr(i + 1, close - i - 1), newScale, sprite, isSprite)) {
                    flush(i);
                    if (isSprite) {
                        sprite.scale = scale;
                        visit(sprite);
                    }
                    scale = newScale;
                    begin = i = close + 1;
                    continue;
                }
            }
        }
        ++i;
    }
    flush(text.size());
}

} // namespace

std::vector<TextRun> ParseTextMarkup(std::string_view text) {
    std::vector<TextRun> runs;
    ForEachRun(text, [&runs](const RunView& view) {
        TextRun& run = runs.emplace_back();
        run.kind = view.kind;
        run.text = std::string(view.text);
        run.scale = view.scale;
        run.sheet = std::string(view.sheet);
        run.index = view.index;
        run.tint = view.tint;
    });
    return runs;
}

std::string PlainText(std::string_view text) {
    std::string out;
    ForEachRun(text, [&out](const RunView& run) {
        if (run.kind == TextRun::Kind::Text)
            out += run.text;
        else if (run.kind == TextRun::Kind::LineBreak)
            out += '\n';
    });
    return out;
}

void TextMeasure::Install(TextMeasure* measure) {
    installed = measure;
}

Vec2 TextMeasure::PreferredSize(std::string_view text, float fontSize, float wrapWidth) {
    if (installed)
        return installed->Measure(text, fontSize, wrapWidth);
    // Without a renderer: an average glyph is a little over half as wide as the font size.
    float widest = 0, width = 0, lines = 1;
    const float advance = 0.55f * fontSize;
    ForEachRun(text, [&](const RunView& run) {
        if (run.kind == TextRun::Kind::LineBreak) {
            widest = std::max(widest, width);
            width = 0;
            ++lines;
            return;
        }
        // Words break onto a new line as a whole; spaces at a break vanish.
        auto place = [&](float add, bool space) {
            if (wrapWidth > 0 && width + add > wrapWidth && width > 0) {
                if (space)
                    return;
                widest = std::max(widest, width);
                width = 0;
                ++lines;
            }
            width += add;
        };
        if (run.kind == TextRun::Kind::Sprite) {
            place(fontSize * run.scale, false);
            return;
        }
        ForEachWord(run.text, [&](std::string_view word, bool space) {
            place(advance * run.scale * static_cast<float>(word.size()), space);
        });
    });
    widest = std::max(widest, width);
    return {wrapWidth > 0 ? std::min(widest, wrapWidth) : widest, lines * 1.17f * fontSize};
}

} // namespace tessmoor
