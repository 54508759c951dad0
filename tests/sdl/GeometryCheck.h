#pragma once
// The one measure every screen's geometry test uses: world boxes of what a node tree draws,
// the letters a text takes by the window's own text renderer, how many real pixels high a
// text is drawn in a window of a given size, and a fixture that puts that renderer's
// measure in place offscreen, with no display.
#include "platform/Assets.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/TextMarkup.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/SdlRenderer.h"
#include "sim/SimGame.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tessmoor::geometry {

inline constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr float kMinTextPixels = 12;
// World units of slack for edges that meet exactly.
inline constexpr float kSlack = 1;

struct Box {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    bool Empty() const { return left > right; }
    void Add(Vec2 p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    void Include(const Box& o) {
        if (!o.Empty()) {
            Add(Vec2{o.left, o.bottom});
            Add(Vec2{o.right, o.top});
        }
    }
    bool Overlaps(const Box& o) const {
        return left < o.right - kSlack && o.left < right - kSlack && bottom < o.top - kSlack &&
               o.bottom < top - kSlack;
    }
    bool Inside(const Box& o) const {
        return left >= o.left - kSlack && right <= o.right + kSlack && bottom >= o.bottom - kSlack &&
               top <= o.top + kSlack;
    }
    std::string Text() const {
        std::ostringstream s;
        s << "[" << left << ".." << right << "] x [" << bottom << ".." << top << "]";
        return s.str();
    }
};

// The world box of a local rectangle of the node.
inline Box WorldBox(const Node& node, Vec2 centre, Vec2 size) {
    Box box;
    const Affine2 m = node.WorldMatrix();
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f})
            box.Add(m.Apply({centre.x + sx * size.x, centre.y + sy * size.y}));
    return box;
}

// Whether the node itself puts something on the screen.
inline bool Shows(const Node& node) {
    return node.ActiveInHierarchy() && node.WorldColor().a > 0.01f &&
           (node.drawable.kind == DrawKind::Sprite ||
            (node.drawable.kind == DrawKind::Text && !node.drawable.text.empty()));
}

// Every node of the tree that shows, parents before their children.
inline void Collect(const Node& node, std::vector<const Node*>& out) {
    if (!node.ActiveInHierarchy())
        return;
    if (Shows(node))
        out.push_back(&node);
    for (const auto& child : node.Children())
        Collect(*child, out);
}

// The world box of everything the tree shows.
inline Box Drawn(const Node& node) {
    std::vector<const Node*> parts;
    Collect(node, parts);
    Box box;
    for (const Node* part : parts)
        box.Include(WorldBox(*part, {}, part->drawable.size));
    return box;
}

inline std::string PathOf(const Node& node) {
    std::string path = node.Name();
    for (const Node* p = node.Parent(); p && p->Parent(); p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}

inline float VerticalScale(const Node& node) {
    const Affine2 m = node.WorldMatrix();
    return std::sqrt(m.b * m.b + m.d * m.d);
}

// The world box the text's letters take at that font size, by its alignment in its own box.
inline Box LettersBox(const Node& text, float fontSize) {
    const Drawable& d = text.drawable;
    const Vec2 needed = TextMeasure::PreferredSize(d.text, fontSize, d.wrap ? d.size.x : 0);
    float x = 0;
    if (d.align == TextAlign::Left)
        x = -d.size.x / 2 + needed.x / 2;
    else if (d.align == TextAlign::Right)
        x = d.size.x / 2 - needed.x / 2;
    return WorldBox(text, {x, 0}, needed);
}

// The same at the text's own font size.
inline Box LettersBox(const Node& text) { return LettersBox(text, text.drawable.fontSize); }

// The font size a text is drawn at: one fitted to its box is drawn smaller, in steps of 8 %,
// until its lines fit.
inline float DrawnFontSize(const Drawable& d) {
    float size = d.fontSize;
    for (int step = 0; d.shrinkToFit && step < 12; ++step) {
        const Vec2 needed = TextMeasure::PreferredSize(d.text, size, d.wrap ? d.size.x : 0);
        if (needed.y <= d.size.y + kSlack && (!d.wrap || needed.x <= d.size.x + kSlack))
            break;
        size *= 0.92f;
    }
    return size;
}

// The frame a text must stay inside: the sprite it stands on, or for a card's ability text
// the card's face.
inline const Node* FrameOf(const Node& text) {
    if (text.Name() == "AbilityText" && text.Parent())
        return text.Parent()->FindChild("Background");
    const Node* parent = text.Parent();
    return parent && parent->drawable.kind == DrawKind::Sprite ? parent : nullptr;
}

// The world rectangle a window of that size shows: at least the canvas, across the whole
// window up to the view's widest.
inline Box ShownBy(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float shownHeight = FitCanvas(w, h).orthographicHeight;
    const float shownWidth = std::min(shownHeight * w / h, kMaxViewWidth);
    Box visible;
    visible.Add({-shownWidth / 2, -shownHeight / 2});
    visible.Add({shownWidth / 2, shownHeight / 2});
    return visible;
}

// Real pixels per world unit in a window of that size.
inline float PixelsPerUnit(int width, int height) {
    return static_cast<float>(height) / FitCanvas(static_cast<float>(width), static_cast<float>(height)).orthographicHeight;
}

struct MenuText {
    const Node* node = nullptr;
    std::string path, text;
    // Where its letters are drawn, at the size they are drawn at.
    Box letters;
    // How many real pixels high it is drawn.
    float pixels = 0;
};

// The drawn texts of the tree, measured for a window of that size.
inline std::vector<MenuText> MenuTexts(const Node& root, int width, int height) {
    const float pixelsPerUnit = PixelsPerUnit(width, height);
    std::vector<const Node*> parts;
    Collect(root, parts);
    std::vector<MenuText> texts;
    for (const Node* part : parts)
        if (part->drawable.kind == DrawKind::Text) {
            const float size = DrawnFontSize(part->drawable);
            texts.push_back({part, PathOf(*part), part->drawable.text, LettersBox(*part, size),
                             size * VerticalScale(*part) * pixelsPerUnit});
        }
    return texts;
}

// The window turned to that size as the window backend turns it, and the layouts given a
// moment to follow.
inline void Resize(Engine& engine, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Device::SetScreen({width, height, 96});
    engine.camera().SetScreenSize(w, h);
    engine.camera().SetOrthographicHeight(FitCanvas(w, h).orthographicHeight);
    engine.RunFor(0.2);
}

// A headless game's options for a window of that size and language, with the game's texts
// loaded as the window has them; the stored preferences start empty.
inline sim::Options WindowOptions(const char* command, int width, int height, const char* language,
                                  float dpi = 96) {
    Preferences::Use(nullptr);
    sim::Options options;
    options.command = command;
    options.screenWidth = width;
    options.screenHeight = height;
    options.screenDpi = dpi;
    options.language = language;
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    EXPECT_TRUE(Localization::Load().ok());
    return options;
}

// A test whose texts are measured by the window's own text renderer, offscreen. `Base` is
// ::testing::Test or a ::testing::TestWithParam<>.
template <class Base>
class OffscreenTextTest : public Base {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(target_, nullptr);
        // The renderer puts its text measure in place for as long as it lives.
        auto renderer = SdlRenderer::CreateOffscreen(target_, kFont);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        renderer_ = std::move(renderer).value();
    }
    void TearDown() override {
        Localization::SetCurrentLanguage("English");
        renderer_.reset();
        SDL_FreeSurface(target_);
        TTF_Quit();
    }

    SDL_Surface* target_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

} // namespace tessmoor::geometry
