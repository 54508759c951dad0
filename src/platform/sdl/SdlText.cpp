#include "platform/sdl/SdlText.h"

#include "platform/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace tessmoor {

Result<std::unique_ptr<SdlText>> SdlText::Open(SDL_Renderer* renderer, const std::string& fontPath) {
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), 48);
    if (!font)
        return Error{"cannot open the font " + fontPath + ": " + TTF_GetError()};
    return std::unique_ptr<SdlText>(new SdlText(renderer, font));
}

SdlText::~SdlText() {
    for (auto& [key, entry] : cache_)
        SDL_DestroyTexture(entry.rendered.texture);
    TTF_CloseFont(font_);
}

const SdlText::Rendered* SdlText::Get(const std::string& text, int pixelSize, TextAlign align) {
    if (text.empty() || pixelSize <= 0)
        return nullptr;
    Key key{text, pixelSize, align};
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.rendered;
    }
    TTF_SetFontSize(font_, pixelSize);
    TTF_SetFontWrappedAlign(font_, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
    // A wrap length of 0 breaks lines only at the text's own line breaks.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    if (!texture) {
        if (surface)
            SDL_FreeSurface(surface);
        if (!reportedFailure_) {
            reportedFailure_ = true;
            Log::Error(std::string("text \"") + text + "\" cannot be drawn: " + SDL_GetError());
        }
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Entry entry{{texture, surface->w, surface->h}, frame_};
    SDL_FreeSurface(surface);
    return &cache_.emplace(std::move(key), entry).first->second.rendered;
}

void SdlText::EndFrame(int keepFrames) {
    ++frame_;
    std::erase_if(cache_, [this, keepFrames](auto& item) {
        if (frame_ - item.second.lastUsed <= static_cast<std::uint64_t>(keepFrames))
            return false;
        SDL_DestroyTexture(item.second.rendered.texture);
        return true;
    });
}

} // namespace tessmoor
