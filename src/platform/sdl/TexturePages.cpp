/*
 * Shares a few large textures among many small parts. Pack asks Place for a rectangle, copies the
 * part into it with its border and reports the origin; Release works back from that origin to the
 * rectangle and frees it. The count of parts on a page ties the two together: when it falls to
 * zero, the page's shelves start over.
 */
#include "platform/sdl/TexturePages.h"

#include <algorithm>

namespace tessmoor {

TexturePages::~TexturePages() {
    for (Page& page : pages_)
        SDL_DestroyTexture(page.texture);
}

bool TexturePages::Pack(const SDL_Surface& surface, const SDL_Rect& shown, Placed& out) {
    if (!enabled_ || shown.w <= 0 || shown.h <= 0 || shown.w > kMostPackedSide || shown.h > kMostPackedSide ||
        surface.format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    // The shown part with a border of one texel: a copy of its edge, as a texture's edge
    // is drawn with its own texels where the filter reaches past it.
    const int w = shown.w + 2, h = shown.h + 2;
    int page = 0;
    SDL_Point at{};
    if (!Place(w, h, page, at))
        return false;
    // The buffer is a member, so its memory is used again from one part to the next.
    bordered_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // The clamp repeats the edge: the first and second rows both read shown.y, and the last
        // two both read the bottom shown row.
        const int from = std::clamp(shown.y + y - 1, shown.y, shown.y + shown.h - 1);
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(surface.pixels) +
                                                                 static_cast<std::ptrdiff_t>(from) * surface.pitch);
        for (int x = 0; x < w; ++x)
            bordered_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                row[std::clamp(shown.x + x - 1, shown.x, shown.x + shown.w - 1)];
    }
    Page& p = pages_[static_cast<std::size_t>(page)];
    const SDL_Rect place{at.x, at.y, w, h};
    if (SDL_UpdateTexture(p.texture, &place, bordered_.data(), w * 4) != 0) {
        // The part was not counted yet, so handing back the place is enough to undo Place.
        p.freed.push_back(place);
        return false;
    }
    // The origin allows for the border and for the part cut away: a part with shown.x 30 placed at
    // x 100 gets origin 71, so texel 30 lands at 101. It can be negative when the place is near
    // the page's edge.
    out = {p.texture, page, at.x + 1 - shown.x, at.y + 1 - shown.y};
    ++p.parts;
    return true;
}

bool TexturePages::Place(int w, int h, int& page, SDL_Point& at) {
    // A place freed by art that went, cut down to what is taken; else the rest of a page's
    // shelf, or a new shelf below it; else a new page.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        std::vector<SDL_Rect>& freed = pages_[i].freed;
        for (std::size_t k = 0; k < freed.size(); ++k) {
            const SDL_Rect r = freed[k];
            if (r.w < w || r.h < h)
                continue;
            freed.erase(freed.begin() + static_cast<std::ptrdiff_t>(k));
            // Taking 60 x 30 from a free 100 x 50 leaves 40 x 30 to the right and 100 x 20 below,
            // which do not overlap.
            if (r.w > w)
                freed.push_back({r.x + w, r.y, r.w - w, h});
            if (r.h > h)
                freed.push_back({r.x, r.y + h, r.w, r.h - h});
            page = static_cast<int>(i);
            at = {r.x, r.y};
            return true;
        }
    }
    // The index runs one past the last page, and that extra turn makes a new page. The sides Pack
    // allows fit an empty page, so the turn then succeeds.
    for (std::size_t i = 0; i <= pages_.size(); ++i) {
        if (i == pages_.size()) {
            if (pages_.size() >= kMostPages)
                return false;
            SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                  kPageSide, kPageSide);
            if (!made)
                return false;
            SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
            pages_.emplace_back().texture = made;
        }
        Page& p = pages_[i];
        // A new page has a shelf of height zero, so its first part falls through to the next
        // branch, which opens a shelf as high as that part.
        if (p.shelfRight + w <= kPageSide && h <= p.shelfHeight) {
            at = {p.shelfRight, p.shelfTop};
            p.shelfRight += w;
        } else if (p.shelfTop + p.shelfHeight + h <= kPageSide) {
            // The rest of the shelf stays free for smaller art.
            if (p.shelfHeight > 0 && p.shelfRight < kPageSide)
                p.freed.push_back({p.shelfRight, p.shelfTop, kPageSide - p.shelfRight, p.shelfHeight});
            p.shelfTop += p.shelfHeight;
            p.shelfHeight = h;
            p.shelfRight = w;
            at = {0, p.shelfTop};
        } else {
            continue;
        }
        page = static_cast<int>(i);
        return true;
    }
    return false;
}

void TexturePages::Release(const Placed& placed, const SDL_Rect& shown) {
    if (placed.page < 0 || static_cast<std::size_t>(placed.page) >= pages_.size())
        return;
    Page& p = pages_[static_cast<std::size_t>(placed.page)];
    // Undoes Pack's origin and border: 71 + 30 - 1 is the x of 100 it was placed at.
    p.freed.push_back({placed.originX + shown.x - 1, placed.originY + shown.y - 1, shown.w + 2, shown.h + 2});
    if (--p.parts == 0) {
        // Freed places are not joined as they come back, so emptying the page is what turns its
        // pieces into one whole again. The list must go with the shelves, or the same texels could
        // be given out twice.
        p.freed.clear();
        p.shelfTop = p.shelfHeight = p.shelfRight = 0;
    }
}

} // namespace tessmoor
