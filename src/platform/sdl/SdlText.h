#pragma once
// Text for the SDL renderer: one TrueType font, texts rendered white once per (text,
// pixel size, alignment) and kept as textures, tinted when drawn. Tinting at draw time
// keeps one texture through colour and alpha tweens; texts not drawn for a while are
// dropped, so texts that change every frame (a counting score) do not pile up.
#include "platform/Node.h"
#include "platform/Result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace tessmoor {

class SdlText {
public:
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0; // texture pixels
        int height = 0;
    };

    // Opens the font file; SDL_ttf must be initialised.
    static Result<std::unique_ptr<SdlText>> Open(SDL_Renderer* renderer, const std::string& fontPath);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // The white texture of `text` at `pixelSize`; nullptr when there is nothing to draw.
    const Rendered* Get(const std::string& text, int pixelSize, TextAlign align);
    // Drops the textures that were not asked for during the last `keepFrames` frames.
    void EndFrame(int keepFrames = 120);
    std::size_t CachedCount() const { return cache_.size(); }

private:
    SdlText(SDL_Renderer* renderer, TTF_Font* font) : renderer_(renderer), font_(font) {}

    struct Entry {
        Rendered rendered;
        std::uint64_t lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, TextAlign>;

    SDL_Renderer* renderer_;
    TTF_Font* font_;
    std::map<Key, Entry> cache_;
    std::uint64_t frame_ = 0;
    bool reportedFailure_ = false;
};

} // namespace tessmoor
