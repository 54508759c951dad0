#include "platform/sdl/SpriteCache.h"

#include "platform/sdl/art/SpriteArt.h"

namespace tessmoor {

SpriteCache::~SpriteCache() {
    for (auto& [key, entry] : textures_)
        if (entry.texture.texture)
            SDL_DestroyTexture(entry.texture.texture);
}

float SpriteCache::Bucket(float pixelsPerUnit) {
    if (!(pixelsPerUnit > 0))
        return 1.0f / 64;
    const float steps = std::ceil(std::log2(pixelsPerUnit) * 4 - 1e-4f);
    return std::exp2(steps / 4);
}

const SpriteCache::Texture* SpriteCache::Sprite(std::string_view name, Vec2 localSize, float pixelsPerUnit) {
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
        if (frame_ - item.second.lastUsed <= static_cast<std::uint64_t>(keepFrames))
            return false;
        if (item.second.texture.texture)
            SDL_DestroyTexture(item.second.texture.texture);
        return true;
    });
}

} // namespace tessmoor
