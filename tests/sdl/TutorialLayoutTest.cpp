// At every step of the tutorial, on phones, a tablet and a desktop window: what an arrow
// points at is on screen, and no bubble covers it. The bubbles are sized by the window's
// own text renderer, so their heights are those the player sees.
#include "core/GameController.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/sdl/CanvasFit.h"
#include "platform/sdl/SdlRenderer.h"
#include "sim/SimGame.h"
#include "sim/SimTutorial.h"
#include "tutorial/TutorialArrowController.h"
#include "tutorial/TutorialBubbleController.h"
#include "tutorial/TutorialController.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace tessmoor {
namespace {

struct Box {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    bool Empty() const { return left > right; }
    void Add(Vec2 p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    bool Overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    bool Inside(const Box& o) const {
        return left >= o.left && right <= o.right && bottom >= o.bottom && top <= o.top;
    }
    std::string Text() const {
        std::ostringstream s;
        s << "[" << left << ".." << right << "] x [" << bottom << ".." << top << "]";
        return s.str();
    }
};

// The world box of everything the node and its active children draw.
void AddDrawn(const Node& node, Box& box) {
    if (!node.ActiveInHierarchy())
        return;
    if (node.drawable.kind == DrawKind::Sprite || node.drawable.kind == DrawKind::Text) {
        const Affine2 m = node.WorldMatrix();
        const Vec2 half{node.drawable.size.x / 2, node.drawable.size.y / 2};
        for (Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{-half.x, half.y}, Vec2{half.x, half.y}})
            box.Add(m.Apply(corner));
    }
    for (const auto& child : node.Children())
        AddDrawn(*child, box);
}

Box Drawn(const Node& node) {
    Box box;
    AddDrawn(node, box);
    return box;
}

struct ScreenCase {
    const char* name;
    int width, height;
    float dpi;
    const char* language;
};

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TutorialLayoutTest : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(target_, nullptr);
        // The renderer puts its text measure in place for as long as it lives.
        auto renderer = SdlRenderer::CreateOffscreen(target_, kFont);
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        renderer_ = std::move(renderer).value();
    }
    void TearDown() override {
        renderer_.reset();
        SDL_FreeSurface(target_);
        TTF_Quit();
    }

    SDL_Surface* target_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

TEST_P(TutorialLayoutTest, ArrowTargetsAreOnScreenAndUncovered) {
    const ScreenCase screen = GetParam();
    Preferences::Use(nullptr);
    sim::Options options;
    options.command = "tutorial";
    options.screenWidth = screen.width;
    options.screenHeight = screen.height;
    options.screenDpi = screen.dpi;
    options.language = screen.language;
    sim::SimGame game(options, 11);
    auto booted = game.Boot();
    ASSERT_TRUE(booted.ok()) << booted.error();

    // The camera shows at least the canvas' 1536 units of width and 2272 of height: more
    // height on a screen taller than the canvas' shape, more width (up to the view's
    // limit) on a broader one.
    const float shownHeight = std::max(2272.0f, 1536.0f * screen.height / screen.width);
    const float shownWidth = std::min(shownHeight * screen.width / screen.height, kMaxViewWidth);
    Box visible;
    visible.Add({-shownWidth / 2, -shownHeight / 2});
    visible.Add({shownWidth / 2, shownHeight / 2});

    int arrowsChecked = 0;
    float firstBubbleHeight = 0;
    const auto look = [&](sim::SimGame& g) -> std::optional<std::string> {
        // The bubble's size and the arrows' fade settle within half a second.
        g.engine().RunFor(0.5);
        const TutorialController& t = *g.Controller().tutorialController;
        if (firstBubbleHeight == 0 && !t.tutorialBubbles.empty())
            firstBubbleHeight = t.tutorialBubbles.front()->frame->drawable.size.y;
        for (const auto& pointing : t.arrowTargets) {
            if (!pointing.arrow || !pointing.target)
                return std::string("an arrow or its target is gone while shown");
            const Box target = Drawn(*pointing.target);
            // The arrow itself; its soft glow may reach past the edge.
            const Box arrow = Drawn(*pointing.arrow->arrowIcon);
            const std::string what = pointing.target->Name();
            if (target.Empty() || !target.Inside(visible))
                return what + " at " + target.Text() + " is not on the screen " + visible.Text();
            if (!arrow.Inside(visible))
                return "the arrow to " + what + " at " + arrow.Text() + " leaves the screen";
            for (const auto& bubble : t.tutorialBubbles) {
                const Box cover = Drawn(bubble->node());
                if (cover.Overlaps(target))
                    return "the bubble " + cover.Text() + " covers " + what + " at " + target.Text();
            }
            ++arrowsChecked;
        }
        for (const auto& bubble : t.tutorialBubbles)
            if (!Drawn(bubble->node()).Inside(visible))
                return "the bubble " + Drawn(bubble->node()).Text() + " leaves the screen";
        return std::nullopt;
    };
    const auto played = sim::PlayTutorial(game, {}, look);
    ASSERT_TRUE(played.ok()) << played.error();
    // Every step that shows arrows was looked at: powercrystals 1 alone has six.
    EXPECT_GT(arrowsChecked, 40);
    // The welcome text takes three lines of the 46-unit font in the bubble's 920 units.
    EXPECT_GT(firstBubbleHeight, 3 * 46.0f + 20);
}

INSTANTIATE_TEST_SUITE_P(Screens, TutorialLayoutTest,
                         ::testing::Values(ScreenCase{"Phone1080x1920", 1080, 1920, 440, "English"},
                                           ScreenCase{"TallPhone1080x2340", 1080, 2340, 420, "English"},
                                           ScreenCase{"Tablet1536x2048", 1536, 2048, 264, "English"},
                                           ScreenCase{"Desktop1600x900", 1600, 900, 96, "English"},
                                           // The German texts are the longer ones.
                                           ScreenCase{"Phone1080x1920German", 1080, 1920, 440, "German"},
                                           ScreenCase{"TallPhone1080x2340German", 1080, 2340, 420, "German"},
                                           ScreenCase{"Tablet1536x2048German", 1536, 2048, 264, "German"},
                                           ScreenCase{"Desktop1600x900German", 1600, 900, 96, "German"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessmoor
