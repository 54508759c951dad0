/*
 * Checks how far the engine's clock moves in each frame. On the virtual clock a frame jumps to the
 * next moment at which something has to run, such as a timer or the end of a tween, and falls back
 * to one fixed step while a condition is polled or a component waits for its start. Most tests set
 * up such work, ask NextDeltaTime for the coming step, then run frames and compare the time
 * reached. The last test uses the real clock and so sleeps.
 */
#include <chrono>
#include <string>
#include <thread>

#include "EngineFixture.h"

namespace tessmoor {
namespace {

class EngineClockTest : public EngineFixture {};

// The steps used, 2.5 and 1, are exact in binary, so the sum reaches exactly 10 after four and ten
// waits, with no extra round from rounding.
Co CoTenSecondsOfWaits(Trail& trail, std::string name, float step) {
    float waited = 0;
    while (waited < 10) {
        co_await Wait(step);
        waited += step;
        trail.push_back(name + " " + std::to_string(Engine::Get().time().time));
    }
}

// One headless run of two sequences that wait ten seconds each in different steps.
Trail RunTenSeconds(std::uint64_t& frames) {
    // Declared before the engine so that it is destroyed after it: the sequences write to it by
    // reference.
    Trail trail;
    Engine engine;
    engine.SetFixedStep(0.125f);
    auto& a = engine.scenes().SceneRoot().CreateChild("a").AddComponent<Probe>(trail, "a");
    auto& b = engine.scenes().SceneRoot().CreateChild("b").AddComponent<Probe>(trail, "b");
    a.quiet = b.quiet = true;
    // Drops whatever was logged while the probes were set up, since the caller compares the whole
    // trail.
    trail.clear();
    a.Start(CoTenSecondsOfWaits(trail, "a", 2.5f));
    b.Start(CoTenSecondsOfWaits(trail, "b", 1));
    engine.RunUntil([&] { return a.RunningSequenceCount() + b.RunningSequenceCount() == 0; });
    frames = engine.time().frameCount;
    EXPECT_DOUBLE_EQ(engine.time().time, 10);
    return trail;
}

TEST(EngineVirtualClockTest, TenSecondsOfWaitsRunInAHandfulOfFramesInTheSameOrderEveryRun) {
    std::uint64_t frames = 0;
    // The wake-up times are the ten whole seconds plus 2.5 and 7.5. At 5 seconds "a" comes first
    // because its wait began at 2.5 and that of "b" at 4.
    const Trail first = RunTenSeconds(frames);
    // One frame to start the components, then one frame for each of the 12 wake-up times.
    EXPECT_EQ(frames, 13u);
    // Wake-ups at the same time come in the order their waits began.
    EXPECT_EQ(first, (Trail{"b 1.000000", "b 2.000000", "a 2.500000", "b 3.000000", "b 4.000000",
                            "a 5.000000", "b 5.000000", "b 6.000000", "b 7.000000", "a 7.500000",
                            "b 8.000000", "b 9.000000", "a 10.000000", "b 10.000000"}));
    std::uint64_t framesAgain = 0;
    EXPECT_EQ(RunTenSeconds(framesAgain), first);
    EXPECT_EQ(framesAgain, frames);
}

TEST_F(EngineClockTest, WithATweenRunningTheClockJumpsToItsEnd) {
    Probe& owner = StartedProbe("owner");
    float value = 0;
    (void)DoValue(&owner, 0, 1, 2, [&](float v) { value = v; }).SetEase(Ease::Linear);
    // A tween with a setter needs no frames in between: one frame of 2 seconds takes the value
    // straight to its end.
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), 2);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
}

TEST_F(EngineClockTest, ATweenThatOnlyMovesAFieldDoesNotStopTheClockAndEndsAtItsValue) {
    Probe& owner = StartedProbe("owner");
    Node& moved = Spawn("moved");
    owner.Start([]() -> Co { co_await Wait(5); }());
    const double start = engine.time().time;
    (void)DoLocalMove(moved, {10, 20, 0}, 1).SetEase(Ease::Linear);
    (void)DoFade(moved, 0.25f, 2);
    // Nothing runs when they end, so the clock goes on to the timer.
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), 5);
    // This one frame passes both ends, at 1 and 2 seconds, and the fields must stop at their
    // targets instead of running on.
    engine.RunFrame();
    EXPECT_DOUBLE_EQ(engine.time().time, start + 5);
    EXPECT_FLOAT_EQ(moved.localPosition.x, 10);
    EXPECT_FLOAT_EQ(moved.localPosition.y, 20);
    EXPECT_FLOAT_EQ(moved.color.a, 0.25f);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
    // A completion, an update or a sequence waiting for it make its end a moment of its own.
    bool completed = false;
    (void)DoLocalMove(moved, {0, 0, 0}, 1).OnComplete([&] { completed = true; });
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), 1);
    (void)DoScale(moved, 2.0f, 0.5f).OnUpdate([] {});
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), 0.5f);
    // The tween lasts 0.25 seconds, two frame steps, so the shorter step expected below can only
    // come from the sequence that waits for it.
    Tween awaited = DoLocalRotate(moved, 90, 0.25f);
    owner.Start([](Tween t) -> Co { co_await t.WaitForCompletion(); }(awaited));
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), kStep) << "a poll is asked every frame";
    engine.RunUntil([&] { return completed; }, 200);
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(moved.localRotation, 90);
}

Co CoWaitThenTween(Component& owner, float& value, double& completedAt) {
    co_await Wait(1);
    (void)DoValue(&owner, 0, 1, 2, [&value](float v) { value = v; }).OnComplete([&completedAt] {
        completedAt = Engine::Get().time().time;
    });
}

// The sequence wakes in a frame that is itself 1 second long. If that second counted towards the
// new tween, it would complete at start + 2 instead of start + 3.
TEST_F(EngineClockTest, ATweenMadeInTheSequencePhaseEndsItsDurationLater) {
    Probe& owner = StartedProbe("owner");
    const double start = engine.time().time;
    float value = 0;
    double completedAt = -1;
    owner.Start(CoWaitThenTween(owner, value, completedAt));
    engine.RunUntil([&] { return completedAt >= 0; }, 20);
    EXPECT_DOUBLE_EQ(completedAt, start + 3);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(EngineClockTest, WithAPollWaitingTheClockStepsOneFixedStepAtMost) {
    Probe& owner = StartedProbe("owner");
    bool flag = false;
    // The flag is passed as a parameter because the lambda object is gone after this statement. A
    // capture would dangle once the sequence resumes, while parameters live in the coroutine's
    // frame.
    owner.Start([](bool& f) -> Co { co_await WaitUntil([&f] { return f; }); }(flag));
    (void)DoValue(&owner, 0, 1, 5, [](float) {});
    owner.Start([]() -> Co { co_await Wait(3); }());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(engine.NextDeltaTime(), kStep);
        engine.RunFrame();
    }
    flag = true;
    engine.RunFrame();
    // Only the timer, due at 3.125, and the tween are left: the clock jumps again.
    EXPECT_DOUBLE_EQ(engine.time().time, 0.75);
    // Six frames of 0.125 have run: one in StartedProbe, four in the loop and one after the flag
    // was set. That makes 0.75, and 3.125 - 0.75 = 2.375; the tween ends later, at 5.125.
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), 2.375f);
}

TEST_F(EngineClockTest, AnInactiveComponentWaitingForItsStartDoesNotHoldTheClock) {
    Node& hidden = Spawn("hidden");
    hidden.SetActive(false);
    hidden.AddComponent<Probe>(trail, "hidden");
    Probe& owner = StartedProbe("owner");
    owner.Start([]() -> Co { co_await Wait(4); }());
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), 4);
    // Once the node is active the pending start needs a frame, so the 4 second jump shrinks to one
    // step.
    hidden.SetActive(true);
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), kStep);
}

TEST_F(EngineClockTest, TheTimerOfAnEndedSequenceDoesNotStopTheClock) {
    Probe& owner = StartedProbe("owner");
    Probe& doomed = StartedProbe("doomed");
    doomed.Start([]() -> Co { co_await Wait(2); }());
    owner.Start([]() -> Co { co_await Wait(6); }());
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), 2);
    // Ends the sequence while its timer is still 2 seconds away; the next step must then follow
    // the other timer, at 6.
    Engine::DestroyImmediate(doomed.node().DetachFromParent());
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), 6);
    EXPECT_EQ(engine.scheduler().LiveCount(), 1u);
}

TEST_F(EngineClockTest, NothingToWaitForStepsOneFixedStep) {
    engine.RunFrame();
    EXPECT_FLOAT_EQ(engine.NextDeltaTime(), kStep);
    engine.RunFor(1);
    EXPECT_DOUBLE_EQ(engine.time().time, 1.125);
    EXPECT_EQ(engine.time().frameCount, 9u);
}

TEST_F(EngineClockTest, RunForStopsAtTheTimeAskedEvenBeforeTheNextWakeUp) {
    Probe& owner = StartedProbe("owner");
    bool woke = false;
    owner.Start([](bool& w) -> Co {
        co_await Wait(5);
        w = true;
    }(woke));
    engine.RunFor(2);
    EXPECT_DOUBLE_EQ(engine.time().time, 2.125);
    EXPECT_FALSE(woke);
    // This run ends at 5.125, exactly when the wait is due, so a wake-up on the boundary still
    // belongs to the run.
    engine.RunFor(3);
    EXPECT_TRUE(woke);
}

TEST_F(EngineClockTest, RunUntilTimeEndsOnTheTimeGivenToTheLastBit) {
    // A moment summed from steps that are no multiple of the frame step: the frame that would
    // pass it is cut to end on it, with no rounding of its own.
    double moment = engine.time().time;
    for (int i = 0; i < 7; ++i)
        moment += static_cast<double>(1.0f / 60.0f);
    engine.RunUntilTime(moment);
    // Compared with EXPECT_EQ because EXPECT_DOUBLE_EQ would let a difference in the last bits
    // pass. Seven sixtieths are about 0.117, less than one step of 0.125, hence the single frame.
    EXPECT_EQ(engine.time().time, moment);
    EXPECT_EQ(engine.time().frameCount, 1u);
}

TEST(EngineRealClockTest, AdvancesWithTheWallClock) {
    Engine engine(ClockMode::Real);
    EXPECT_EQ(engine.Mode(), ClockMode::Real);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    engine.RunFrame();
    // The lower bound leaves slack below the 20 ms slept; the upper one is the cap on a frame, so
    // a slow machine still passes.
    EXPECT_GE(engine.time().deltaTime, 0.015f);
    EXPECT_LE(engine.time().deltaTime, 0.25f);
    // A stall longer than a quarter of a second counts as a quarter of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.RunFrame();
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.25f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double before = engine.time().time;
    engine.RunFrame();
    EXPECT_GT(engine.time().time, before);
    EXPECT_EQ(engine.time().frameCount, 3u);
}

} // namespace
} // namespace tessmoor
