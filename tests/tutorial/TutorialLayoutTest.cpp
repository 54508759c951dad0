// At every step of the tutorial, on phones, a tablet and a desktop window: what an arrow
// points at is on screen, and no bubble covers it.
#include "core/GameController.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "sim/SimGame.h"
#include "sim/SimTutorial.h"
#include "tutorial/TutorialArrowController.h"
#include "tutorial/TutorialBubbleController.h"
#include "tutorial/TutorialController.h"

#include <algorithm>
#include <gtest/gtest.h>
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
};

class TutorialLayoutTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(TutorialLayoutTest, ArrowTargetsAreOnScreenAndUncovered) {
    const ScreenCase screen = GetParam();
    Preferences::Use(nullptr);
    sim::Options options;
    options.command = "tutorial";
    options.screenWidth = screen.width;
    options.screenHeight = screen.height;
    options.screenDpi = screen.dpi;
    sim::SimGame game(options, 11);
    auto booted = game.Boot();
    ASSERT_TRUE(booted.ok()) << booted.error();

    // The camera shows all 1536 units of the canvas' width, and at least its 2272 of height:
    // more on a screen taller than the canvas' shape.
    const float shownHeight = std::max(2272.0f, 1536.0f * screen.height / screen.width);
    Box visible;
    visible.Add({-768, -shownHeight / 2});
    visible.Add({768, shownHeight / 2});

    int arrowsChecked = 0;
    const auto look = [&](sim::SimGame& g) -> std::optional<std::string> {
        // The bubble's size and the arrows' fade settle within half a second.
        g.engine().RunFor(0.5);
        const TutorialController& t = *g.Controller().tutorialController;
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
}

INSTANTIATE_TEST_SUITE_P(Screens, TutorialLayoutTest,
                         ::testing::Values(ScreenCase{"Phone1080x1920", 1080, 1920, 440},
                                           ScreenCase{"TallPhone1080x2340", 1080, 2340, 420},
                                           ScreenCase{"Tablet1536x2048", 1536, 2048, 264},
                                           ScreenCase{"Desktop1600x900", 1600, 900, 96}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessmoor
