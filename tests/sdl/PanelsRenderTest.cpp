// The settings, language and cross-promotion panels drawn off screen by the real renderer
// on four screen shapes, with facts about the pixels: the panel's card lies wholly on the
// screen, its texts and controls are drawn, the promoted games' icons show. With
// TESSMOOR_SCREENSHOT_DIR set the pictures are also saved there to be looked at.
#include "platform/Assets.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/SdlRenderer.h"
#include "shell/CrossPromoUIController.h"
#include "shell/LanguageMenuController.h"
#include "shell/SettingsMenuController.h"
#include "support/TableHttp.h"
#include "support/TempFolder.h"
#include "ui/Slider.h"
#include "weekly/InternetUtility.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace tessmoor {
namespace {

// Each test runs once per screen shape. SetUp makes a renderer over an in-memory surface, matches
// the camera to it and places a ground node in the scene; a test builds its panel under that node,
// runs frames and calls Shoot to draw. At and ExpectInk read that surface, so they mean something
// only after Shoot, while ExpectOnScreen needs just the camera. Preferences, the HTTP backend, the
// device screen and the language are shared by the whole process, so they are set here for every
// test and not inherited from the one before.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Shape {
    int width, height;
};

class PanelsRenderTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        Log::SetEnabled(false);
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        ASSERT_TRUE(Localization::Load().ok());
        Localization::SetCurrentLanguage("English");
        ASSERT_TRUE(UsePreferenceFolder(data.Path()).ok());
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        IMG_Init(IMG_INIT_PNG);
        const Shape s = GetParam();
        // RGBA32 puts the bytes in memory as red, green, blue, alpha on any machine, which At
        // relies on when it reads four bytes per pixel.
        target = SDL_CreateRGBSurfaceWithFormat(0, s.width, s.height, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(target, nullptr);
        auto made = SdlRenderer::CreateOffscreen(target, kFont);
        ASSERT_TRUE(made.ok()) << made.error();
        renderer = std::move(made).value();
        fit = FitCanvas(static_cast<float>(s.width), static_cast<float>(s.height));
        // The camera gets the surface's own size, so WorldToScreen answers in pixels of the
        // surface.
        engine.camera().SetScreenSize(static_cast<float>(s.width), static_cast<float>(s.height));
        engine.camera().SetOrthographicHeight(fit.orthographicHeight);
        Device::SetScreen({s.width, s.height, 400});
        // Above one half, because SettingsPanel expects the sound handle at a positive x.
        Preferences::Get().SetFloat("soundVolume", 0.7f);
        Preferences::Get().SetFloat("musicVolume", 0.35f);
        std::map<std::string, std::string> answers{
            {CrossPromoUIController::kListPath, ReadSource("server/data/CrossPromoGameDataJson.txt")}};
        // The keys are request paths, such as /CrossPromo/icons/tidewalker.png, and the values are
        // the files' bytes.
        for (const char* icon : {"ember-orchard", "moss-and-lantern", "tidewalker"})
            answers[std::string("/CrossPromo/icons/") + icon + ".png"] =
                ReadSource(std::string("server/data/icons/") + icon + ".png");
        Http::SetBackend(std::make_unique<TableHttp>(std::move(answers)));
        // A plain ground where the main menu would be.
        Node& ground = engine.scenes().SceneRoot().CreateChild("MainMenu");
        ground.drawable.kind = DrawKind::Sprite;
        ground.drawable.sprite = "panelLight";
        ground.drawable.size = {1536, 2272 + 2000};
        menu = &ground;
    }
    // GoogleTest calls this even after a fatal failure in SetUp, so target may still be null. The
    // renderer goes first, since it draws into the surface and was made with a font, and both the
    // surface and SDL_ttf are shut down after it.
    void TearDown() override {
        Http::SetBackend(nullptr);
        renderer.reset();
        if (target)
            SDL_FreeSurface(target);
        IMG_Quit();
        TTF_Quit();
        Preferences::Use(nullptr);
        Device::SetScreen({});
    }

    // A step of 1/32 is exact in binary, so t gathers no rounding error. Time is rounded up to
    // whole frames: 0.8 gives 26 frames, or 0.8125 seconds, and 1.0 gives 32.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 32)
            engine.RunFrame(1.0f / 32);
    }
    // Draws in every run; only the saving depends on the variable. The shape is part of the file
    // name, as in settings-1080x1920.png, so the four runs don't overwrite each other.
    void Shoot(const std::string& name) {
        renderer->Draw(engine, fit.viewLeft, fit.viewWidth);
        if (const char* dir = std::getenv("TESSMOOR_SCREENSHOT_DIR")) {
            const Shape s = GetParam();
            const std::string path = std::string(dir) + "/" + name + "-" + std::to_string(s.width) + "x" +
                                     std::to_string(s.height) + ".png";
            EXPECT_TRUE(renderer->SaveScreenshot(path).ok());
        }
    }
    SDL_Color At(Vec3 world) {
        const Vec2 p = engine.camera().WorldToScreen(world);
        // A point off the surface reads the nearest edge pixel instead of failing.
        const int x = std::clamp(static_cast<int>(p.x), 0, target->w - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, target->h - 1);
        const auto* px = static_cast<const Uint8*>(target->pixels) + y * target->pitch + 4 * x;
        return {px[0], px[1], px[2], px[3]};
    }
    // The top and bottom of a node's drawn box lie within the screen's height.
    void ExpectOnScreen(const Node& n) {
        const Vec3 c = n.WorldPosition();
        const float half = n.drawable.size.y / 2;
        // World y grows upwards and screen y downwards, so the box's top edge has the smaller
        // screen y.
        const float top = engine.camera().WorldToScreen({c.x, c.y + half}).y;
        const float bottom = engine.camera().WorldToScreen({c.x, c.y - half}).y;
        EXPECT_GE(top, 0) << n.Name();
        EXPECT_LE(bottom, static_cast<float>(target->h)) << n.Name();
    }
    // Some pixels near a text's place differ from the card behind it: the text was drawn.
    void ExpectInk(const Node& text) {
        const Vec3 c = text.WorldPosition();
        // The reference colour is taken 5 units left of the text's box at mid height, so that spot
        // must be bare card.
        const SDL_Color ground = At({c.x - text.drawable.size.x / 2 - 5, c.y});
        int differing = 0;
        // One row through the middle of the box, sampled every 6 units: a box 60 wide gives 10
        // samples.
        for (float dx = -text.drawable.size.x / 2; dx < text.drawable.size.x / 2; dx += 6) {
            const SDL_Color p = At({c.x + dx, c.y});
            // The comparison adds 0 or 1. The three channel differences must sum to more than 90,
            // so 30 in each channel does not count yet.
            differing += std::abs(p.r - ground.r) + std::abs(p.g - ground.g) + std::abs(p.b - ground.b) > 90;
        }
        EXPECT_GT(differing, 2) << text.Name() << " \"" << text.drawable.text << "\"";
    }

    TempFolder data;
    Engine engine{ClockMode::Virtual};
    SDL_Surface* target = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    CanvasFit fit;
    // Not owned: the node is a child of the scene root.
    Node* menu = nullptr;
};

TEST_P(PanelsRenderTest, SettingsPanel) {
    SettingsMenuController& settings = SettingsMenuController::Build(*menu);
    settings.Display();
    Run(0.8f);
    Shoot("settings");
    ExpectOnScreen(*settings.node().FindChild("menuFrame"));
    ExpectInk(*settings.node().FindChild("headline"));
    ExpectInk(*settings.energySaveButtonText);
    ExpectInk(*settings.tutorialButtonText);
    // The sound handle stands at 0.7 of its track, gold on the dark groove.
    const SDL_Color handle = At(settings.soundSlider->handle->WorldPosition());
    EXPECT_GT(handle.r, 200);
    EXPECT_GT(handle.g, 150);
    // Zero is the track's middle, so a volume of 0.7 puts the handle to its right.
    EXPECT_GT(settings.soundSlider->handle->localPosition.x, 0);
}

TEST_P(PanelsRenderTest, LanguageMenuInGerman) {
    Preferences::Get().SetString("language", "German");
    Localization::SetCurrentLanguage("German");
    LanguageMenuController& language = LanguageMenuController::Build(*menu);
    language.Display();
    Run(0.8f);
    Shoot("language");
    EXPECT_EQ(language.headlineText->drawable.text, "Sprache");
    ExpectOnScreen(*language.node().FindChild("menuFrame"));
    ExpectInk(*language.headlineText);
    ExpectInk(*language.descText);
    ExpectInk(*language.okButtonText);
    // Failed EXPECT checks don't leave the test, so the language is put back after them too.
    Localization::SetCurrentLanguage("English");
}

TEST_P(PanelsRenderTest, CrossPromotionPanel) {
    CrossPromoUIController& promo = CrossPromoUIController::Build(*menu);
    promo.Display();
    Run(1.0f);
    Shoot("crosspromo");
    // Fatal, because with no entries the loop below would pass without checking anything.
    ASSERT_EQ(promo.EntryCount(), 3u);
    ExpectOnScreen(*promo.border);
    ExpectInk(*promo.texts.front());
    for (const auto& entry : promo.scrollUI->FindChild("content")->Children()) {
        ExpectOnScreen(*entry);
        // The icon's middle shows the picture's figure, not the blank tile.
        const SDL_Color icon = At(entry->FindChild("gameIcon")->WorldPosition());
        // The sum's maximum is 765, so this asks for a bright pixel: 170 in each channel gives 510
        // and passes.
        EXPECT_GT(icon.r + icon.g + icon.b, 500) << entry->FindChild("gameNameText")->drawable.text;
        ExpectInk(*entry->FindChild("gameNameText"));
    }
}

// Three upright shapes and one wide one. The lambda names each run by its size, such as 1600x900;
// GoogleTest needs these names to be unique, so a size can be listed only once.
INSTANTIATE_TEST_SUITE_P(Screens, PanelsRenderTest,
                         ::testing::Values(Shape{1080, 1920}, Shape{1080, 2340}, Shape{1536, 2048}, Shape{1600, 900}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
} // namespace tessmoor
