#include "platform/sdl/SpriteCache.h"

#include "platform/ImageFiles.h"
#include "platform/Log.h"
#include "platform/sdl/art/SpriteArt.h"

#include <SDL_image.h>
#include <algorithm>

namespace tessmoor {

SpriteCache::~SpriteCache() {
    for (auto& [key, entry] : textures_)
        if (entry.texture.texture && entry.texture.page < 0)
            SDL_DestroyTexture(entry.texture.texture);
    for (Page& page : pages_)
        SDL_DestroyTexture(page.texture);
}

bool SpriteCache::Upload(SDL_Surface& surface, Texture& texture) {
    texture.width = surface.w;
    texture.height = surface.h;
    if (packing_ && Pack(surface, texture))
        return true;
    texture.texture = SDL_CreateTextureFromSurface(renderer_, &surface);
    if (!texture.texture)
        return false;
    SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_BLEND);
    texture.originX = texture.originY = 0;
    texture.textureWidth = surface.w;
    texture.textureHeight = surface.h;
    texture.page = -1;
    return true;
}

bool SpriteCache::Pack(SDL_Surface& surface, Texture& texture) {
    const SDL_Rect shown = texture.shown;
    if (shown.w <= 0 || shown.h <= 0 || shown.w > kMostPackedSide || shown.h > kMostPackedSide ||
        surface.format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    // The shown part with a border of one texel: a copy of its edge, as a texture's edge
    // is drawn with its own texels where the filter reaches past it.
    const int w = shown.w + 2, h = shown.h + 2;
    int page = 0;
    SDL_Point at{};
    if (!Place(w, h, page, at))
        return false;
    bordered_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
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
        p.freed.push_back(place);
        return false;
    }
    texture.texture = p.texture;
    texture.page = page;
    texture.originX = at.x + 1 - shown.x;
    texture.originY = at.y + 1 - shown.y;
    texture.textureWidth = texture.textureHeight = kPageSide;
    ++p.parts;
    return true;
}

bool SpriteCache::Place(int w, int h, int& page, SDL_Point& at) {
    // A place freed by art that went, cut down to what is taken; else the rest of a page's
    // shelf, or a new shelf below it; else a new page.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        std::vector<SDL_Rect>& freed = pages_[i].freed;
        for (std::size_t k = 0; k < freed.size(); ++k) {
            const SDL_Rect r = freed[k];
            if (r.w < w || r.h < h)
                continue;
            freed.erase(freed.begin() + static_cast<std::ptrdiff_t>(k));
            if (r.w > w)
                freed.push_back({r.x + w, r.y, r.w - w, h});
            if (r.h > h)
                freed.push_back({r.x, r.y + h, r.w, r.h - h});
            page = static_cast<int>(i);
            at = {r.x, r.y};
            return true;
        }
    }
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

void SpriteCache::Release(const Texture& texture) {
    if (!texture.texture)
        return;
    if (texture.page < 0) {
        SDL_DestroyTexture(texture.texture);
        return;
    }
    Page& p = pages_[static_cast<std::size_t>(texture.page)];
    p.freed.push_back({texture.originX + texture.shown.x - 1, texture.originY + texture.shown.y - 1,
                       texture.shown.w + 2, texture.shown.h + 2});
    // An empty page starts over from its top.
    if (--p.parts == 0) {
        p.freed.clear();
        p.shelfTop = p.shelfHeight = p.shelfRight = 0;
    }
}

SDL_Rect ShownPart(const SDL_Surface& surface) {
    int left = surface.w, right = -1, top = surface.h, bottom = -1;
    for (int y = 0; y < surface.h; ++y) {
        const auto* bytes = static_cast<const unsigned char*>(surface.pixels) + y * surface.pitch;
        const auto* row = reinterpret_cast<const std::uint32_t*>(bytes);
        int first = -1, last = -1;
        for (int x = 0; x < surface.w; ++x)
            if ((row[x] >> 24) != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return {0, 0, 0, 0};
    constexpr int kMargin = 2;
    left = std::max(0, left - kMargin);
    top = std::max(0, top - kMargin);
    right = std::min(surface.w - 1, right + kMargin);
    bottom = std::min(surface.h - 1, bottom + kMargin);
    return {left, top, right - left + 1, bottom - top + 1};
}

float SpriteCache::Bucket(float pixelsPerUnit) {
    if (!(pixelsPerUnit > 0))
        return 1.0f / 64;
    const float steps = std::ceil(std::log2(pixelsPerUnit) * 4 - 1e-4f);
    return std::exp2(steps / 4);
}

const SpriteCache::Texture* SpriteCache::PictureFile(const std::string& path, const std::string& key) {
    auto [it, added] = textures_.try_emplace(key);
    Entry& entry = it->second;
    entry.texture.lastUsed = frame_;
    if (!added)
        return entry.missing ? nullptr : &entry.texture;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface) {
        entry.texture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        entry.texture.width = entry.texture.textureWidth = surface->w;
        entry.texture.height = entry.texture.textureHeight = surface->h;
        entry.texture.shown = {0, 0, surface->w, surface->h};
        SDL_FreeSurface(surface);
    }
    if (!entry.texture.texture) {
        // Remembered as missing, so that a broken file is read and logged once.
        Log::Error("cannot draw the picture " + path + ": " + IMG_GetError());
        entry.missing = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(entry.texture.texture, SDL_BLENDMODE_BLEND);
    ++rasterised_;
    return &entry.texture;
}

const SpriteCache::Texture* SpriteCache::Sprite(std::string_view name, Vec2 localSize, float pixelsPerUnit) {
    if (name.starts_with(ImageFiles::kSpritePrefix))
        return PictureFile(std::string(name.substr(std::string_view(ImageFiles::kSpritePrefix).size())),
                           std::string(name));
    return Lookup(std::string(name), localSize, pixelsPerUnit,
                  [name](cairo_t* cr, double w, double h) { return art::DrawSprite(cr, name, w, h); });
}

const SpriteCache::Texture* SpriteCache::GodPart(const art::GodLook& look, art::GodPart part, Vec2 localSize,
                                                 float pixelsPerUnit) {
    std::string key = "god:";
    key += art::KingdomName(look.kingdom);
    key += static_cast<char>('0' + look.index);
    key += static_cast<char>('a' + static_cast<int>(part));
    return Lookup(std::move(key), localSize, pixelsPerUnit, [look, part](cairo_t* cr, double w, double h) {
        art::DrawGodPart(cr, look, part, w, h);
        return true;
    });
}

void SpriteCache::EndFrame(int keepFrames) {
    ++frame_;
    std::erase_if(textures_, [this, keepFrames](auto& item) {
        if (frame_ - item.second.texture.lastUsed <= static_cast<std::uint64_t>(keepFrames))
            return false;
        Release(item.second.texture);
        return true;
    });
}

} // namespace tessmoor
