// Known states of the game scene drawn off screen by the real renderer, and facts about
// the pixels: what the player must be able to see, not whole-image equality.
#include "core/DraftSceneFixture.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <SDL_ttf.h>

namespace tessmoor {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Rgb {
    int r, g, b;
    int Luma() const { return (299 * r + 587 * g + 114 * b) / 1000; }
};

class OffscreenRenderTest : public DraftSceneFixture {
protected:
    static constexpr int kWidth = 768, kHeight = 1136;

    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(target_, nullptr);
        auto renderer = SdlRenderer::CreateOffscreen(target_, kFont);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        renderer_ = std::move(renderer).value();
        fit_ = FitCanvas(kWidth, kHeight);
        engine.camera().SetScreenSize(kWidth, kHeight);
        engine.camera().SetOrthographicHeight(fit_.orthographicHeight);
    }
    void TearDown() override {
        renderer_.reset();
        SDL_FreeSurface(target_);
        TTF_Quit();
    }

    void Render() { renderer_->Draw(engine, fit_.viewLeft, fit_.viewWidth); }
    Rgb At(Vec3 world) {
        const Vec2 p = engine.camera().WorldToScreen(world);
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << "," << y;
        const auto* row =
            static_cast<const Uint8*>(target_->pixels) + std::clamp(y, 0, kHeight - 1) * target_->pitch;
        const Uint8* px = row + 4 * std::clamp(x, 0, kWidth - 1);
        return {px[0], px[1], px[2]};
    }
    void RunSeconds(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 64)
            engine.RunFrame(1.0f / 64);
    }

    SDL_Surface* target_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    CanvasFit fit_;
};

TEST_F(OffscreenRenderTest, HighlightedTileIsTintedBlue) {
    HexTile* lit = board->gridHexTiles[7];
    HexTile* plain = board->gridHexTiles[9];
    lit->hexTileUI->ShowHighlight(0);
    plain->hexTileUI->HideHighlight(0);
    Render();
    // Above the icons, in the hexagon's upper half, and by its rim.
    for (Vec3 offset : {Vec3{0, 60}, Vec3{0, 120}, Vec3{-100, 30}}) {
        const Rgb a = At(lit->node().WorldPosition() + offset);
        const Rgb b = At(plain->node().WorldPosition() + offset);
        EXPECT_GT((a.b - a.r) - (b.b - b.r), 25)
            << "lit " << a.r << "," << a.g << "," << a.b << " plain " << b.r << "," << b.g << "," << b.b
            << " at " << offset.x << "," << offset.y;
    }
    // The plain tile is the pale slate of the board, not a stand-in shape.
    const Rgb b = At(plain->node().WorldPosition() + Vec3{0, 60});
    EXPECT_GT(b.Luma(), 170);
    EXPECT_LT(b.Luma(), 250);
}

TEST_F(OffscreenRenderTest, LockedCardShowsItsOverlayAndLock) {
    StartDraft();
    Card* locked = SlotCard(0);
    Card* open = SlotCard(1);
    ASSERT_TRUE(locked && open);
    locked->cardUI->ShowLock(true, false);
    RunSeconds(0.5f);
    Render();
    // The ability text area: darkened under the overlay.
    const Vec3 textArea{120, -200};
    const Rgb dark = At(locked->node().WorldPosition() + textArea);
    const Rgb bright = At(open->node().WorldPosition() + textArea);
    EXPECT_LT(dark.Luma(), bright.Luma() * 6 / 10) << dark.Luma() << " vs " << bright.Luma();
    // The white body of the padlock in the card's middle.
    const Rgb lock = At(locked->cardUI->lockIcon->WorldPosition() + Vec3{-30, -20});
    EXPECT_GT(std::min({lock.r, lock.g, lock.b}), 200) << lock.r << "," << lock.g << "," << lock.b;
    const Rgb noLock = At(open->cardUI->lockIcon->WorldPosition() + Vec3{-30, -20});
    EXPECT_LT(std::min({noLock.r, noLock.g, noLock.b}), 200);
}

TEST_F(OffscreenRenderTest, GodFiguresShowTheirKingdomsColour) {
    HexTile* fireTile = board->gridHexTiles[7];
    HexTile* waterTile = board->gridHexTiles[11];
    auto standOn = [&](HexTile* tile, KingdomType kingdom, GodName look) {
        Node& n = Pool().Take(HexTile::kTemplateName, engine.scenes().SceneRoot());
        n.GetComponent<HexTile>()->Setup(false);
        n.SetWorldPosition(tile->node().WorldPosition());
        HexTileUI& ui = *n.GetComponent<HexTileUI>();
        ui.SetupGod(kingdom, look, 5);
        ui.MoveToLayer(100);
        return &n;
    };
    Node* fire = standOn(fireTile, KingdomType::Fire, GodName::Fire0);
    Node* water = standOn(waterTile, KingdomType::Water, GodName::Water0);
    Render();
    const Rgb f = At(fire->WorldPosition() + Vec3{-50, -35});
    const Rgb w = At(water->WorldPosition() + Vec3{-50, -35});
    EXPECT_GT(f.r - f.b, 60) << f.r << "," << f.g << "," << f.b;
    EXPECT_GT(w.b - w.r, 60) << w.r << "," << w.g << "," << w.b;
}

TEST_F(OffscreenRenderTest, TextMarkupChangesWhatIsDrawn) {
    SdlText& text = renderer_->Texts();
    // The floater's sign is smaller than the digit, and an icon takes room in a line.
    EXPECT_LT(text.MeasurePixels("<size=75%>+<size=100%>", 100, 0).x, text.MeasurePixels("+", 100, 0).x);
    EXPECT_GT(text.MeasurePixels("a <sprite=\"kingdomIcons\" index=3 tint=1>", 100, 0).x,
              text.MeasurePixels("a ", 100, 0).x + 60);
    // Wrapped to a width, a sentence takes more lines and no more than that width.
    const Vec2 one = text.MeasurePixels("Gains 1 for each free adjacent tile.", 40, 0);
    const Vec2 wrapped = text.MeasurePixels("Gains 1 for each free adjacent tile.", 40, 200);
    EXPECT_LE(wrapped.x, 200);
    EXPECT_GE(wrapped.y, one.y * 3);
    // An icon and the text that touches it stay on one line: "a" alone, then the rest.
    const std::string icon = "<sprite=\"kingdomIcons\" index=3 tint=1>";
    const Vec2 glued = text.MeasurePixels("a bbbb" + icon + "-cc", 40, 0);
    const Vec2 word = text.MeasurePixels("bbbb" + icon + "-cc", 40, 0);
    const Vec2 wrapped2 = text.MeasurePixels("a bbbb" + icon + "-cc", 40, static_cast<int>(glued.x) - 4);
    EXPECT_FLOAT_EQ(wrapped2.y, one.y * 2);
    EXPECT_FLOAT_EQ(wrapped2.x, word.x);
    // A line that ends where a space would go breaks there, and the words keep apart:
    // "aaaa bbbb" wrapped just short of its width is two lines of one word each.
    const Vec2 twoWords = text.MeasurePixels("aaaa bbbb", 40, 0);
    const Vec2 aaaa = text.MeasurePixels("aaaa", 40, 0), bbbb = text.MeasurePixels("bbbb", 40, 0);
    const Vec2 split = text.MeasurePixels("aaaa bbbb", 40, static_cast<int>(aaaa.x) + 2);
    EXPECT_FLOAT_EQ(split.y, twoWords.y * 2);
    EXPECT_FLOAT_EQ(split.x, std::max(aaaa.x, bbbb.x));
    // Shrinking to fit keeps the text inside its box.
    const SdlText::Rendered* fitted =
        text.Get("Gains 1 for each free adjacent tile.", 40, TextAlign::Center, 200, 60);
    ASSERT_NE(fitted, nullptr);
    EXPECT_LE(fitted->height, 60);
    EXPECT_LT(fitted->pixelSize, 40);
}

// The contrast of two colours as the web's accessibility guidelines define it (1 to 21).
double Contrast(Rgb a, Rgb b) {
    const auto luminance = [](Rgb c) {
        const auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST_F(OffscreenRenderTest, TilePricesReadOnBadgesThatTellPayableFromNot) {
    HexTile* payable = board->gridHexTiles[7];
    HexTile* unpayable = board->gridHexTiles[9];
    payable->hexTileUI->ShowPrice(1, true, 0);
    unpayable->hexTileUI->ShowPrice(3, false, 0);
    RunSeconds(0.1f);
    Render();
    Rgb faces[2]{};
    for (int i = 0; i < 2; ++i) {
        HexTile* tile = i == 0 ? payable : unpayable;
        SCOPED_TRACE(i == 0 ? "payable" : "unpayable");
        const Vec3 centre = tile->hexTileUI->priceBadge->WorldPosition();
        // The badge's face beside the number, and the number's strongest pixel.
        faces[i] = At(centre + Vec3{-36, 0});
        double best = 1;
        for (float dx = -14; dx <= 14; dx += 2)
            for (float dy = -20; dy <= 20; dy += 2)
                best = std::max(best, Contrast(faces[i], At(centre + Vec3{dx, dy})));
        EXPECT_GE(best, 4.5) << "face " << faces[i].r << "," << faces[i].g << "," << faces[i].b;
    }
    // A price the gem pays is blue, one it does not pay is a dark grey: far apart at a glance.
    EXPECT_GT(faces[0].b - faces[0].r, 80);
    EXPECT_LT(std::abs(faces[1].b - faces[1].r), 40);
    EXPECT_GT(faces[0].Luma() - faces[1].Luma(), 30);
}

TEST_F(OffscreenRenderTest, ArtIsReusedThroughSmallScaleChanges) {
    SpriteCache& sprites = renderer_->Sprites();
    ASSERT_NE(sprites.Sprite("cardBack", {380, 520}, 0.55f), nullptr);
    const auto made = sprites.Rasterised();
    // A card growing to 1.05 while selected keeps its texture.
    EXPECT_NE(sprites.Sprite("cardBack", {380, 520}, 0.55f * 1.05f), nullptr);
    EXPECT_EQ(sprites.Rasterised(), made);
    EXPECT_EQ(sprites.Sprite("noSuchSprite", {10, 10}, 1), nullptr);
    EXPECT_EQ(SpriteCache::Bucket(1.0f), 1.0f);
    EXPECT_GE(SpriteCache::Bucket(1.1f), 1.1f);
    EXPECT_LT(SpriteCache::Bucket(1.1f), 1.1f * 1.19f);
}

} // namespace
} // namespace tessmoor
