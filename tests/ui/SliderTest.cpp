#include "ui/Slider.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/EngineFixture.h"
#include "ui/UIUtility.h"

namespace tessmoor {
namespace {

// The default camera maps one screen pixel to one world unit, the world origin at the
// screen's centre (768, 1136), y up. The slider stands at world y 200, its track running
// from world x -300 (value 0) to 300 (value 1).
class SliderTest : public EngineFixture {
protected:
    SliderTest() : slider(Slider::Build(engine.scenes().SceneRoot(), "slider", {0, 200}, 600, 10)) {
        slider.onValueChanged = [this](float v) { heard.push_back(v); };
        engine.RunFrame();
    }
    static Vec2 Screen(float worldX, float worldY = 200) { return {worldX + 768, 1136 - worldY}; }
    void Mouse(float worldX, bool down, float worldY = 200) {
        engine.input().FeedMouse(Screen(worldX, worldY), down);
        engine.RunFrame();
    }
    void Finger(int id, float worldX, TouchPhase phase, float worldY = 200) {
        engine.input().FeedTouches({Touch{id, Screen(worldX, worldY), phase}});
        engine.RunFrame();
    }

    Slider& slider;
    std::vector<float> heard;
};

TEST_F(SliderTest, TheMouseTakesTheHandleAndDragsItAlongTheTrackUntilReleased) {
    Mouse(150, true);
    EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
    EXPECT_TRUE(slider.IsDragging());
    // Held, the handle follows even off the track's touch area, clamped at its ends.
    Mouse(-60, true, 900);
    EXPECT_FLOAT_EQ(slider.Value(), 0.4f);
    Mouse(5000, true);
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    Mouse(-300, false);
    EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
    EXPECT_FALSE(slider.IsDragging());
    // Moving the free mouse changes nothing.
    Mouse(100, false);
    EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
    EXPECT_EQ(heard, (std::vector<float>{0.75f, 0.4f, 1.0f, 0.0f}));
    // The handle stands over the value, the fill reaches it from the track's left end.
    EXPECT_FLOAT_EQ(slider.handle->localPosition.x, -300);
    Mouse(0, true);
    Mouse(0, false);
    EXPECT_FLOAT_EQ(slider.handle->localPosition.x, 0);
    EXPECT_FLOAT_EQ(slider.fill->localPosition.x - slider.fill->drawable.size.x / 2, -300 - Slider::kTrackHeight / 2);
}

TEST_F(SliderTest, APressBesideTheSliderOrOnADisabledOneMovesNothing) {
    Mouse(150, true, 400); // above the touch area
    Mouse(150, false, 400);
    Mouse(450, true); // right of it
    Mouse(450, false);
    slider.node().collider->enabled = false;
    Mouse(150, true);
    Mouse(150, false);
    slider.node().collider->enabled = true;
    slider.interactable = false;
    Mouse(150, true);
    Mouse(150, false);
    EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
    EXPECT_TRUE(heard.empty());
}

TEST_F(SliderTest, ASliderOnAPanelStaysOnWhenTheControlsBehindAreTurnedOff) {
    UIUtility::ToggleButtons(false, UIUtility::kButtonTag);
    Mouse(150, true);
    Mouse(150, false);
    EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
}

TEST_F(SliderTest, OnlyTheFingerThatTookTheHandleMovesIt) {
    Finger(3, -150, TouchPhase::Began);
    EXPECT_FLOAT_EQ(slider.Value(), 0.25f);
    engine.input().FeedTouches({Touch{7, Screen(300), TouchPhase::Began}, Touch{3, Screen(0), TouchPhase::Moved}});
    engine.RunFrame();
    EXPECT_FLOAT_EQ(slider.Value(), 0.5f);
    Finger(3, 150, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
    EXPECT_FALSE(slider.IsDragging());
    // A finger that vanishes without a last phase lets go and moves nothing more.
    Finger(4, -300, TouchPhase::Began);
    engine.RunFrame();
    Finger(4, 300, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
    // A cancelled touch keeps the value it had.
    Finger(5, 300, TouchPhase::Began);
    Finger(5, -300, TouchPhase::Canceled);
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
}

TEST_F(SliderTest, ValuesAreClampedSnappedAndHeardOncePerChange) {
    slider.SetValue(0.3f);
    slider.SetValue(0.3f);
    slider.SetValue(7);
    slider.SetValue(-2);
    slider.SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(heard, (std::vector<float>{0.3f, 1.0f, 0.0f}));
    slider.SetValueWithoutNotify(0.6f);
    EXPECT_FLOAT_EQ(slider.Value(), 0.6f);
    EXPECT_EQ(heard.size(), 3u);

    // A slider over whole numbers (the language index) snaps to the nearest one.
    heard.clear();
    slider.wholeNumbers = true;
    slider.maxValue = 1;
    Mouse(-20, true);
    EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
    Mouse(20, true);
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    Mouse(280, false);
    EXPECT_EQ(heard, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(slider.handle->localPosition.x, 300);
}

} // namespace
} // namespace tessmoor
