// The chaos selection screen drawn off screen by the real renderer: what the player must see
// of the list under its plates. With TESSMOOR_RENDER_DIR set, the frames are kept as PNGs.
#include "chaos/ChaosDeckFixture.h"
#include "chaos/CardsMenuController.h"
#include "chaos/ChaosMenuController.h"
#include "chaos/MenuSceneFixture.h"
#include "core/Card.h"
#include "core/HexTile.h"
#include "platform/Localization.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/SdlRenderer.h"
#include "ui/ScrollView.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <cstdlib>

namespace tessmoor {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class CardScreenRenderTest : public MenuSceneFixture {
protected:
    static constexpr int kWidth = 768, kHeight = 1136;

    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        auto renderer = SdlRenderer::CreateOffscreen(target_, kFont);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        renderer_ = std::move(renderer).value();
        fit_ = FitCanvas(kWidth, kHeight);
        engine.camera().SetScreenSize(kWidth, kHeight);
        engine.camera().SetOrthographicHeight(fit_.orthographicHeight);
        ASSERT_TRUE(Localization::Load().ok());
        Localization::SetCurrentLanguage("English");
    }
    void TearDown() override {
        renderer_.reset();
        SDL_FreeSurface(target_);
        TTF_Quit();
    }
    void Render(const char* name) {
        renderer_->Draw(engine, fit_.viewLeft, fit_.viewWidth);
        if (const char* dir = std::getenv("TESSMOOR_RENDER_DIR"))
            IMG_SavePNG(target_, (std::string(dir) + "/" + name + ".png").c_str());
    }
    int Luma(Vec3 world) {
        const Vec2 p = engine.camera().WorldToScreen(world);
        const auto* row = static_cast<const Uint8*>(target_->pixels) + static_cast<int>(p.y) * target_->pitch;
        const Uint8* px = row + 4 * static_cast<int>(p.x);
        return (299 * px[0] + 587 * px[1] + 114 * px[2]) / 1000;
    }

    SDL_Surface* target_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    CanvasFit fit_;
};

TEST_F(CardScreenRenderTest, CardsShowInTheListWindowAndHideUnderItsPlates) {
    std::vector<ChaosDeckInfo> half = WholeChaosDeck();
    for (int k = 18; k < 36; ++k)
        half[static_cast<std::size_t>(k)].isInUse = false;
    persistent->generalSaveData.chaosDeck = half;
    ChaosMenuController& menu = ChaosMenuController::Build(Root());
    menu.Display();
    Wait(1.0f);
    Render("chaos-half");
    // The first card's ability panel shows in the window, in the card's colour.
    Card& first = *menu.currentDisplayedCards[0];
    const Vec3 text = first.node().WorldPosition() + Vec3{0, -150};
    EXPECT_GT(Luma(text), 100);
    // Scrolled up under the header plate, the same place is the plate's dark blue.
    menu.scrollUI->SetScrollPosition(900);
    engine.RunFrame(engine.FixedStep());
    Render("chaos-scrolled");
    const Vec3 covered = first.node().WorldPosition() + Vec3{0, -150};
    ASSERT_GT(covered.y, menu.scrollUI->viewTop);
    EXPECT_LT(Luma(covered), 90);

    // The free gods of a kingdom stand in their places; one dragged onto a card stands on it.
    menu.scrollUI->SetScrollPosition(0);
    menu.UpdateGodsWithIndex(3);
    Wait(0.3f);
    const Vec3 home = menu.godSelectionList[18].hexTile->node().WorldPosition();
    Finger().Drag(home, first.node().WorldPosition());
    Wait(0.5f);
    Render("chaos-desert");
    EXPECT_EQ(menu.godSelectionList[18].currentCard.Get(), &first);
}

TEST_F(CardScreenRenderTest, TheLibraryShowsTheChosenKingdomsGodsAndCards) {
    CardsMenuController& library = CardsMenuController::Build(Root());
    library.Display();
    Wait(1.0f);
    Render("library-fire");
    library.UpdateGodsWithIndex(1);
    Wait(0.5f);
    Render("library-water");
    // The god row shows Water figures now, blue at their bodies.
    const Vec3 god = library.currentDisplayedGods[0]->node().WorldPosition() + Vec3{0, -10};
    const Vec2 p = engine.camera().WorldToScreen(god);
    const auto* px = static_cast<const Uint8*>(target_->pixels) + static_cast<int>(p.y) * target_->pitch +
                     4 * static_cast<int>(p.x);
    EXPECT_GT(px[2] - px[0], 40) << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
}

} // namespace
} // namespace tessmoor
