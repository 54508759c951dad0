/*
 * Turns a drawing function into a cached texture. Lookup rounds the density, builds the full key
 * and returns the entry if there is one; otherwise RasteriseArt draws with Cairo and converts the
 * pixels for SDL, ShownPart finds what shows, and Upload makes the texture. Failures are stored as
 * missing entries, so they are not retried on each request.
 */
#pragma once
// The template part of SpriteCache.h.
#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace tessmoor {

// The caller owns the surface returned and frees it.
template <class DrawFn>
SDL_Surface* RasteriseArt(Vec2 localSize, int pixelWidth, int pixelHeight, DrawFn&& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    // The two axes scale separately, so the whole box fills the surface even when Lookup has
    // rounded or clamped one side.
    cairo_scale(cr, pixelWidth / static_cast<double>(localSize.x),
                pixelHeight / static_cast<double>(localSize.y));
    const bool drawn = draw(cr, static_cast<double>(localSize.x), static_cast<double>(localSize.y));
    cairo_destroy(cr);
    // Cairo must finish its pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    SDL_Surface* out = nullptr;
    if (drawn)
        out = SDL_CreateRGBSurfaceWithFormat(0, pixelWidth, pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        // Cairo keeps premultiplied alpha; SDL blends straight alpha.
        const unsigned char* src = cairo_image_surface_get_data(surface);
        const int srcStride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < pixelHeight; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(src + y * srcStride);
            auto* px =
                reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < pixelWidth; ++x) {
                const std::uint32_t p = in[x];
                const std::uint32_t a = p >> 24;
                // Clear texels would divide by zero below, and opaque ones are the same in both
                // forms.
                if (a == 0 || a == 255) {
                    px[x] = a == 0 ? 0 : p;
                    continue;
                }
                auto un = [a](std::uint32_t c) {
                    // Divides by alpha, rounding to nearest: c 64 at alpha 128 gives (16320 + 64)
                    // / 128 = 128.
                    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                };
                px[x] = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
            }
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

template <class DrawFn>
const SpriteCache::Texture* SpriteCache::Lookup(std::string key, Vec2 localSize, float pixelsPerUnit,
                                                DrawFn&& draw) {
    // Everything below uses the rounded density, so nearby sizes on screen meet in one key: 1.5
    // becomes about 1.682, and a box of 100 x 50 adds "@1682:100x50" and is drawn at 169 x 85
    // pixels.
    const float density = Bucket(pixelsPerUnit);
    key += '@';
    key += std::to_string(static_cast<int>(std::lround(density * 1000)));
    key += ':';
    key += std::to_string(static_cast<int>(localSize.x));
    key += 'x';
    key += std::to_string(static_cast<int>(localSize.y));
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.texture.lastUsed = frame_;
        return it->second.missing ? nullptr : &it->second.texture;
    }
    Entry entry;
    entry.texture.lastUsed = frame_;
    constexpr int kMaxSide = 2048;
    const int w = std::clamp(static_cast<int>(std::ceil(std::fabs(localSize.x) * density)), 1, kMaxSide);
    const int h = std::clamp(static_cast<int>(std::ceil(std::fabs(localSize.y) * density)), 1, kMaxSide);
    ++rasterised_;
    SDL_Surface* surface = RasteriseArt({std::fabs(localSize.x), std::fabs(localSize.y)}, w, h, draw);
    if (!surface) {
        entry.missing = true;
        textures_.emplace(std::move(key), entry);
        return nullptr;
    }
    entry.texture.shown = ShownPart(*surface);
    const bool made = Upload(*surface, entry.texture);
    SDL_FreeSurface(surface);
    if (!made) {
        entry.missing = true;
        textures_.emplace(std::move(key), entry);
        return nullptr;
    }
    // An unordered_map keeps its elements in place as it grows, so this address stays good while
    // other entries are added.
    return &textures_.emplace(std::move(key), entry).first->second.texture;
}

} // namespace tessmoor
