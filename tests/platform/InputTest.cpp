/*
 * Checks that fed input is held back until the next frame and read from there. Feeds gather in the
 * engine's Input, RunFrame turns them into that frame's state, and the getters read it until the
 * next frame. Touches, button edges, key presses and wheel movement last one frame; the pointer
 * position and the held state stay until fed anew. Each test therefore feeds first, runs a frame
 * and then reads.
 */
#include "platform/Input.h"

#include <vector>

#include "EngineFixture.h"

namespace tessmoor {
namespace {

class InputTest : public EngineFixture {
protected:
    Input& input() { return engine.input(); }
};

TEST_F(InputTest, FedTouchesAreReadInTheNextFrameWithTheirPhasesAndOnlyThen) {
    input().FeedTouches({{1, {10, 20}, TouchPhase::Began}, {2, {30, 40}, TouchPhase::Stationary}});
    EXPECT_EQ(input().TouchCount(), 0);
    engine.RunFrame();
    ASSERT_EQ(input().TouchCount(), 2);
    EXPECT_EQ(input().GetTouch(0).fingerId, 1);
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(input().GetTouch(1).position.y, 40);
    EXPECT_EQ(input().GetTouch(1).phase, TouchPhase::Stationary);
    // This feed leaves out finger 2, and the next frame drops it even though no end was fed: a
    // frame shows just the touches fed for it.
    input().FeedTouches({{1, {12, 20}, TouchPhase::Moved}});
    engine.RunFrame();
    ASSERT_EQ(input().TouchCount(), 1);
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Moved);
    for (TouchPhase end : {TouchPhase::Ended, TouchPhase::Canceled}) {
        input().FeedTouches({{1, {12, 20}, end}});
        engine.RunFrame();
        ASSERT_EQ(input().TouchCount(), 1);
        EXPECT_EQ(input().GetTouch(0).phase, end);
    }
    engine.RunFrame();
    EXPECT_EQ(input().TouchCount(), 0);
}

struct MouseFrame {
    std::vector<bool> feeds; // button states fed before the frame, in order
    // held is the last state fed; down and up record edges passed on the way, so both can be true
    // in one frame.
    bool down, held, up;
};

// Each vector runs as a test of its own with a new engine, so no button state carries over between
// the cases.
class InputMouseTest : public InputTest, public ::testing::WithParamInterface<std::vector<MouseFrame>> {};

TEST_P(InputMouseTest, EdgesAndTheHeldStateFollowWhatWasFed) {
    int frame = 0;
    for (const MouseFrame& f : GetParam()) {
        ++frame;
        for (bool pressed : f.feeds)
            input().FeedMouse({100, static_cast<float>(frame)}, pressed);
        engine.RunFrame();
        EXPECT_EQ(input().GetMouseButtonDown(0), f.down) << "frame " << frame;
        EXPECT_EQ(input().GetMouseButton(0), f.held) << "frame " << frame;
        EXPECT_EQ(input().GetMouseButtonUp(0), f.up) << "frame " << frame;
        EXPECT_FALSE(input().GetMouseButtonDown(1) || input().GetMouseButton(1) ||
                     input().GetMouseButtonUp(1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Presses, InputMouseTest,
    ::testing::Values(
        // Press, hold, release.
        std::vector<MouseFrame>{{{true}, true, true, false},
                                {{}, false, true, false},
                                {{true}, false, true, false},
                                {{false}, false, false, true},
                                {{}, false, false, false}},
        // A click inside one frame.
        std::vector<MouseFrame>{{{true, false}, true, false, true}, {{}, false, false, false}},
        // Released and pressed again between two frames.
        std::vector<MouseFrame>{{{true}, true, true, false}, {{false, true}, true, true, true}}));

TEST_F(InputTest, TheMousePositionAndTheBackKeyBelongToTheirFrame) {
    input().FeedMouse({320, 480}, false);
    input().FeedKeyDown(Key::Back);
    EXPECT_FALSE(input().GetKeyDown(Key::Back));
    engine.RunFrame();
    EXPECT_TRUE(input().GetKeyDown(Key::Back));
    EXPECT_FLOAT_EQ(input().MousePosition().x, 320);
    EXPECT_FLOAT_EQ(input().MousePosition().y, 480);
    engine.RunFrame();
    EXPECT_FALSE(input().GetKeyDown(Key::Back));
    // No position was fed for this frame, so the last one stays, while the key press is gone.
    EXPECT_FLOAT_EQ(input().MousePosition().x, 320);
}

TEST_F(InputTest, APressAndTheMovesAfterItInOneSlowFrameKeepWhereThePressWasAndTheWheel) {
    input().FeedMouse({100, 200}, false);
    input().FeedMouse({100, 200}, true);
    input().FeedMouse({140, 260}, true);
    input().FeedMouse({180, 320}, true);
    input().FeedMouseWheel(-1);
    input().FeedMouseWheel(-2);
    engine.RunFrame();
    EXPECT_TRUE(input().GetMouseButtonDown(0));
    // The press was at 100, 200 and the later feeds moved on to 180, 320; both places stay
    // readable. The wheel adds up: -1 and -2 give -3.
    EXPECT_FLOAT_EQ(input().MouseDownPosition().x, 100);
    EXPECT_FLOAT_EQ(input().MouseDownPosition().y, 200);
    EXPECT_FLOAT_EQ(input().MousePosition().x, 180);
    EXPECT_FLOAT_EQ(input().MouseWheel(), -3);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(input().MouseWheel(), 0) << "the wheel belongs to its frame";
}

TEST_F(InputTest, InputWaitingForTheNextFrameKeepsTheVirtualClockToOneStep) {
    Probe& owner = StartedProbe("owner");
    owner.Start([]() -> Co { co_await Wait(5); }());
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), 5);
    input().FeedMouse({0, 0}, true);
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), kStep);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), kStep) << "a held button needs every frame";
    input().FeedMouse({0, 0}, false);
    engine.RunFrame();
    // The release frame has run, so the clock may leap again: of the 5 s, two steps of 0.125 are
    // used and 4.75 are left.
    EXPECT_GT(engine.NextDeltaTime(), 4);
}

} // namespace
} // namespace tessmoor
