/*
 * Hands out textures for named art, god parts and picture files from one map keyed by string.
 * Sprite and GodPart build a key and a drawing function for Lookup, which rasterises on a miss and
 * passes the pixels to Upload; picture files bypass both and load at their own size. A request
 * stamps its entry with the current frame number, and EndFrame advances that number and releases
 * entries whose stamp is too old. The pointers handed out point into the map, so they hold until
 * EndFrame or Clear drops the entry.
 */
#include "platform/sdl/SpriteCache.h"

#include "platform/ImageFiles.h"
#include "platform/Log.h"
#include "platform/sdl/art/SpriteArt.h"

#include <SDL_image.h>
#include <algorithm>

namespace tessmoor {

// A texture with a page number belongs to TexturePages and is shared with other parts, so it is
// not destroyed here.
SpriteCache::~SpriteCache() {
    for (auto& [key, entry] : textures_)
        if (entry.texture.texture && entry.texture.page < 0)
            SDL_DestroyTexture(entry.texture.texture);
}

// Needs `texture.shown` set beforehand, as Pack copies that part alone. Pack refuses an empty
// part, which then gets a texture of its own.
bool SpriteCache::Upload(SDL_Surface& surface, Texture& texture) {
    texture.width = surface.w;
    texture.height = surface.h;
    TexturePages::Placed placed;
    if (pages_ && pages_->Pack(surface, texture.shown, placed)) {
        texture.texture = placed.texture;
        texture.page = placed.page;
        texture.originX = placed.originX;
        texture.originY = placed.originY;
        texture.textureWidth = texture.textureHeight = TexturePages::kPageSide;
        return true;
    }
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

void SpriteCache::Release(const Texture& texture) {
    if (!texture.texture)
        return;
    // A packed part gives back its place, not the texture; Pack's origin and the same shown part
    // are needed to find that place again.
    if (texture.page < 0)
        SDL_DestroyTexture(texture.texture);
    else if (pages_)
        pages_->Release({texture.texture, texture.page, texture.originX, texture.originY}, texture.shown);
}

// Reads 32-bit texels with alpha in the top byte. Shown columns 10 to 19 of a surface 100 wide
// give left 8 and width 14.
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
    // Four steps to each doubling: 1.5 has log2 of about 0.585, times 4 is 2.34, rounded up to 3,
    // which gives 2^0.75, about 1.68. The small subtraction keeps a density already on a step from
    // being pushed to the next by rounding error.
    const float steps = std::ceil(std::log2(pixelsPerUnit) * 4 - 1e-4f);
    return std::exp2(steps / 4);
}

const SpriteCache::Texture* SpriteCache::PictureFile(const std::string& path, const std::string& key) {
    // The entry is made before the file is read, so a failed load leaves an entry to mark as
    // missing.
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
    // DrawGodPart reports no result, so a part is marked missing only when its surface or texture
    // cannot be made.
    return Lookup(std::move(key), localSize, pixelsPerUnit, [look, part](cairo_t* cr, double w, double h) {
        art::DrawGodPart(cr, look, part, w, h);
        return true;
    });
}

void SpriteCache::EndFrame(int keepFrames) {
    ++frame_;
    std::erase_if(textures_, [this, keepFrames](auto& item) {
        // The frame number has already moved on: with 240, an entry last used in frame 10 stays at
        // 250 and goes at 251. Missing entries age in the same way, so a name not asked for in
        // that time is tried afresh.
        if (frame_ - item.second.texture.lastUsed <= static_cast<std::uint64_t>(keepFrames))
            return false;
        Release(item.second.texture);
        return true;
    });
}

void SpriteCache::Clear() {
    for (const auto& [key, entry] : textures_)
        Release(entry.texture);
    textures_.clear();
}

} // namespace tessmoor
