#pragma once
// Text for the SDL renderer: one TrueType font, texts laid out with their inline markup
// (TextMarkup.h: smaller runs, sprite-sheet icons, line breaks), broken into lines to a
// width when asked, rendered white once per (text, pixel size, alignment, width) and
// kept as textures, tinted when drawn. Tinting at draw time keeps one texture through
// colour and alpha tweens; texts not drawn for a while are dropped, so texts that change
// every frame (a counting score) do not pile up.
#include "platform/Node.h"
#include "platform/Result.h"
#include "platform/TextMarkup.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace tessmoor {

class TexturePages;

class SdlText : public TextMeasure {
public:
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0; // texture pixels
        int height = 0;
        int pixelSize = 0; // the font size it was rendered at, after shrinking to fit
        // Packed into a page (TexturePages.h): the page, and where the text's texel (0, 0)
        // lies in it; -1: a texture of its own.
        int page = -1;
        int originX = 0, originY = 0;
        // The last frame it was asked for or kept.
        mutable std::uint64_t lastUsed = 0;
    };

    // Opens the font file; SDL_ttf must be initialised.
    static Result<std::unique_ptr<SdlText>> Open(SDL_Renderer* renderer, const std::string& fontPath);
    ~SdlText() override;
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // The white texture of `text` at `pixelSize`; lines break at `wrapPixels` when above 0;
    // with `fitHeightPixels` above 0 the size shrinks until the text is no taller and no
    // wider than the box. Nullptr when there is nothing to draw.
    const Rendered* Get(const std::string& text, int pixelSize, TextAlign align, int wrapPixels = 0,
                        int fitHeightPixels = 0);
    // The laid out size in pixels, without rendering.
    Vec2 MeasurePixels(std::string_view text, int pixelSize, int wrapPixels);
    Vec2 Measure(std::string_view text, float fontSize, float wrapWidth) override;

    // Keeps a text as if asked for in this frame: it is in a picture that is copied instead
    // of drawn again, and will be wanted when that picture is made anew.
    void Keep(const Rendered& rendered) const { rendered.lastUsed = frame_; }
    // Drops the textures that were not asked for during the last `keepFrames` frames.
    void EndFrame(int keepFrames = 120);
    // Drops every texture: the texts are rendered anew when next asked for.
    void Clear();
    std::size_t CachedCount() const { return cache_.size(); }
    // Texts made from then on are packed into `pages` (which outlives them) where they fit.
    void SetPages(TexturePages* pages) { pages_ = pages; }

private:
    SdlText(SDL_Renderer* renderer, std::string fontPath)
        : renderer_(renderer), fontPath_(std::move(fontPath)) {}

    struct Piece {
        const TextRun* run = nullptr;
        std::string text; // a word or a space of a text run
        int size = 0;     // pixel size of the piece
        int width = 0;
        bool space = false;
    };
    struct Line {
        std::vector<Piece> pieces;
        int width = 0;
        int ascent = 0;
        int height = 0;
    };
    TTF_Font* FontAt(int pixelSize);
    std::vector<Line> Layout(const std::vector<TextRun>& runs, int pixelSize, int wrapPixels);
    SDL_Surface* Render(const std::vector<Line>& lines, TextAlign align);

    struct Entry {
        Rendered rendered;
    };
    using Key = std::tuple<std::string, int, TextAlign, int, int>;

    SDL_Renderer* renderer_;
    std::string fontPath_;
    std::map<int, TTF_Font*> fonts_;
    std::map<Key, Entry> cache_;
    std::uint64_t frame_ = 0;
    bool reportedFailure_ = false;
    TexturePages* pages_ = nullptr;
    void Release(const Rendered& rendered);
};

} // namespace tessmoor
