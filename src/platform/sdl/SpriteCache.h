#pragma once
// Textures of the art (art/SpriteArt.h, art/GodArt.h), rasterised with Cairo at the size
// they are shown in real pixels and kept until they have not been drawn for a while.
// Sizes are rounded up to steps of a quarter octave, so a piece that grows or shrinks in
// a tween reuses a few textures instead of making one a frame; the small excess is
// scaled down by the renderer's linear filter.
//
// The art's shown parts are packed into the pages given (TexturePages.h), if any. Art too
// large for a page, and picture files, keep a texture of their own.
#include "platform/Math.h"
#include "platform/sdl/TexturePages.h"
#include "platform/sdl/art/GodArt.h"

#include <SDL.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessmoor {

// White-and-alpha or coloured ARGB pixels of a sprite drawn by Cairo, ready for SDL.
// `draw` draws into a box of `localSize` units; the surface is `pixelWidth` x `pixelHeight`.
// Null when the drawing function reports that it has no such art.
template <class DrawFn>
SDL_Surface* RasteriseArt(Vec2 localSize, int pixelWidth, int pixelHeight, DrawFn&& draw);

// The smallest rectangle of an ARGB8888 surface that holds every texel that is not wholly
// clear, grown by two texels on each side (within the surface): a linear filter reads no
// further than one texel, so whatever is drawn of the surface outside it is clear.
SDL_Rect ShownPart(const SDL_Surface& surface);

class SpriteCache {
public:
    // `pages`, if given, outlives the cache.
    explicit SpriteCache(SDL_Renderer* renderer, TexturePages* pages = nullptr) : renderer_(renderer), pages_(pages) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    struct Texture {
        SDL_Texture* texture = nullptr;
        // The art's size in texels.
        int width = 0, height = 0;
        // The texels that can show, with a margin for the linear filter's reach: art is
        // drawn through this part only, as the rest adds nothing but work (a god's arm
        // fills a small part of the figure's box). Empty when nothing shows.
        SDL_Rect shown{0, 0, 0, 0};
        // Where the art's texel (0, 0) lies in `texture`, and that texture's size: a packed
        // part holds only the shown texels, so only they may be drawn.
        int originX = 0, originY = 0;
        int textureWidth = 0, textureHeight = 0;
        // The page it is packed into (-1: a texture of its own).
        int page = -1;
        // The last frame it was asked for or kept.
        mutable std::uint64_t lastUsed = 0;
    };

    // The sprite `name` drawn over a box of `localSize` units at about `pixelsPerUnit`;
    // nullptr when no art has that name (the caller draws a stand-in). A name made by
    // ImageFiles::SpriteName is the picture file itself, at its own size.
    const Texture* Sprite(std::string_view name, Vec2 localSize, float pixelsPerUnit);
    const Texture* GodPart(const art::GodLook& look, art::GodPart part, Vec2 localSize, float pixelsPerUnit);

    // Keeps a texture as if drawn in this frame: its pixels are in a picture that is copied
    // instead of drawn again, and will be wanted when that picture is made anew.
    void Keep(const Texture& texture) const { texture.lastUsed = frame_; }
    // Drops textures not drawn during the last `keepFrames` frames.
    void EndFrame(int keepFrames = 240);
    // Drops every texture: the art is made anew when next drawn.
    void Clear();
    std::size_t Count() const { return textures_.size(); }
    // How many rasterisations ran since the cache was made (benchmarks and tests read it).
    std::uint64_t Rasterised() const { return rasterised_; }

    // The rounded-up density for `pixelsPerUnit`.
    static float Bucket(float pixelsPerUnit);

private:
    struct Entry {
        Texture texture;
        bool missing = false; // no art of that name: remembered so it is not drawn again
    };
    const Texture* PictureFile(const std::string& path, const std::string& key);
    // Makes `texture` of an ARGB8888 surface with its shown part set: packed into a page
    // where there is room, else a texture of its own. False when neither can be made.
    bool Upload(SDL_Surface& surface, Texture& texture);
    void Release(const Texture& texture);
    template <class DrawFn>
    const Texture* Lookup(std::string key, Vec2 localSize, float pixelsPerUnit, DrawFn&& draw);

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> textures_;
    std::uint64_t frame_ = 0;
    std::uint64_t rasterised_ = 0;
    TexturePages* pages_;
};

} // namespace tessmoor

#include "platform/sdl/SpriteCacheImpl.h"
