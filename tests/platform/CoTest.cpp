/*
 * Drives small coroutines through the engine frame by frame and checks when and in which order
 * they resume. The coroutines append notes, mostly stamped with the frame number, to the fixture's
 * `trail` or bump shared counters, and the tests compare these with what a run of known steps must
 * give. A sequence begins with `Start` on a component and belongs to it from then on, so later
 * tests end that component in several ways and check that its suspended frames go too. The rest
 * covers exceptions and very long chains of awaits.
 */
#include "platform/Co.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/ObjectPool.h"

namespace tessmoor {
namespace {

std::uint64_t FrameNow() {
    return Engine::Get().time().frameCount;
}
std::string AtFrame(const std::string& what) {
    return what + " @" + std::to_string(FrameNow());
}

// Counts the coroutine frames alive that hold one. The count is shared with the frames,
// as the engine may destroy them after the test's locals are gone.
using LiveCount = std::shared_ptr<int>;
LiveCount MakeLiveCount() {
    return std::make_shared<int>(0);
}

// Held as a local of a coroutine, it goes when the body ends and also when a suspended frame is
// destroyed. Copying is off so that each increment has exactly one decrement.
struct FrameGuard {
    explicit FrameGuard(LiveCount live) : live_(std::move(live)) { ++*live_; }
    ~FrameGuard() { --*live_; }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    LiveCount live_;
};

// It has no wait, so `co_return` is what makes it a coroutine. `what` is taken by value, here and
// in the functions below, because a reference to the caller's temporary could dangle once the
// coroutine is suspended; `trail` is a reference and has to outlive the sequence.
Co CoNote(Trail& trail, std::string what) {
    trail.push_back(AtFrame(what));
    co_return;
}

Co CoWaitThenNote(Trail& trail, float seconds, std::string what) {
    co_await Wait(seconds);
    trail.push_back(AtFrame(what));
}

Co CoNextFrameThenNote(Trail& trail, std::string what) {
    co_await NextFrame();
    trail.push_back(AtFrame(what));
}

Co CoEndOfFrameThenNote(Trail& trail, std::string what) {
    co_await EndOfFrame();
    trail.push_back(AtFrame(what));
}

Co CoPollThenNote(Trail& trail, std::function<bool()> predicate, std::string what) {
    co_await WaitUntil(std::move(predicate));
    trail.push_back(AtFrame(what));
}

Co CoAwaitRefThenNote(Trail& trail, SequenceRef ref, std::string what) {
    trail.push_back(AtFrame(what + " waits"));
    co_await ref;
    trail.push_back(AtFrame(what + " resumes"));
}

// Steps through every kind of wait, forever.
Co CoEveryWait(LiveCount resumes, LiveCount liveFrames) {
    FrameGuard guard(liveFrames);
    for (;;) {
        co_await NextFrame();
        ++*resumes;
        co_await Wait(0.25f);
        ++*resumes;
        co_await WaitUntil([] { return true; });
        co_await WaitUntil([] { return FrameNow() % 2 == 0; });
        ++*resumes;
        co_await EndOfFrame();
        ++*resumes;
    }
}

class CoTest : public EngineFixture {
protected:
    // Runs fixed steps until `done` holds, at most `frames` of them.
    void StepUntil(const std::function<bool()>& done, int frames = 100) {
        // `done` is asked before each frame, so no frame runs if it holds already. The cap keeps a
        // sequence that never ends from hanging the test: 100 frames are 12.5 s of engine time.
        for (int i = 0; i < frames && !done(); ++i)
            engine.RunFrame(kStep);
    }
};

// ---- Waits ----

struct WaitCase {
    float seconds;
    std::uint64_t frame; // with frames of 0.125 s from time 0
    double time;
};

class CoWaitTest : public CoTest, public ::testing::WithParamInterface<WaitCase> {};

Co CoWaitThenStamp(float seconds, std::uint64_t& frame, double& time) {
    co_await Wait(seconds);
    frame = FrameNow();
    time = Engine::Get().time().time;
}

TEST_P(CoWaitTest, ResumesAtTheFirstFrameWhoseTimeReachesTheWakeTime) {
    const WaitCase c = GetParam();
    Probe& owner = SpawnProbe("owner");
    // Frame 0 stands for not resumed yet, which works because even a zero wait resumes in frame 1
    // at the earliest.
    std::uint64_t frame = 0;
    double time = -1;
    owner.Start(CoWaitThenStamp(c.seconds, frame, time));
    StepUntil([&] { return frame != 0; });
    EXPECT_EQ(frame, c.frame);
    EXPECT_DOUBLE_EQ(time, c.time);
}

// The steps of 0.125 s are exact in binary, so a wait of 0.25 is due exactly on frame 2. One of
// 0.26 is still short there and resumes on frame 3, at 0.375.
INSTANTIATE_TEST_SUITE_P(Seconds, CoWaitTest,
                         ::testing::Values(WaitCase{0, 1, 0.125}, WaitCase{0.1f, 1, 0.125},
                                           WaitCase{0.125f, 1, 0.125}, WaitCase{0.25f, 2, 0.25},
                                           WaitCase{0.26f, 3, 0.375}, WaitCase{1, 8, 1}));

Co CoZeroWaits(LiveCount count) {
    for (;;) {
        co_await Wait(0);
        ++*count;
    }
}

// The loop asks for its next zero wait while the sequence phase is running. Were that wait due in
// the same phase, the loop would never leave the first frame; five frames must give five rounds.
TEST_F(CoTest, AZeroWaitInsideTheSequencePhaseResumesInTheNextFrame) {
    Probe& owner = SpawnProbe("owner");
    LiveCount count = MakeLiveCount();
    owner.Start(CoZeroWaits(count));
    for (int i = 0; i < 5; ++i)
        engine.RunFrame(kStep);
    EXPECT_EQ(*count, 5);
}

TEST_F(CoTest, NextFrameResumesInTheFollowingFrameOnly) {
    Probe& owner = SpawnProbe("owner");
    owner.onUpdate = [&](Probe& p) {
        if (FrameNow() == 3)
            p.Start(CoNextFrameThenNote(trail, "begun in update of frame 3"));
    };
    owner.Start(CoNextFrameThenNote(trail, "begun before the first frame"));
    for (int i = 0; i < 5; ++i)
        engine.RunFrame(kStep);
    // Drops the probe's own notes, such as `owner.Update`; `rfind` from position 0 can only match
    // at the start, so this is a prefix test.
    std::erase_if(trail, [](const std::string& s) { return s.rfind("owner.", 0) == 0; });
    EXPECT_EQ(trail, (Trail{"begun before the first frame @1", "begun in update of frame 3 @4"}));
}

TEST_F(CoTest, EndOfFrameResumesAfterTheSequencePhaseAndTheDraw) {
    Probe& owner = SpawnProbe("owner");
    engine.SetRenderCallback([&] { trail.push_back(AtFrame("draw")); });
    owner.onUpdate = [&](Probe& p) {
        if (FrameNow() == 2) {
            p.Start(CoEndOfFrameThenNote(trail, "end of frame"));
            // Started from the update, a zero wait is due in the sequence phase of the same frame,
            // whereas one begun inside that phase waits for the next frame.
            p.Start(CoWaitThenNote(trail, 0, "zero wait"));
        }
    };
    for (int i = 0; i < 3; ++i)
        engine.RunFrame(kStep);
    std::erase_if(trail, [](const std::string& s) { return s.rfind("owner.", 0) == 0; });
    EXPECT_EQ(trail, (Trail{"draw @1", "zero wait @2", "draw @2", "end of frame @2", "draw @3"}));
}

TEST_F(CoTest, PhasesOfAFrameComeInTheirOrder) {
    Probe& owner = SpawnProbe("owner");
    engine.SetRenderCallback([&] { trail.push_back("draw"); });
    (void)DoValue(&owner, 0, 1, 5, [](float) {}).OnUpdate([&] { trail.push_back("tween"); });
    // Timers go by wake time and, when equal, by start order, so the 0.25 one overtakes the first
    // 0.5 one and the second 0.5 one stays behind it.
    owner.Start(CoWaitThenNote(trail, 0.5f, "timer 0.5 begun first"));
    owner.Start(CoWaitThenNote(trail, 0.25f, "timer 0.25"));
    owner.Start(CoWaitThenNote(trail, 0.5f, "timer 0.5 begun second"));
    owner.Start(CoPollThenNote(
        trail, [] { return FrameNow() >= 1; }, "poll"));
    owner.Start(CoNextFrameThenNote(trail, "next frame"));
    owner.Start(CoEndOfFrameThenNote(trail, "end of frame"));
    trail.clear();
    // One step of a full second makes all three timers due in the same frame, so only the order
    // within the frame is left to see.
    engine.RunFrame(1);
    EXPECT_EQ(trail,
              (Trail{"owner.OnStart", "owner.Update", "tween", "timer 0.25 @1", "timer 0.5 begun first @1",
                     "timer 0.5 begun second @1", "next frame @1", "poll @1", "draw", "end of frame @1"}));
}

// ---- Children, started sequences and references ----

Co CoChild(Trail& trail) {
    trail.push_back(AtFrame("child begins"));
    co_await Wait(1);
    trail.push_back(AtFrame("child ends"));
}

Co CoParent(Trail& trail) {
    trail.push_back(AtFrame("parent begins"));
    co_await CoChild(trail);
    trail.push_back(AtFrame("parent resumes"));
}

TEST_F(CoTest, AnAwaitedChildRunsAtOnceAndItsParentResumesInTheFrameItEnds) {
    Probe& owner = StartedProbe("owner");
    owner.Start(CoParent(trail));
    EXPECT_EQ(trail, (Trail{"parent begins @1", "child begins @1"}));
    // The wait of one second begins at 0.125 and ends at 1.125, yet the count only moves from
    // frame 1 to frame 2: `RunUntil` crosses the wait in a single frame and not in steps of
    // `kStep`.
    engine.RunUntil([&] { return owner.RunningSequenceCount() == 0; });
    EXPECT_EQ(trail, (Trail{"parent begins @1", "child begins @1", "child ends @2", "parent resumes @2"}));
    EXPECT_DOUBLE_EQ(engine.time().time, 1.125);
}

// It also waits after its last note, so it ends one frame later than that note: three steps begun
// in frame 0 are noted in frames 0, 1 and 2, and the sequence ends in frame 3.
Co CoSteps(Trail& trail, std::string name, int steps) {
    for (int i = 0; i < steps; ++i) {
        trail.push_back(AtFrame(name + " step " + std::to_string(i)));
        co_await NextFrame();
    }
}

Co CoStartsAlongside(Component& owner, Trail& trail) {
    SequenceRef side = owner.Start(CoSteps(trail, "side", 3));
    trail.push_back(AtFrame("main goes on"));
    co_await NextFrame();
    trail.push_back(AtFrame("main waits for side"));
    co_await side;
    trail.push_back(AtFrame("main ends"));
}

TEST_F(CoTest, StartRunsASequenceToItsFirstSuspensionAndLetsItRunAlongside) {
    Probe& owner = SpawnProbe("owner");
    trail.clear();
    owner.Start(CoStartsAlongside(owner, trail));
    EXPECT_EQ(trail, (Trail{"side step 0 @0", "main goes on @0"}));
    EXPECT_EQ(owner.RunningSequenceCount(), 2u);
    StepUntil([&] { return owner.RunningSequenceCount() == 0; });
    std::erase_if(trail, [](const std::string& s) { return s.rfind("owner.", 0) == 0; });
    EXPECT_EQ(trail, (Trail{"side step 0 @0", "main goes on @0", "side step 1 @1", "main waits for side @1",
                            "side step 2 @2", "main ends @3"}));
}

TEST_F(CoTest, AwaitingAReferenceReturnsAtOnceWhenItsSequenceHasEnded) {
    Probe& owner = SpawnProbe("owner");
    trail.clear();
    SequenceRef finished = owner.Start(CoNote(trail, "runs through"));
    // `CoNote` has no wait, so it is over before `Start` returns and the reference already points
    // to an ended sequence.
    EXPECT_FALSE(finished.Running());
    owner.Start(CoAwaitRefThenNote(trail, finished, "ended one"));
    // A reference that was never given a sequence counts as ended; awaiting it must not suspend
    // for good.
    owner.Start(CoAwaitRefThenNote(trail, SequenceRef{}, "empty one"));
    EXPECT_EQ(trail, (Trail{"runs through @0", "ended one waits @0", "ended one resumes @0",
                            "empty one waits @0", "empty one resumes @0"}));
    EXPECT_EQ(owner.RunningSequenceCount(), 0u);
}

TEST_F(CoTest, AwaitingAReferenceResumesInTheFrameItsSequenceEnds) {
    Probe& owner = StartedProbe("owner");
    SequenceRef ref = owner.Start(CoWaitThenNote(trail, 0.5f, "awaited ends"));
    owner.Start(CoAwaitRefThenNote(trail, ref, "first"));
    owner.Start(CoAwaitRefThenNote(trail, ref, "second"));
    EXPECT_TRUE(ref.Running());
    engine.RunUntil([&] { return !ref.Running(); });
    EXPECT_EQ(trail, (Trail{"first waits @1", "second waits @1", "awaited ends @2", "first resumes @2",
                            "second resumes @2"}));
}

// ---- Polls ----

Co CoWaitThenPoll(float seconds, std::function<bool()> predicate, bool& resumed) {
    co_await Wait(seconds);
    co_await WaitUntil(std::move(predicate));
    resumed = true;
}

TEST_F(CoTest, WaitUntilAsksItsPredicateOnceAFrame) {
    Probe& owner = SpawnProbe("owner");
    bool flag = false;
    bool resumed = false;
    std::vector<std::uint64_t> asked;
    // The poll begins in the sequence phase of frame 2, after its timer.
    owner.Start(CoWaitThenPoll(
        0.25f,
        [&] {
            asked.push_back(FrameNow());
            return flag;
        },
        resumed));
    // The timer is due at 0.25 s, so frame 1 asks nothing; frames 2, 3 and 4 ask once each, the
    // first of them in the frame where the poll begins.
    for (int i = 0; i < 4; ++i)
        engine.RunFrame(kStep);
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{2, 3, 4}));
    EXPECT_FALSE(resumed);
    flag = true;
    engine.RunFrame(kStep);
    EXPECT_TRUE(resumed);
    // One more frame shows that a predicate that has held is not asked again: the list ends at 5
    // although frame 6 has run.
    engine.RunFrame(kStep);
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{2, 3, 4, 5}));
}

Co CoPollCatches(Trail& trail) {
    try {
        co_await WaitUntil([] {
            // The ask in frame 1 returns false and the one in frame 2 throws, after the sequence
            // has been suspended; the exception has to surface at the `co_await` for the handler
            // around it to see it.
            if (FrameNow() >= 2)
                throw std::runtime_error("the flag cannot be read");
            return false;
        });
        trail.push_back("poll held");
    } catch (const std::runtime_error& e) {
        trail.push_back(AtFrame(std::string("caught: ") + e.what()));
    }
}

TEST_F(CoTest, APredicateThatThrowsThrowsInsideItsSequence) {
    Probe& owner = SpawnProbe("owner");
    trail.clear();
    owner.Start(CoPollCatches(trail));
    engine.RunFrame(kStep);
    engine.RunFrame(kStep);
    EXPECT_EQ(trail,
              (Trail{"owner.OnStart", "owner.Update", "owner.Update", "caught: the flag cannot be read @2"}));
    EXPECT_EQ(owner.RunningSequenceCount(), 0u);
}

// ---- Lifetimes ----

// A component whose sequences use its own members after every wait, so that a resume into
// a dead one is a use after free the sanitizer build reports.
class Counter : public Component {
public:
    Co CoCount() {
        for (;;) {
            co_await NextFrame();
            ++resumes;
            co_await Wait(0.25f);
            ++resumes;
            co_await WaitUntil([this] { return resumes > 0; });
            ++resumes;
        }
    }
    // It must stay asleep when its sibling ends along with the owner. A wrong resume leaves two
    // traces: `woke` is set and a new sequence is started on the component that is ending.
    Co CoAwaitSibling(SequenceRef sibling, bool& woke) {
        co_await sibling;
        woke = true;
        Start(CoCount());
    }
    int resumes = 0;
};

enum class Ending { Destroy, DestroyImmediate, ReturnToPool, SceneLoad };

class CoEndingTest : public CoTest, public ::testing::WithParamInterface<Ending> {
protected:
    CoEndingTest() {
        engine.scenes().RegisterScene("Next", [](Node&) {});
        engine.scenes().Pool("Game").RegisterTemplate("counted", [](Node&) {});
    }
    Node& MakeOwner() {
        if (GetParam() == Ending::ReturnToPool)
            return engine.scenes().Pool("Game").Take("counted", engine.scenes().SceneRoot());
        return Spawn("counted");
    }
    // Ends the owner between frames; a deferred destruction happens at the end of the next frame.
    void End(Node& owner) {
        switch (GetParam()) {
        case Ending::Destroy:
            owner.Destroy();
            engine.RunFrame(kStep);
            break;
        case Ending::DestroyImmediate:
            Engine::DestroyImmediate(owner.DetachFromParent());
            break;
        case Ending::ReturnToPool:
            engine.scenes().Pool("Game").Return(owner);
            break;
        case Ending::SceneLoad:
            engine.scenes().LoadSceneNow("Next");
            break;
        }
    }
};

TEST_P(CoEndingTest, SequencesEndWithTheirOwnerAndNothingResumesIntoIt) {
    Node& node = MakeOwner();
    Counter& counter = node.AddComponent<Counter>();
    LiveCount resumes = MakeLiveCount();
    LiveCount liveFrames = MakeLiveCount();
    SequenceRef everyWait = counter.Start(CoEveryWait(resumes, liveFrames));
    SequenceRef counting = counter.Start(counter.CoCount());
    bool siblingWoke = false;
    counter.Start(counter.CoAwaitSibling(counting, siblingWoke));
    // Someone else waits for one of them.
    Probe& watcher = Spawn("watcher").AddComponent<Probe>(trail, "watcher");
    // The watcher lives on a node of its own and has to survive the scene load, or it would be
    // gone before it could note the end of the awaited sequence.
    if (GetParam() == Ending::SceneLoad)
        engine.scenes().DontDestroyOnLoad(watcher.node());
    watcher.Start(CoAwaitRefThenNote(trail, everyWait, "watcher"));
    for (int i = 0; i < 6; ++i)
        engine.RunFrame(kStep);
    ASSERT_GT(*resumes, 0);
    ASSERT_GT(counter.resumes, 0);
    EXPECT_EQ(*liveFrames, 1);

    Handle<Counter> handle(&counter);
    End(node);
    // Read after `End`, since the deferred case runs one more frame there, in which the sequences
    // may still resume before the destruction.
    const int resumesAtEnd = *resumes;
    EXPECT_EQ(*liveFrames, 0);
    EXPECT_FALSE(everyWait.Running());
    EXPECT_FALSE(counting.Running());
    // The watcher wakes in the frame of the ending itself: still frame 6 for the endings that run
    // no frame, frame 7 for `Destroy`.
    EXPECT_EQ(Count("watcher resumes @" + std::to_string(FrameNow())), 1u);
    EXPECT_FALSE(siblingWoke) << "its sibling ended with it, so it must not resume";
    // Only a pooled component can still be looked at; after the other endings `counter` refers to
    // a destroyed object.
    if (GetParam() == Ending::ReturnToPool) {
        EXPECT_EQ(counter.RunningSequenceCount(), 0u);
    }
    // Expected for the pool too: the return makes earlier handles empty although the object lives
    // on.
    EXPECT_FALSE(handle);
    for (int i = 0; i < 6; ++i)
        engine.RunFrame(kStep);
    EXPECT_EQ(*resumes, resumesAtEnd);
    if (GetParam() == Ending::ReturnToPool) {
        EXPECT_EQ(counter.RunningSequenceCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, CoEndingTest,
                         ::testing::Values(Ending::Destroy, Ending::DestroyImmediate, Ending::ReturnToPool,
                                           Ending::SceneLoad),
                         [](const auto& info) {
                             switch (info.param) {
                             case Ending::Destroy:
                                 return "Destroy";
                             case Ending::DestroyImmediate:
                                 return "DestroyImmediate";
                             case Ending::ReturnToPool:
                                 return "ReturnToPool";
                             case Ending::SceneLoad:
                                 return "SceneLoad";
                             }
                             return "";
                         });

// Ends its own node in the middle of a step; `this` is gone after the destruction.
class SelfEnder : public Component {
public:
    enum class How { DestroyImmediate, Destroy };
    // After the node is gone only the parameters may be used: they live in the coroutine frame,
    // not in the component, and `trail` belongs to the fixture.
    Co CoEndSelf(How how, Trail& trail) {
        trail.push_back("before");
        if (how == How::DestroyImmediate)
            Engine::DestroyImmediate(node().DetachFromParent());
        else
            node().Destroy();
        // The child has no wait of its own, but awaiting it is already a suspension point: after
        // an immediate destruction the sequence stops here and the child never runs.
        co_await CoNote(trail, "child after the end");
        trail.push_back("parent after the child");
        for (;;) {
            co_await NextFrame();
            trail.push_back(AtFrame("frame after the end"));
        }
    }
};

TEST_F(CoTest, ASequenceThatDestroysItsOwnerNowStopsAtItsNextSuspension) {
    Node& node = Spawn("self");
    auto& ender = node.AddComponent<SelfEnder>();
    ender.Start(ender.CoEndSelf(SelfEnder::How::DestroyImmediate, trail));
    EXPECT_EQ(trail, (Trail{"before"}));
    EXPECT_TRUE(engine.scenes().SceneRoot().Children().empty());
    for (int i = 0; i < 3; ++i)
        engine.RunFrame(kStep);
    EXPECT_EQ(trail, (Trail{"before"}));
}

// Asked for between frames, the destruction happens at the end of the next frame.
TEST_F(CoTest, ASequenceThatAsksForItsOwnersDestructionGoesOnUntilTheEndOfTheFrame) {
    Node& node = Spawn("self");
    auto& ender = node.AddComponent<SelfEnder>();
    ender.Start(ender.CoEndSelf(SelfEnder::How::Destroy, trail));
    EXPECT_EQ(trail, (Trail{"before", "child after the end @0", "parent after the child"}));
    for (int i = 0; i < 3; ++i)
        engine.RunFrame(kStep);
    // Frame 1 still resumes the sequence, because its sequence phase comes before the destruction
    // at its end; frames 2 and 3 add nothing.
    EXPECT_EQ(trail, (Trail{"before", "child after the end @0", "parent after the child",
                            "frame after the end @1"}));
    EXPECT_TRUE(engine.scenes().SceneRoot().Children().empty());
}

// ---- Exceptions ----

Co CoThrowsAfterAFrame(Trail& trail, std::string message) {
    trail.push_back("about to throw");
    co_await NextFrame();
    throw std::runtime_error(message);
}

Co CoThrowsAtOnce() {
    throw std::runtime_error("thrown before any wait");
    // Never reached, but needed: without a `co_return` this would be a plain function and throw at
    // the call, before `Start` had a sequence to run.
    co_return;
}

Co CoCatchesChild(Trail& trail) {
    try {
        co_await CoThrowsAfterAFrame(trail, "child broke");
        trail.push_back("not reached");
    } catch (const std::runtime_error& e) {
        trail.push_back(AtFrame(std::string("parent caught: ") + e.what()));
    }
    co_await NextFrame();
    trail.push_back(AtFrame("parent goes on"));
}

Co CoPassesChildOn(Trail& trail) {
    co_await CoThrowsAfterAFrame(trail, "passed up");
    trail.push_back("not reached");
}

TEST_F(CoTest, AThrowingSequenceIsLoggedAndEndedAndTheOthersGoOn) {
    Probe& owner = SpawnProbe("owner");
    trail.clear();
    LiveCount resumes = MakeLiveCount();
    LiveCount liveFrames = MakeLiveCount();
    owner.Start(CoEveryWait(resumes, liveFrames));
    SequenceRef thrower = owner.Start(CoThrowsAfterAFrame(trail, "a card went missing"));
    owner.Start(CoAwaitRefThenNote(trail, thrower, "watcher"));
    owner.Start(CoThrowsAtOnce());
    // The exception is caught and logged within `Start`; were it passed on, the test would end at
    // the line above.
    EXPECT_TRUE(Log::Contains("thrown before any wait"));
    for (int i = 0; i < 8; ++i)
        engine.RunFrame(kStep);
    EXPECT_TRUE(Log::Contains("a card went missing"));
    EXPECT_FALSE(thrower.Running());
    // A sequence ended by an exception wakes its waiters like any other, and the waiter does not
    // get the exception.
    EXPECT_EQ(Count("watcher resumes @1"), 1u);
    EXPECT_EQ(owner.RunningSequenceCount(), 1u);
    EXPECT_EQ(*liveFrames, 1);
    // One round of `CoEveryWait` counts four resumes, so more than four means that it has gone
    // into a second round after the others threw.
    EXPECT_GT(*resumes, 4);
}

TEST_F(CoTest, AParentAwaitingAThrowingChildGetsTheException) {
    Probe& owner = SpawnProbe("owner");
    trail.clear();
    owner.Start(CoCatchesChild(trail));
    engine.RunUntil([&] { return owner.RunningSequenceCount() == 0; }, 10);
    std::erase_if(trail, [](const std::string& s) { return s.rfind("owner.", 0) == 0; });
    EXPECT_EQ(trail, (Trail{"about to throw", "parent caught: child broke @1", "parent goes on @2"}));
    // An exception caught by a parent is not logged; one that leaves the outermost coroutine is,
    // and then once, as the second half shows.
    EXPECT_TRUE(Log::Lines().empty());

    owner.Start(CoPassesChildOn(trail));
    engine.RunUntil([&] { return owner.RunningSequenceCount() == 0; }, 10);
    EXPECT_EQ(Count("not reached"), 0u);
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find("passed up"), std::string::npos);
}

// ---- Long chains ----

Co CoNest(int depth, LiveCount liveFrames, LiveCount bottoms) {
    FrameGuard guard(liveFrames);
    if (depth == 0) {
        co_await NextFrame();
        ++*bottoms;
        co_return;
    }
    // Each level stays suspended on the one below, so depth 2 keeps three frames alive, and all of
    // them end when the bottom one does.
    co_await CoNest(depth - 1, liveFrames, bottoms);
}

Co CoImmediate(LiveCount count) {
    ++*count;
    co_return;
}

Co CoManyImmediateChildren(int children, LiveCount count) {
    for (int i = 0; i < children; ++i)
        co_await CoImmediate(count);
}

constexpr int kDeep = 100000;

TEST_F(CoTest, AHundredThousandNestedAwaitsSuspendAndUnwindWithoutGrowingTheStack) {
    Probe& owner = SpawnProbe("owner");
    LiveCount liveFrames = MakeLiveCount();
    LiveCount bottoms = MakeLiveCount();
    owner.Start(CoNest(kDeep, liveFrames, bottoms));
    EXPECT_EQ(*liveFrames, kDeep + 1);
    engine.RunFrame(kStep);
    EXPECT_EQ(*bottoms, 1);
    EXPECT_EQ(*liveFrames, 0);
    EXPECT_EQ(owner.RunningSequenceCount(), 0u);
}

TEST_F(CoTest, AMillionImmediateChildAwaitsRunInOneStep) {
    Probe& owner = SpawnProbe("owner");
    LiveCount count = MakeLiveCount();
    owner.Start(CoManyImmediateChildren(1000000, count));
    EXPECT_EQ(*count, 1000000);
    EXPECT_EQ(owner.RunningSequenceCount(), 0u);
}

TEST_F(CoTest, ADeepChainEndsWithItsOwnerWithoutGrowingTheStack) {
    Probe& owner = SpawnProbe("owner");
    LiveCount liveFrames = MakeLiveCount();
    LiveCount bottoms = MakeLiveCount();
    owner.Start(CoNest(kDeep, liveFrames, bottoms));
    // The chain is still suspended at its bottom. All 100001 frames have to be destroyed here, and
    // destroying them by nested calls would need stack for each level.
    Engine::DestroyImmediate(owner.node().DetachFromParent());
    EXPECT_EQ(*liveFrames, 0);
    engine.RunFrame(kStep);
    EXPECT_EQ(*bottoms, 0);
}

} // namespace
} // namespace tessmoor
