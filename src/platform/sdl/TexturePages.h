#pragma once
// A few large textures (pages) that art and texts are packed into, rather than a texture
// each: on a CPU renderer a change of texture between two draws costs several times the
// draw itself (on Mesa's llvmpipe a busy frame spent more time on its changes of texture
// than on its pixels), and with the art in few pages most draws of a frame keep the
// texture of the one before. A packed part has a border of its own edge texels, so that the
// linear filter reads at its edge what it would read at the edge of a texture of its own.
// Parts are placed on shelves; the place of a part that went is used again for one that
// fits, and an empty page starts over from its top.
#include <SDL.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessmoor {

class TexturePages {
public:
    explicit TexturePages(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TexturePages();
    TexturePages(const TexturePages&) = delete;
    TexturePages& operator=(const TexturePages&) = delete;

    static constexpr int kPageSide = 2048;
    // A part larger than this on a side keeps a texture of its own.
    static constexpr int kMostPackedSide = 768;
    static constexpr std::size_t kMostPages = 4;

    // Where a part went: its page's texture and number, and where the surface's texel (0, 0)
    // lies in that texture.
    struct Placed {
        SDL_Texture* texture = nullptr;
        int page = -1;
        int originX = 0, originY = 0;
    };
    // Packs the `shown` part of an ARGB8888 surface; false when it is off, the part is too
    // large or empty, or no page has room (the caller makes a texture of its own).
    bool Pack(const SDL_Surface& surface, const SDL_Rect& shown, Placed& out);
    // The part placed with `placed` and `shown` went.
    void Release(const Placed& placed, const SDL_Rect& shown);

    // Packing on (the default) or off (tests compare the two); applies to parts packed from then on.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    std::size_t Count() const { return pages_.size(); }

private:
    // A page: its texture, the shelf being filled (its top, height and how far it is filled),
    // the places freed by parts that went, and how many parts it holds.
    struct Page {
        SDL_Texture* texture = nullptr;
        int shelfTop = 0, shelfHeight = 0, shelfRight = 0;
        std::vector<SDL_Rect> freed;
        int parts = 0;
    };
    // A place of `w` x `h` texels: its page and top left corner.
    bool Place(int w, int h, int& page, SDL_Point& at);

    SDL_Renderer* renderer_;
    bool enabled_ = true;
    std::vector<Page> pages_;
    std::vector<std::uint32_t> bordered_;
};

} // namespace tessmoor
