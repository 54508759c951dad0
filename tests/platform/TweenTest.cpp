/*
 * Checks the easing curves by themselves, then makes tweens on nodes in an engine stepped by hand
 * and compares the fields they write, frame by frame, with values worked out beforehand. A tween
 * first advances in the frame after it is made, so a test makes it, runs frames whose lengths add
 * up to a known share of its duration, and looks at the node, the callbacks and the handle. The
 * tests share the fixture's engine, whose tween system holds the running tweens and the flag for
 * seen looks. Later tests end tweens from outside, through kills, destroyed nodes and nodes
 * returned to a pool, or let sequences wait for them.
 */
#include "platform/Tween.h"

#include <cmath>
#include <string>

#include "EngineFixture.h"
#include "platform/ObjectPool.h"

namespace tessmoor {
namespace {

// ---- Eases ----

struct EaseCase {
    Ease ease;
    const char* name;
    float half; // the curve's value at t = 0.5, from its textbook formula
};

// Needs no engine: Evaluate is called with nothing but a curve and a progress value.
class EaseTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTest, StartsAtZeroEndsAtOneAndMeetsItsFormulaHalfway) {
    const EaseCase c = GetParam();
    // The ends are compared exactly, which a bare formula need not give: the exponential 2^(10t -
    // 10) is about 0.001 at t = 0, not 0.
    EXPECT_EQ(Evaluate(c.ease, 0), 0);
    EXPECT_EQ(Evaluate(c.ease, 1), 1);
    // No jump at either end.
    EXPECT_NEAR(Evaluate(c.ease, 0.001f), 0, 0.01);
    // The tolerance leaves room for steep ends: InExpo gives 2^-0.01, about 0.993, at t = 0.999,
    // which is 0.007 short of the end.
    EXPECT_NEAR(Evaluate(c.ease, 0.999f), 1, 0.01);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-4);
    // Progress outside [0, 1] is held at the ends.
    EXPECT_EQ(Evaluate(c.ease, -0.5f), 0);
    EXPECT_EQ(Evaluate(c.ease, 1.5f), 1);
}

// The halfway values can be worked out by hand: InCubic is 0.5^3 = 0.125, InExpo is 2^-5 =
// 0.03125, and OutBounce is 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625. Where an In and an
// Out curve of one family are both listed, the two values add up to 1, so a new pair can be
// checked that way. The names become parts of test names, where GoogleTest accepts letters and
// digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Eases, EaseTest,
    ::testing::Values(
        EaseCase{Ease::Linear, "Linear", 0.5f}, EaseCase{Ease::InQuad, "InQuad", 0.25f},
        EaseCase{Ease::OutQuad, "OutQuad", 0.75f}, EaseCase{Ease::InOutQuad, "InOutQuad", 0.5f},
        EaseCase{Ease::InCubic, "InCubic", 0.125f}, EaseCase{Ease::OutCubic, "OutCubic", 0.875f},
        EaseCase{Ease::InOutCubic, "InOutCubic", 0.5f}, EaseCase{Ease::InSine, "InSine", 0.292893f},
        EaseCase{Ease::OutSine, "OutSine", 0.707107f}, EaseCase{Ease::InOutSine, "InOutSine", 0.5f},
        EaseCase{Ease::InExpo, "InExpo", 0.03125f}, EaseCase{Ease::OutExpo, "OutExpo", 0.96875f},
        EaseCase{Ease::InOutExpo, "InOutExpo", 0.5f}, EaseCase{Ease::InBack, "InBack", -0.0876975f},
        EaseCase{Ease::OutBack, "OutBack", 1.0876975f}, EaseCase{Ease::InOutBack, "InOutBack", 0.5f},
        EaseCase{Ease::OutBounce, "OutBounce", 0.765625f},
        EaseCase{Ease::OutElastic, "OutElastic", 1.015625f}),
    [](const auto& info) { return std::string(info.param.name); });

// The extremes lie away from t = 0.5, at about 1.1 near t = 0.58 for OutBack and about -0.1 near t
// = 0.42 for InBack. The limits are just beyond the halfway values 1.0877 and -0.0877, so the
// curve has to be sampled along its length to pass them.
TEST(EaseShapeTest, OutBackOvershootsAndInBackDipsBelowZero) {
    float highest = 0;
    float lowest = 1;
    for (int i = 1; i < 100; ++i) {
        const float t = static_cast<float>(i) / 100;
        highest = std::max(highest, Evaluate(Ease::OutBack, t));
        lowest = std::min(lowest, Evaluate(Ease::InBack, t));
    }
    EXPECT_GT(highest, 1.09f);
    EXPECT_LT(lowest, -0.09f);
}

// ---- Tweens ----

class TweenTest : public EngineFixture {
protected:
    // The tests that name frame numbers rely on this probe: after it and one more started probe,
    // the next frame run is frame 3.
    TweenTest() { StartedProbe("clock"); }
    // Makes no check of its own, so a tween still running at the frame limit shows up in the
    // checks that follow the call. The limit has to cover the longest tween of the test.
    void RunUntilNoTween(int frames = 100) {
        engine.RunUntil([&] { return engine.tweens().ActiveCount() == 0; }, frames);
    }
};

// Start values whose difference to the end does not add back to it exactly in floats.
TEST_F(TweenTest, EveryKindEndsExactlyOnItsEndValue) {
    // The parent is moved, scaled and turned so that local and world values differ; a world move
    // that wrote its target straight into the local position would miss it.
    Node& parent = Spawn("parent");
    parent.localPosition = {100, 0};
    parent.localScale = {2, 2, 1};
    parent.localRotation = 30;
    Node& node = parent.CreateChild("node");
    node.localPosition = {7, 0.35f, 1};
    node.localScale = {0.35f, 7, 1};
    node.localRotation = 7;
    node.color = {0.35f, 0.2f, 7, 0.5f};
    Node& moved = parent.CreateChild("moved");
    Node& faded = Spawn("faded");
    faded.color.a = 0.35f;
    float value = 0;

    (void)DoLocalMove(node, {-2.3f, 0.1f, 3}, 0.5f);
    (void)DoScale(node, Vec3{0.1f, -2.3f, 1}, 1);
    (void)DoLocalRotate(node, -2.3f, 0.75f);
    (void)DoColor(node, {0.1f, 0, -2.3f, 1}, 1.5f);
    (void)DoMove(moved, {-40, 60, 0}, 1);
    (void)DoScale(faded, 0.1f, 0.25f).SetEase(Ease::OutBack);
    (void)DoFade(faded, 0.1f, 2);
    (void)DoValue(nullptr, 0.35f, 0.1f, 0.5f, [&](float v) { value = v; }).SetEase(Ease::OutElastic);
    // Tweens count as active from the moment they are made, before a frame has run. Several share
    // a node here, as each writes a field of its own.
    EXPECT_EQ(engine.tweens().ActiveCount(), 8u);
    RunUntilNoTween();

    EXPECT_EQ(node.localPosition, (Vec3{-2.3f, 0.1f, 3}));
    EXPECT_EQ(node.localScale, (Vec3{0.1f, -2.3f, 1}));
    EXPECT_EQ(node.localRotation, -2.3f);
    EXPECT_EQ(node.color, (Color{0.1f, 0, -2.3f, 0.5f})) << "the colour tween keeps the alpha";
    // Read back through the parent's rotation and scale, which rounds, so this end value is
    // compared with a tolerance while the fields written directly are compared exactly.
    const Vec3 world = moved.WorldPosition();
    EXPECT_NEAR(world.x, -40, 1e-4);
    EXPECT_NEAR(world.y, 60, 1e-4);
    // A scale given as one number sets all three axes, z included. OutBack passes beyond the end
    // value on its way, yet the last write must be the end value itself.
    EXPECT_EQ(faded.localScale, (Vec3{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(faded.color.a, 0.1f);
    EXPECT_EQ(value, 0.1f);
}

TEST_F(TweenTest, ALinearMoveIsHalfwayAtHalfItsDuration) {
    Node& node = Spawn("node");
    (void)DoLocalMove(node, {10, 20}, 1).SetEase(Ease::Linear);
    // Steps of 0.25 and their sums are exact in binary, so elapsed time gathers no rounding error
    // and the halfway point can be compared exactly.
    engine.RunFrame(0.25f);
    engine.RunFrame(0.25f);
    EXPECT_EQ(node.localPosition, (Vec3{5, 10}));
}

TEST_F(TweenTest, ADelayedTweenStartsFromTheValueTheFieldHoldsWhenTheDelayEnds) {
    Node& node = Spawn("node");
    (void)DoLocalMove(node, {10, 0}, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    engine.RunFrame(0.25f);
    EXPECT_FLOAT_EQ(node.localPosition.x, 0);
    // Changed during the delay to tell the two possible starts apart. Read when the delay ends,
    // the start is 4 and halfway is 4 + (10 - 4) * 0.5 = 7; read when the tween was made, it would
    // be 0 and halfway 5.
    node.localPosition.x = 4;
    engine.RunFrame(0.25f);
    EXPECT_FLOAT_EQ(node.localPosition.x, 4);
    engine.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(node.localPosition.x, 7);
    engine.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(node.localPosition.x, 10);
}

TEST_F(TweenTest, OnUpdateComesEveryFrameItRunsAndOnCompleteOnce) {
    Node& node = Spawn("node");
    int updates = 0;
    int completions = 0;
    float alphaAtCompletion = -1;
    (void)DoFade(node, 0, 1).OnUpdate([&] { ++updates; }).OnComplete([&] {
        ++completions;
        alphaAtCompletion = node.color.a;
    });
    // Two frames more than the one second fade needs: the fourth frame both updates and completes
    // it, and the last two would reveal further callbacks.
    for (int i = 0; i < 6; ++i)
        engine.RunFrame(0.25f);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(completions, 1);
    // The end value is written before the completion callback runs, so the callback may rely on
    // it.
    EXPECT_FLOAT_EQ(alphaAtCompletion, 0);
}

TEST_F(TweenTest, KillStopsATweenWhereItStandsWithoutCompletion) {
    Node& node = Spawn("node");
    bool completed = false;
    Tween tween = DoLocalMove(node, {10, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    engine.RunFrame(0.5f);
    tween.Kill();
    EXPECT_FALSE(tween.IsActive());
    engine.RunFrame(0.5f);
    engine.RunFrame(0.5f);
    // Halfway at the kill, and still there after enough time for the whole move: a kill neither
    // jumps to the end nor goes back to the start.
    EXPECT_FLOAT_EQ(node.localPosition.x, 5);
    EXPECT_FALSE(completed);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillTweensStopsTheTargetsTweensOnlyAndKillAllStopsEveryOne) {
    Node& a = Spawn("a");
    Node& b = Spawn("b");
    (void)DoLocalMove(a, {10, 0}, 1);
    (void)DoFade(a, 0, 1);
    Tween ofB = DoLocalMove(b, {10, 0}, 1);
    // The result is the number of tweens stopped, here the move and the fade. A second call finds
    // none, although no frame has run in between.
    EXPECT_EQ(KillTweens(a), 2);
    EXPECT_EQ(KillTweens(a), 0);
    RunUntilNoTween();
    EXPECT_EQ(a.localPosition, (Vec3{}));
    EXPECT_FLOAT_EQ(a.color.a, 1);
    EXPECT_EQ(b.localPosition, (Vec3{10, 0}));

    (void)DoLocalMove(a, {10, 0}, 1);
    engine.RunFrame(0.5f);
    (void)DoLocalMove(b, {0, 0}, 1); // not yet advanced
    // Has to reach both the move of a that is under way and the move of b that was made since the
    // last frame.
    KillAllTweens();
    EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
    engine.RunFrame(1);
    EXPECT_FLOAT_EQ(b.localPosition.x, 10);
    EXPECT_LT(a.localPosition.x, 10);
}

// A kill of a target's tweens stops at once for a target counted as having none: the count
// must never fall below the tweens that run.
TEST_F(TweenTest, KillTweensFindsTheRunningTweensOfATargetWhoseEarlierTweensEndedOrWereKilled) {
    Node& a = Spawn("a");
    (void)DoLocalMove(a, {10, 0}, 0.25f);
    engine.RunFrame(0.25f);
    EXPECT_EQ(KillTweens(a), 0);
    Tween first = DoFade(a, 0, 1);
    (void)DoLocalMove(a, {0, 0}, 1);
    first.Kill();
    // If the killed fade were taken off the count twice, by the kill and again in this frame, the
    // count would be 0 while the move still runs, and the next call would return 0 instead of 1.
    engine.RunFrame(0.25f);
    EXPECT_EQ(KillTweens(a), 1);

    ObjectPool& pool = engine.scenes().Pool("Game");
    pool.RegisterTemplate("gem", [](Node&) {});
    Node& gem = pool.Take("gem", engine.scenes().SceneRoot());
    (void)DoLocalMove(gem, {10, 0}, 1);
    // Returned with its move still running, so the count of this node must be right again before
    // its next user makes a tween on it.
    pool.Return(gem);
    engine.RunFrame(0.25f);
    Node& again = pool.Take("gem", engine.scenes().SceneRoot());
    (void)DoScale(again, 2, 1);
    engine.RunFrame(0.25f);
    EXPECT_EQ(KillTweens(again), 1);
    const Vec3 stopped = again.localScale;
    EXPECT_GT(stopped.x, 1);
    engine.RunFrame(1);
    EXPECT_EQ(again.localScale, stopped);
}

// Where nobody sees the looks, a colour or alpha tween without an update callback writes its
// field only when it ends, in the frame it would end anyway and with the same end value.
TEST_F(TweenTest, UnseenLooksTakeOnlyTheirEndValueAndInTheFrameTheyEnd) {
    for (const bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "looks seen" : "looks unseen");
        engine.tweens().SetLooksSeen(seen);
        Node& node = Spawn("node");
        node.color = {0.35f, 0.2f, 0.7f, 0.35f};
        Node& watched = Spawn("watched");
        float alphaSeenByUpdate = -1;
        (void)DoFade(node, 0.1f, 1).SetEase(Ease::Linear);
        Tween colour = DoColor(node, {0.1f, 0, 0.9f, 1}, 1).SetEase(Ease::Linear);
        (void)DoLocalMove(node, {10, 0}, 1).SetEase(Ease::Linear);
        (void)DoFade(watched, 0, 1).SetEase(Ease::Linear).OnUpdate([&] { alphaSeenByUpdate = watched.color.a; });
        Node& doomed = Spawn("doomed");
        Tween ofDoomed = DoFade(doomed, 0, 1);
        engine.RunFrame(0.25f);
        // The node is gone after this line, so its reference must not be used any more; the
        // tween's handle may still be asked. A fade that holds its write back until the end must
        // stop with its node like any other.
        Engine::DestroyImmediate(doomed.DetachFromParent());
        EXPECT_FALSE(ofDoomed.IsActive());
        engine.RunFrame(0.25f);
        EXPECT_FLOAT_EQ(node.localPosition.x, 5) << "a move is written every frame";
        EXPECT_FLOAT_EQ(alphaSeenByUpdate, 0.5f) << "a tween with an update callback is written every frame";
        // Seen, alpha and red both go from 0.35 towards 0.1 and stand at 0.35 - 0.25 * 0.5 = 0.225
        // halfway. Unseen, they still hold their start values.
        EXPECT_FLOAT_EQ(node.color.a, seen ? 0.225f : 0.35f);
        EXPECT_FLOAT_EQ(node.color.r, seen ? 0.225f : 0.35f);
        engine.RunFrame(0.25f);
        EXPECT_TRUE(colour.IsActive());
        engine.RunFrame(0.25f);
        EXPECT_FALSE(colour.IsActive());
        // The alpha comes from the fade, not from the 1 in the colour tween's target, so the two
        // can end in the same frame without disturbing each other.
        EXPECT_EQ(node.color, (Color{0.1f, 0, 0.9f, 0.1f}));
        // The update callback refers to variables of this pass, so no tween may outlive it.
        KillAllTweens();
        engine.RunFrame(0.25f);
    }
}

// A fade nobody follows up is left out only where it could change nothing: unseen looks, the
// alpha already at its end, and no other tween of the node running.
TEST_F(TweenTest, AFadeThatWouldEndWhereItBeginsIsLeftOutOnlyWhereNobodySeesIt) {
    struct Case {
        bool seen;
        float alpha;
        bool otherTween;
        // Tweens running right after the call, the node's own move included.
        std::size_t made;
        float alphaHalfWay; // half way through a one second fade to 0.5
    } cases[] = {
        {false, 0.5f, false, 0, 0.5f}, // left out
        {true, 0.5f, false, 1, 0.5f},  // seen: made, and stays
        {false, 0.9f, false, 1, 0.9f}, // another alpha: made, written when it ends
        {false, 0.5f, true, 2, 0.5f},  // a move of the node runs: made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seen " << c.seen << " alpha " << c.alpha << " other " << c.otherTween);
        engine.tweens().SetLooksSeen(c.seen);
        Node& node = Spawn("node");
        node.color.a = c.alpha;
        // A move cannot change the alpha, but any running tween of the node is enough for the fade
        // to be made, hence a count of 2.
        if (c.otherTween)
            (void)DoLocalMove(node, {10, 0}, 1);
        FadeLook(node, 0.5f, 1);
        EXPECT_EQ(engine.tweens().ActiveCount(), c.made);
        engine.RunFrame(0.25f);
        engine.RunFrame(0.25f);
        EXPECT_FLOAT_EQ(node.color.a, c.alphaHalfWay);
        engine.RunFrame(0.25f);
        engine.RunFrame(0.25f);
        EXPECT_FLOAT_EQ(node.color.a, 0.5f);
        EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
        Engine::DestroyImmediate(node.DetachFromParent());
    }
    engine.tweens().SetLooksSeen(true);
}

TEST_F(TweenTest, ATweenWhoseNodeIsDestroyedStopsByItself) {
    Node& now = Spawn("now");
    Node& later = Spawn("later");
    int nowCalls = 0;
    int laterCalls = 0;
    Tween onNow = DoLocalMove(now, {10, 0}, 1).OnUpdate([&] { ++nowCalls; }).OnComplete([&] { ++nowCalls; });
    Tween onLater =
        DoLocalMove(later, {10, 0}, 1).OnUpdate([&] { ++laterCalls; }).OnComplete([&] { ++laterCalls; });
    // Destroyed at once, this node's tween ends before a frame runs and makes no call. The other
    // node is destroyed by the deferred way, which still lets its tween update once.
    Engine::DestroyImmediate(now.DetachFromParent());
    EXPECT_FALSE(onNow.IsActive());
    later.Destroy();
    engine.RunFrame(0.25f);
    EXPECT_EQ(laterCalls, 1) << "a deferred destruction lets it run in that frame";
    EXPECT_FALSE(onLater.IsActive());
    // Runs past the one second duration, so that a late completion would raise one of the
    // counters.
    for (int i = 0; i < 6; ++i)
        engine.RunFrame(0.25f);
    EXPECT_EQ(nowCalls, 0);
    EXPECT_EQ(laterCalls, 1);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, ATweenWhoseNodeGoesBackToThePoolStopsAndLeavesItsNextUseAlone) {
    ObjectPool& pool = engine.scenes().Pool("Game");
    pool.RegisterTemplate("gem", [](Node&) {});
    Node& gem = pool.Take("gem", engine.scenes().SceneRoot());
    Tween tween = DoLocalMove(gem, {10, 0}, 1);
    engine.RunFrame(0.25f);
    pool.Return(gem);
    EXPECT_FALSE(tween.IsActive());
    Node& again = pool.Take("gem", engine.scenes().SceneRoot());
    // The rest proves something only if the pool hands out the same node again.
    ASSERT_EQ(&again, &gem);
    again.localPosition = {-3, -3};
    for (int i = 0; i < 6; ++i)
        engine.RunFrame(0.25f);
    EXPECT_EQ(again.localPosition, (Vec3{-3, -3}));
}

struct ShakeCase {
    const char* name;
    // Plain function pointers, so the reading lambdas in the list below cannot capture anything.
    Tween (*shake)(Node&, float, float, int);
    float (*read)(const Node&);
};

// Takes the parameter through the interface class because TweenTest already brings the GoogleTest
// base class, which TestWithParam would add a second time.
class TweenShakeTest : public TweenTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(TweenShakeTest, ShakesAwayFromTheStartAndEndsOnIt) {
    const ShakeCase c = GetParam();
    Node& node = Spawn("node");
    node.localPosition = {7, -2};
    node.localScale = {1.5f, 1.5f, 1};
    node.localRotation = 30;
    const float start = c.read(node);
    (void)c.shake(node, 1, 0.5f, 10);
    float farthest = 0;
    // Seven frames reach 0.875 of the one second, and the frame after the loop ends the shake. The
    // start values are not zero, so a shake that ended on zero instead of the start would fail.
    for (int i = 0; i < 7; ++i) {
        engine.RunFrame(0.125f);
        farthest = std::max(farthest, std::fabs(c.read(node) - start));
    }
    EXPECT_GT(farthest, 0.01f);
    // The limit is the 0.5 passed to the shake.
    EXPECT_LE(farthest, 0.5f);
    engine.RunFrame(0.125f);
    EXPECT_FLOAT_EQ(c.read(node), start);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Shakes, TweenShakeTest,
    ::testing::Values(ShakeCase{"Position", DoShakePosition, [](const Node& n) { return n.localPosition.x; }},
                      ShakeCase{"Scale", DoShakeScale, [](const Node& n) { return n.localScale.y; }},
                      ShakeCase{"Rotation", DoShakeRotation, [](const Node& n) { return n.localRotation; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ATweenMadeDuringAFrameFirstAdvancesInTheNextFrame) {
    Probe& maker = StartedProbe("maker");
    float inUpdate = 0;
    float inSequence = 0;
    maker.onUpdate = [&](Probe&) {
        // The update callback comes every frame; without this condition each frame would make
        // another tween writing the same variable.
        if (engine.time().frameCount == 3)
            (void)DoValue(nullptr, 0, 1, 1, [&](float v) { inUpdate = v; }).SetEase(Ease::Linear);
    };
    // Made in the sequence phase of frame 3, after the tweens of that frame advanced.
    maker.Start([](float& v) -> Co {
        co_await NextFrame();
        (void)DoValue(nullptr, 0, 1, 1, [&v](float x) { v = x; }).SetEase(Ease::Linear);
    }(inSequence));
    engine.RunFrame(0.25f);
    // The 0.25 of the frame in which the tweens were made must not count. If it did, the values
    // would be 0.25 here and 0.75 after the next frame.
    EXPECT_FLOAT_EQ(inUpdate, 0);
    EXPECT_FLOAT_EQ(inSequence, 0);
    engine.RunFrame(0.5f);
    EXPECT_FLOAT_EQ(inUpdate, 0.5f);
    EXPECT_FLOAT_EQ(inSequence, 0.5f);
}

TEST_F(TweenTest, ASequenceWaitingForATweenResumesInTheFrameItCompletesOrIsKilled) {
    Probe& owner = StartedProbe("owner");
    Node& node = Spawn("node");
    Tween done = DoLocalMove(node, {1, 0}, 0.5f);
    Tween killed = DoFade(node, 0, 5);
    std::uint64_t doneAt = 0;
    std::uint64_t killedAt = 0;
    // Handle and result go in as parameters, not captures: a coroutine keeps its parameters, but
    // the captures would die with the temporary lambda while the sequence still waits.
    owner.Start([](Tween t, std::uint64_t& at) -> Co {
        co_await t.WaitForCompletion();
        at = Engine::Get().time().frameCount;
    }(done, doneAt));
    owner.Start([](Tween t, std::uint64_t& at) -> Co {
        co_await t.WaitForCompletion();
        at = Engine::Get().time().frameCount;
    }(killed, killedAt));
    for (int i = 0; i < 4; ++i)
        engine.RunFrame(0.125f);
    // Two frames went to starting the probes, so the four frames of 0.125 are frames 3 to 6 and
    // the half second ends in frame 6.
    EXPECT_EQ(doneAt, 6u);
    EXPECT_EQ(killedAt, 0u);
    // Killed between frames, the tween does not resume the waiting sequence on the spot; it goes
    // on in the next frame, 7. Without a wake-up on kills it would wait for a completion that
    // never comes.
    killed.Kill();
    engine.RunFrame(0.125f);
    EXPECT_EQ(killedAt, 7u);
}

} // namespace
} // namespace tessmoor
