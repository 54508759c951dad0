/*
 * Turns marked-up text into white textures that stay cached while they are in use, and measures
 * text without drawing it. Get and MeasurePixels both parse the markup into runs and send them
 * through Layout, so lines break alike for the same size and width. Get then has Render paint the
 * lines into one surface, which goes into a shared page or becomes a texture of its own. The
 * pieces of a line point into the parsed runs, so the runs must outlive the lines. EndFrame
 * advances the frame number that entries are aged by.
 */
#include "platform/sdl/SdlText.h"

#include "platform/Log.h"
#include "platform/sdl/SpriteCache.h"
#include "platform/sdl/TexturePages.h"
#include "platform/sdl/art/SpriteArt.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>

namespace tessmoor {
namespace {

// Sizes beyond these make no sense on any screen and only cost memory.
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 1024;

// Merges a white-and-alpha source into the white text surface: the stronger alpha wins, so
// touching glyphs never cut each other's edges.
void MergeAlpha(SDL_Surface* dst, SDL_Surface* src, int atX, int atY) {
    // One known format puts alpha in the top eight bits of each pixel; dst must already be
    // ARGB8888, as Render makes it.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!converted)
        return;
    for (int y = 0; y < converted->h; ++y) {
        const int dy = atY + y;
        // Whatever reaches past dst is clipped, so callers may pass negative or overhanging
        // positions.
        if (dy < 0 || dy >= dst->h)
            continue;
        const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(converted->pixels) +
                                                         y * converted->pitch);
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int x = 0; x < converted->w; ++x) {
            const int dx = atX + x;
            if (dx < 0 || dx >= dst->w)
                continue;
            // With 200 already there and 90 coming in, the pixel keeps 200; a plain copy would
            // lower it to 90.
            const Uint32 a = std::max(in[x] >> 24, out[dx] >> 24);
            out[dx] = (a << 24) | 0xFFFFFF;
        }
    }
    SDL_FreeSurface(converted);
}

} // namespace

Result<std::unique_ptr<SdlText>> SdlText::Open(SDL_Renderer* renderer, const std::string& fontPath) {
    std::unique_ptr<SdlText> self(new SdlText(renderer, fontPath));
    // Opening one face now makes a bad path fail here instead of at the first text; the face stays
    // in fonts_ for later use.
    if (!self->FontAt(48))
        return Error{"cannot open the font " + fontPath + ": " + TTF_GetError()};
    return self;
}

// Has to run while SDL_ttf is still up. A texture with a page number is shared with other content
// of that page, so only textures of a text's own are destroyed.
SdlText::~SdlText() {
    for (auto& [key, entry] : cache_)
        if (entry.rendered.page < 0)
            SDL_DestroyTexture(entry.rendered.texture);
    for (auto& [size, font] : fonts_)
        TTF_CloseFont(font);
}

TTF_Font* SdlText::FontAt(int pixelSize) {
    if (auto it = fonts_.find(pixelSize); it != fonts_.end())
        return it->second;
    // One open face per size: switching a face's size drops its glyph cache.
    if (fonts_.size() >= 48) {
        // The map is ordered by size, so the smallest size goes, not the oldest. A pointer from
        // FontAt may thus die at a later FontAt call for another size; fetch it again rather than
        // keep it.
        TTF_CloseFont(fonts_.begin()->second);
        fonts_.erase(fonts_.begin());
    }
    TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
    // A failed open is not stored: the caller gets nullptr and the next call tries the file again.
    if (font)
        fonts_.emplace(pixelSize, font);
    return font;
}

std::vector<SdlText::Line> SdlText::Layout(const std::vector<TextRun>& runs, int pixelSize, int wrapPixels) {
    std::vector<Line> lines(1);
    // Rounds, then clamps: 30 at scale 0.75 gives 22.5 and so 23, while 10 at scale 0.3 gives 3
    // and is raised to 4.
    auto sizeOf = [pixelSize](float scale) {
        return std::clamp(static_cast<int>(std::lround(static_cast<float>(pixelSize) * scale)), kMinPixelSize,
                          kMaxPixelSize);
    };
    // A space that does not fit ends its line; the next word starts the new one.
    bool breakBeforeNextWord = false;
    // Places one piece. With a wrap of 100, a word of 60, a space of 10 and a word of 60: the
    // space brings the line to 70, the second word would make 130, so the space is removed, the
    // first line ends at 60 and the word opens the next.
    auto add = [&](Piece piece) {
        Line* line = &lines.back();
        if (breakBeforeNextWord && !piece.space) {
            breakBeforeNextWord = false;
            while (!line->pieces.empty() && line->pieces.back().space) {
                line->width -= line->pieces.back().width;
                line->pieces.pop_back();
            }
            lines.emplace_back();
            // Growing the vector may move its lines, so the pointer is taken anew.
            line = &lines.back();
        }
        // A piece on an empty line is accepted however wide it is, so a line can end up wider than
        // wrapPixels.
        if (wrapPixels > 0 && line->width + piece.width > wrapPixels && !line->pieces.empty()) {
            if (piece.space) {
                breakBeforeNextWord = true; // a space at a break is dropped
                return;
            }
            // Lines break at spaces only: the pieces of the word this one ends (an icon
            // and the text that touches it) move to the next line together.
            std::size_t wordStart = line->pieces.size();
            while (wordStart > 0 && !line->pieces[wordStart - 1].space)
                --wordStart;
            std::vector<Piece> word;
            // At 0 the line holds no space to break at: its pieces stay, and only the new piece
            // moves on. Moving them all would leave an empty line behind.
            if (wordStart > 0) {
                word.assign(
                    std::make_move_iterator(line->pieces.begin() + static_cast<std::ptrdiff_t>(wordStart)),
                    std::make_move_iterator(line->pieces.end()));
                line->pieces.resize(wordStart);
            }
            // Trailing spaces do not count towards the line's width.
            while (!line->pieces.empty() && line->pieces.back().space)
                line->pieces.pop_back();
            line->width = 0;
            for (const Piece& p : line->pieces)
                line->width += p.width;
            lines.emplace_back();
            line = &lines.back();
            for (Piece& p : word) {
                line->width += p.width;
                line->pieces.push_back(std::move(p));
            }
        }
        line->width += piece.width;
        line->pieces.push_back(std::move(piece));
    };
    for (const TextRun& run : runs) {
        if (run.kind == TextRun::Kind::LineBreak) {
            // A pending soft break is absorbed by the explicit one; otherwise the next word would
            // open a second line and leave a blank one.
            breakBeforeNextWord = false;
            lines.emplace_back();
            continue;
        }
        const int size = sizeOf(run.scale);
        if (run.kind == TextRun::Kind::Sprite) {
            add({&run, {}, size, size, false});
            continue;
        }
        TTF_Font* font = FontAt(size);
        if (!font)
            continue;
        ForEachWord(run.text, [&](std::string_view word, bool space) {
            Piece piece{&run, std::string(word), size, 0, space};
            int w = 0, h = 0;
            TTF_SizeUTF8(font, piece.text.c_str(), &w, &h);
            piece.width = w;
            add(std::move(piece));
        });
    }
    for (Line& line : lines) {
        int ascent = 0, height = 0;
        // The largest ascent and line skip win, so mixed sizes share one baseline. Icons count
        // like text of their size.
        for (const Piece& p : line.pieces) {
            if (TTF_Font* font = FontAt(p.size)) {
                ascent = std::max(ascent, TTF_FontAscent(font));
                height = std::max(height, TTF_FontLineSkip(font));
            }
        }
        // A blank line has no pieces to take a height from, so it gets that of the unscaled font.
        if (line.pieces.empty()) {
            TTF_Font* font = FontAt(sizeOf(1));
            ascent = font ? TTF_FontAscent(font) : pixelSize;
            height = font ? TTF_FontLineSkip(font) : pixelSize;
        }
        line.ascent = ascent;
        line.height = height;
    }
    return lines;
}

// The caller owns the returned surface and must free it.
SDL_Surface* SdlText::Render(const std::vector<Line>& lines, TextAlign align) {
    int width = 0, height = 0;
    for (const Line& line : lines) {
        width = std::max(width, line.width);
        height += line.height;
    }
    if (width <= 0 || height <= 0)
        return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out)
        return nullptr;
    // Transparent but white: filtered glyph edges then mix with white instead of darkening.
    SDL_FillRect(out, nullptr, 0x00FFFFFF);
    int top = 0;
    for (const Line& line : lines) {
        // In a text 200 wide, a line of 150 starts at 0, 50 or 25 for left, right or centred.
        int x = align == TextAlign::Left    ? 0
                : align == TextAlign::Right ? width - line.width
                                            : (width - line.width) / 2;
        for (const Piece& p : line.pieces) {
            if (p.run->kind == TextRun::Kind::Sprite) {
                // An icon stands on the baseline and reaches up to the capitals.
                const int side = std::max(1, static_cast<int>(std::lround(p.size * 0.9)));
                const std::string sheet = p.run->sheet;
                const int index = p.run->index;
                SDL_Surface* icon = RasteriseArt({1, 1}, side, side, [&](cairo_t* cr, double w, double h) {
                    return art::DrawSheetSprite(cr, sheet, index, w, h);
                });
                if (icon) {
                    MergeAlpha(out, icon, x + (p.width - side) / 2,
                               top + line.ascent - static_cast<int>(side * 0.82));
                    SDL_FreeSurface(icon);
                }
            } else if (!p.space) {
                TTF_Font* font = FontAt(p.size);
                SDL_Surface* glyphs =
                    font ? TTF_RenderUTF8_Blended(font, p.text.c_str(), SDL_Color{255, 255, 255, 255})
                         : nullptr;
                if (glyphs) {
                    // Lowers smaller type to the common baseline: with a line ascent of 40 and a
                    // font ascent of 25 it starts 15 rows down.
                    MergeAlpha(out, glyphs, x, top + line.ascent - TTF_FontAscent(font));
                    SDL_FreeSurface(glyphs);
                }
            }
            // Advances for spaces and for pieces that failed to render too, which keeps the rest
            // where Layout measured it.
            x += p.width;
        }
        top += line.height;
    }
    return out;
}

Vec2 SdlText::MeasurePixels(std::string_view text, int pixelSize, int wrapPixels) {
    const std::vector<TextRun> runs = ParseTextMarkup(text);
    int width = 0, height = 0;
    for (const Line& line : Layout(runs, pixelSize, wrapPixels)) {
        width = std::max(width, line.width);
        height += line.height;
    }
    return {static_cast<float>(width), static_cast<float>(height)};
}

Vec2 SdlText::Measure(std::string_view text, float fontSize, float wrapWidth) {
    // Measured at a fixed pixel size and scaled, so the answer does not depend on the window.
    constexpr int kReference = 64;
    const float scale = fontSize / kReference;
    // A tiny positive width must not truncate to 0, which means no wrapping. Font size 0.5 and
    // width 4 give a scale of 1/128 and a wrap of 512 pixels.
    const int wrap = wrapWidth > 0 ? std::max(1, static_cast<int>(wrapWidth / scale)) : 0;
    const Vec2 px = MeasurePixels(text, kReference, wrap);
    return {px.x * scale, px.y * scale};
}

const SdlText::Rendered* SdlText::Get(const std::string& text, int pixelSize, TextAlign align, int wrapPixels,
                                      int fitHeightPixels) {
    if (text.empty() || pixelSize <= 0)
        return nullptr;
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    // The key holds the requested size, not the shrunk one, so a hit skips the fitting below.
    Key key{text, pixelSize, align, wrapPixels, fitHeightPixels};
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.rendered.lastUsed = frame_;
        // Map nodes do not move, so the pointer holds until EndFrame drops the entry or Clear
        // runs.
        return &it->second.rendered;
    }
    const std::vector<TextRun> runs = ParseTextMarkup(text);
    int size = pixelSize;
    std::vector<Line> lines = Layout(runs, size, wrapPixels);
    if (fitHeightPixels > 0) {
        // Smaller and smaller until the lines fit the box.
        for (int step = 0; step < 12 && size > kMinPixelSize; ++step) {
            int w = 0, h = 0;
            for (const Line& l : lines) {
                w = std::max(w, l.width);
                h += l.height;
            }
            // Width is checked as well because a single long word is never broken.
            if (h <= fitHeightPixels && (wrapPixels <= 0 || w <= wrapPixels))
                break;
            // Truncation makes every step at least one pixel smaller. From 100 the sizes run 92,
            // 84, 77 and so on to 33 after twelve steps; that last layout is used even if it is
            // still too large.
            size = std::max(kMinPixelSize, static_cast<int>(size * 0.92f));
            lines = Layout(runs, size, wrapPixels);
        }
    }
    SDL_Surface* surface = Render(lines, align);
    TexturePages::Placed placed;
    const bool packed = surface && pages_ && pages_->Pack(*surface, {0, 0, surface->w, surface->h}, placed);
    SDL_Texture* texture =
        packed ? placed.texture : surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    if (!texture) {
        if (surface)
            SDL_FreeSurface(surface);
        // Logged once per object, since a failing text may be asked for every frame. Nothing is
        // cached, so the next call tries again.
        if (!reportedFailure_ && !PlainText(text).empty()) {
            reportedFailure_ = true;
            Log::Error(std::string("text \"") + text + "\" cannot be drawn: " + SDL_GetError());
        }
        return nullptr;
    }
    if (!packed)
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Entry entry{{texture, surface->w, surface->h, size, packed ? placed.page : -1, packed ? placed.originX : 0,
                 packed ? placed.originY : 0, frame_}};
    SDL_FreeSurface(surface);
    return &cache_.emplace(std::move(key), entry).first->second.rendered;
}

void SdlText::EndFrame(int keepFrames) {
    ++frame_;
    std::erase_if(cache_, [this, keepFrames](auto& item) {
        // A text last used in frame 10 with keepFrames 120 survives at 130 and goes at 131. With
        // 0, even texts used in the frame just ended go.
        if (frame_ - item.second.rendered.lastUsed <= static_cast<std::uint64_t>(keepFrames))
            return false;
        Release(item.second.rendered);
        return true;
    });
}

void SdlText::Clear() {
    for (const auto& [key, entry] : cache_)
        Release(entry.rendered);
    cache_.clear();
}

// Gives a packed area back with the same origin and size it was packed with; pages_ must still be
// the object that packed it.
void SdlText::Release(const Rendered& rendered) {
    if (rendered.page < 0)
        SDL_DestroyTexture(rendered.texture);
    else if (pages_)
        pages_->Release({rendered.texture, rendered.page, rendered.originX, rendered.originY},
                        {0, 0, rendered.width, rendered.height});
}

} // namespace tessmoor
