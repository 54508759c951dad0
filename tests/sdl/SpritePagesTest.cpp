// Art packed into shared textures (pages): drawn, it looks as it does from a texture of its
// own, and the places of art that went are used again.
#include "core/DraftSceneFixture.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tessmoor {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SpritePagesTest : public DraftSceneFixture {
protected:
    static constexpr int kWidth = 540, kHeight = 800;

    struct Target {
        SDL_Surface* surface = nullptr;
        std::unique_ptr<SdlRenderer> renderer;
    };

    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override {
        for (Target& t : targets_) {
            t.renderer.reset();
            SDL_FreeSurface(t.surface);
        }
        TTF_Quit();
    }

    Target& Make(bool packing) {
        Target& t = targets_[packing ? 0 : 1];
        t.surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        auto made = SdlRenderer::CreateOffscreen(t.surface, kFont);
        EXPECT_TRUE(made.ok()) << made.error();
        if (made.ok()) {
            t.renderer = std::move(made).value();
            t.renderer->SetPacking(packing);
        }
        return t;
    }
    void Draw(Target& t) {
        const CanvasFit fit = FitCanvas(kWidth, kHeight);
        engine.camera().SetScreenSize(kWidth, kHeight);
        engine.camera().SetOrthographicHeight(fit.orthographicHeight);
        t.renderer->Draw(engine, fit.viewLeft, fit.viewWidth, true);
    }

    Target targets_[2];
};

// The whole draft scene (tiles, gods turned and posed, cards, badges) drawn both ways. The
// software renderer samples a part of a page as it samples a texture of its own, so the
// pictures differ at most by rounding: no channel by more than 2 levels, and only a few.
TEST_F(SpritePagesTest, PackedArtLooksAsArtWithATextureOfItsOwn) {
    Target& packed = Make(true);
    Target& own = Make(false);
    ASSERT_TRUE(packed.renderer && own.renderer);
    Draw(packed);
    Draw(own);
    EXPECT_GE(packed.renderer->Pages().Count(), 1u);
    EXPECT_EQ(own.renderer->Pages().Count(), 0u);
    long differ = 0, channels = 0;
    int largest = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 4 * kWidth; ++x) {
            const int a = static_cast<const Uint8*>(packed.surface->pixels)[y * packed.surface->pitch + x];
            const int b = static_cast<const Uint8*>(own.surface->pixels)[y * own.surface->pitch + x];
            ++channels;
            if (a != b) {
                ++differ;
                largest = std::max(largest, std::abs(a - b));
            }
        }
    EXPECT_LE(largest, 2) << differ << " of " << channels << " channels differ";
    EXPECT_LE(differ, channels / 1000) << "up to " << largest;
}

TEST_F(SpritePagesTest, ArtSharesAPageAndAPlaceFreedIsUsedAgain) {
    Target& t = Make(true);
    ASSERT_TRUE(t.renderer);
    SpriteCache& sprites = t.renderer->Sprites();
    const SpriteCache::Texture* back = sprites.Sprite("cardBack", {380, 520}, 0.5f);
    const SpriteCache::Texture* tile = sprites.Sprite("boardTile0", {250, 288}, 0.5f);
    ASSERT_TRUE(back && tile);
    EXPECT_EQ(back->texture, tile->texture) << "one page holds both";
    EXPECT_EQ(back->textureWidth, TexturePages::kPageSide);
    EXPECT_GE(back->page, 0);
    // The card back at this size is 190 x 260 texels; its shown part lies in the page where
    // the texture's origin says, inside the page and clear of the tile's.
    const SDL_Rect a{back->originX + back->shown.x, back->originY + back->shown.y, back->shown.w, back->shown.h};
    const SDL_Rect b{tile->originX + tile->shown.x, tile->originY + tile->shown.y, tile->shown.w, tile->shown.h};
    EXPECT_FALSE(SDL_HasIntersection(&a, &b));
    for (const SDL_Rect& r : {a, b}) {
        EXPECT_GE(r.x, 1);
        EXPECT_GE(r.y, 1);
        EXPECT_LE(r.x + r.w, TexturePages::kPageSide - 1);
        EXPECT_LE(r.y + r.h, TexturePages::kPageSide - 1);
    }
    // Art larger than a page part keeps a texture of its own.
    const SpriteCache::Texture* large = sprites.Sprite("cardBack", {380, 520}, 2.0f);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->page, -1);
    EXPECT_EQ(large->textureWidth, large->width);
    // The first art of a page lies in its top left corner, inside its border of one texel.
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.y, 1);
    // Art goes once it was not drawn in the frame before (kept for one frame here). The tile
    // kept, the card back's place goes to the next art that fits.
    sprites.EndFrame(1);
    sprites.Keep(*tile);
    sprites.EndFrame(1);
    EXPECT_EQ(sprites.Count(), 1u);
    const SpriteCache::Texture* crystal = sprites.Sprite("crystalValueBadge", {100, 100}, 0.5f);
    ASSERT_TRUE(crystal);
    EXPECT_EQ(t.renderer->Pages().Count(), 1u);
    EXPECT_EQ(crystal->originX + crystal->shown.x, 1);
    EXPECT_EQ(crystal->originY + crystal->shown.y, 1);
    // With nothing left in it, the page starts over from its top.
    sprites.EndFrame(1);
    sprites.EndFrame(1);
    EXPECT_EQ(sprites.Count(), 0u);
    const SpriteCache::Texture* last = sprites.Sprite("boardTile0", {250, 288}, 0.5f);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->originX + last->shown.x, 1);
    EXPECT_EQ(last->originY + last->shown.y, 1);
}

} // namespace
} // namespace tessmoor
