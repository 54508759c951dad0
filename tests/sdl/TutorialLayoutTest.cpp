// At every step of the tutorial, on phones, a tablet and a desktop window: what an arrow
// points at is on screen, and no bubble covers it. The bubbles are sized by the window's
// own text renderer, so their heights are those the player sees.
#include "GeometryCheck.h"
#include "core/GameController.h"
#include "sim/SimTutorial.h"
#include "tutorial/TutorialArrowController.h"
#include "tutorial/TutorialBubbleController.h"
#include "tutorial/TutorialController.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tessmoor {
namespace {

using namespace geometry;

struct ScreenCase {
    const char* name;
    int width, height;
    float dpi;
    const char* language;
};

class TutorialLayoutTest : public OffscreenTextTest<::testing::TestWithParam<ScreenCase>> {};

TEST_P(TutorialLayoutTest, ArrowTargetsAreOnScreenAndUncovered) {
    const ScreenCase screen = GetParam();
    const sim::Options options =
        WindowOptions("tutorial", screen.width, screen.height, screen.language, screen.dpi);
    sim::SimGame game(options, 11);
    auto booted = game.Boot();
    ASSERT_TRUE(booted.ok()) << booted.error();

    const Box visible = ShownBy(screen.width, screen.height);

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
