/*
 * Runs the engine frame by frame and compares the calls that components write to the trail with
 * the expected order: waking, starting, updating, pausing and being destroyed. Several tests
 * change the scene from inside such a call, because the engine is then in the middle of going
 * through its components. The last two tests need no frames and check world transforms, changes of
 * parent and lookups in the node tree.
 */
#include "platform/Node.h"

#include <cmath>
#include <functional>
#include <string>

#include "EngineFixture.h"

namespace tessmoor {
namespace {

class NodeTest : public EngineFixture {};

TEST_F(NodeTest, AwakeComesAtAddComponentAndOnStartBeforeTheFirstUpdate) {
    Probe& probe = SpawnProbe("card");
    EXPECT_EQ(trail, (Trail{"card.Awake"}));
    EXPECT_FALSE(probe.HasStarted());
    engine.RunFrame();
    engine.RunFrame();
    // The second frame adds only an Update, so OnStart comes once, and in the same frame as the
    // first Update.
    EXPECT_EQ(trail, (Trail{"card.Awake", "card.OnStart", "card.Update", "card.Update"}));
    EXPECT_EQ(engine.LiveComponentCount(), 1u);
}

TEST_F(NodeTest, InactiveNodesAndDisabledComponentsWaitForTheirStartAndGetNoUpdate) {
    Node& panel = Spawn("panel");
    Node& button = panel.CreateChild("button");
    Probe& inButton = button.AddComponent<Probe>(trail, "button");
    Probe& disabled = SpawnProbe("disabled");
    disabled.enabled = false;
    // The button's own node stays active; its inactive parent is enough to hold its component
    // back.
    panel.SetActive(false);
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(Count("button.OnStart") + Count("disabled.OnStart"), 0u);

    panel.SetActive(true);
    engine.RunFrame();
    // The start that was held back and the first Update come in the same frame, so the count is 1
    // at once.
    EXPECT_EQ(inButton.updates, 1);
    EXPECT_EQ(Count("button.OnStart"), 1u);
    button.SetActive(false);
    engine.RunFrame();
    EXPECT_EQ(inButton.updates, 1);

    disabled.enabled = true;
    engine.RunFrame();
    disabled.enabled = false;
    engine.RunFrame();
    EXPECT_EQ(Count("disabled.OnStart"), 1u);
    EXPECT_EQ(disabled.updates, 1);
}

TEST_F(NodeTest, AComponentAddedDuringUpdateStartsInTheNextFrame) {
    Probe& maker = SpawnProbe("maker");
    maker.onUpdate = [&](Probe& p) {
        // Without the frame check each update of the maker would add one more component.
        if (engine.time().frameCount == 1)
            p.node().AddComponent<Probe>(trail, "late");
    };
    engine.RunFrame();
    engine.RunFrame();
    // "late.Awake" stands inside the maker's first Update, as AddComponent wakes the component at
    // once. In frame 2 "late.OnStart" comes before the updates, and "late" then updates after the
    // maker.
    EXPECT_EQ(trail, (Trail{"maker.Awake", "maker.OnStart", "maker.Update", "late.Awake", "late.OnStart",
                            "maker.Update", "late.Update"}));
}

// A component that only draws (no Update of its own) among the ones that update: the frames
// go on asking the others in their order, also when one of them destroys a later one.
class Quiet : public Component {};

TEST_F(NodeTest, AnUpdateMayDestroyALaterComponentWhichThenGetsNoUpdate) {
    Probe& first = SpawnProbe("first");
    Spawn("quiet").AddComponent<Quiet>();
    SpawnProbe("doomed");
    SpawnProbe("last");
    first.onUpdate = [&](Probe&) {
        // In frame 2 "doomed" has already had one Update. The check also keeps frame 3 from
        // looking for a node that is gone, for which FindChild gives null.
        if (engine.time().frameCount == 2)
            Engine::DestroyImmediate(engine.scenes().SceneRoot().FindChild("doomed")->DetachFromParent());
    };
    engine.RunFrame();
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(trail, (Trail{"first.Awake", "doomed.Awake", "last.Awake", "first.OnStart", "doomed.OnStart",
                            "last.OnStart", "first.Update", "doomed.Update", "last.Update", "first.Update",
                            "doomed.OnDestroy", "last.Update", "first.Update", "last.Update"}));
    // A component added later comes after them all.
    SpawnProbe("new");
    engine.RunFrame();
    // This frame writes exactly four entries: the new probe's start, which comes before all
    // updates, and then three updates. Its Awake was written before the frame.
    EXPECT_EQ(Trail(trail.end() - 4, trail.end()), (Trail{"new.OnStart", "first.Update", "last.Update", "new.Update"}));
}

// A component that pauses its updates after one, and may be told to resume them.
class Pauser : public Component {
public:
    Pauser(Trail& trail, std::string label) : trail_(trail), label_(std::move(label)) {}
    void Update(float) override {
        trail_.push_back(label_);
        // The pause comes before the hook, so a hook can resume the updates within the same call.
        if (pauseAfterUpdate)
            PauseUpdates();
        if (onUpdate)
            onUpdate();
    }
    void Resume() { ResumeUpdates(); }
    bool pauseAfterUpdate = false;
    std::function<void()> onUpdate;

private:
    Trail& trail_;
    std::string label_;
};

// The frames ask components in the order they were made, whenever each started or resumed
// its updates; one that resumes during a frame's updates is asked in that frame only if it
// comes after the one being asked.
TEST_F(NodeTest, UpdatesKeepTheOrderOfMakingThroughLateStartsPausesAndResumes) {
    // Made first but held back by its inactive node, so that the order of making and the order of
    // starting differ.
    Node& hidden = Spawn("hidden");
    hidden.SetActive(false);
    Pauser& late = hidden.AddComponent<Pauser>(trail, "late");
    Pauser& a = Spawn("a").AddComponent<Pauser>(trail, "a");
    Pauser& b = Spawn("b").AddComponent<Pauser>(trail, "b");
    Pauser& c = Spawn("c").AddComponent<Pauser>(trail, "c");
    // Clearing the trail first makes each result the calls of one frame alone.
    const auto frame = [&] {
        trail.clear();
        engine.RunFrame();
        return trail;
    };
    EXPECT_EQ(frame(), (Trail{"a", "b", "c"}));
    // The one made first starts last, and is asked first.
    hidden.SetActive(true);
    // "b" is still asked in this frame and pauses at the end of its update, so it is missing only
    // from the next one.
    b.pauseAfterUpdate = true;
    EXPECT_EQ(frame(), (Trail{"late", "a", "b", "c"}));
    EXPECT_EQ(frame(), (Trail{"late", "a", "c"}));
    b.pauseAfterUpdate = false;
    // "a" is asked before "b", so the resume comes in time for "b" to update in the same frame.
    a.onUpdate = [&] { b.Resume(); };
    EXPECT_EQ(frame(), (Trail{"late", "a", "b", "c"}));
    a.onUpdate = nullptr;
    b.pauseAfterUpdate = true;
    EXPECT_EQ(frame(), (Trail{"late", "a", "b", "c"}));
    b.pauseAfterUpdate = false;
    // "c" is asked after "b", whose turn in this frame has passed, so "b" is back only in the next
    // frame.
    c.onUpdate = [&] { b.Resume(); };
    EXPECT_EQ(frame(), (Trail{"late", "a", "c"}));
    c.onUpdate = nullptr;
    EXPECT_EQ(frame(), (Trail{"late", "a", "b", "c"}));
    // Paused and resumed within one update: never left.
    late.onUpdate = [&] {
        // The pause has already happened in this call; clearing the flag keeps it from happening
        // again. In the second frame the hook resumes updates that are not paused, and "late" is
        // still asked just once.
        late.pauseAfterUpdate = false;
        late.Resume();
    };
    late.pauseAfterUpdate = true;
    EXPECT_EQ(frame(), (Trail{"late", "a", "b", "c"}));
    EXPECT_EQ(frame(), (Trail{"late", "a", "b", "c"}));
}

TEST_F(NodeTest, SetPausedTellsEveryLiveComponent) {
    SpawnProbe("a");
    Node& hidden = Spawn("hidden");
    hidden.AddComponent<Probe>(trail, "hidden");
    hidden.SetActive(false);
    trail.clear();
    // No frame has run, so neither probe has started, and one sits on an inactive node; both are
    // told all the same.
    engine.SetPaused(true);
    engine.SetPaused(false);
    EXPECT_EQ(trail, (Trail{"a.Pause", "hidden.Pause", "a.Resume", "hidden.Resume"}));
}

TEST_F(NodeTest, OnDestroyComesOnceForEveryComponentOfTheSubtree) {
    Node& board = Spawn("board");
    board.AddComponent<Probe>(trail, "board");
    board.CreateChild("tile").AddComponent<Probe>(trail, "tile");
    engine.RunFrame();
    EXPECT_EQ(engine.LiveComponentCount(), 2u);
    board.Destroy();
    // The second call must not lead to a second OnDestroy. The node lives on until the next frame,
    // which is why it can still be asked whether its end is pending; after that frame the
    // reference must not be used.
    board.Destroy();
    EXPECT_TRUE(board.IsDestroyPending());
    engine.RunFrame();
    EXPECT_EQ(Count("board.OnDestroy"), 1u);
    EXPECT_EQ(Count("tile.OnDestroy"), 1u);
    EXPECT_EQ(engine.LiveComponentCount(), 0u);
    EXPECT_TRUE(engine.scenes().SceneRoot().Children().empty());
}

// The sanitizer build turns a touch of a freed component into a failure here.
TEST_F(NodeTest, OnStartMayDestroyComponentsStillWaitingForTheirStart) {
    Node& hidden = Spawn("hidden");
    hidden.SetActive(false);
    hidden.AddComponent<Probe>(trail, "hidden");
    Probe& first = SpawnProbe("first");
    SpawnProbe("doomed");
    SpawnProbe("last");
    // One victim was made before "first" and one after it, so entries on both sides of the one
    // being started vanish while the engine goes through those waiting.
    first.onStart = [&](Probe&) {
        Engine::DestroyImmediate(engine.scenes().SceneRoot().FindChild("hidden")->DetachFromParent());
        Engine::DestroyImmediate(engine.scenes().SceneRoot().FindChild("doomed")->DetachFromParent());
    };
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(Count("doomed.OnStart"), 0u);
    EXPECT_EQ(Count("last.OnStart"), 1u);
    // A component that never started still gets its OnDestroy.
    EXPECT_EQ(Count("hidden.OnDestroy"), 1u);
    EXPECT_EQ(engine.LiveComponentCount(), 2u);
}

TEST_F(NodeTest, APauseHandlerMayDestroyOtherComponents) {
    Probe& first = SpawnProbe("first");
    SpawnProbe("doomed");
    first.onPause = [&](Probe&) {
        // The hook runs on resuming too, when the node would already be gone.
        if (Node* doomed = engine.scenes().SceneRoot().FindChild("doomed"))
            Engine::DestroyImmediate(doomed->DetachFromParent());
    };
    engine.SetPaused(true);
    EXPECT_EQ(Count("doomed.Pause"), 0u);
    EXPECT_EQ(Count("doomed.OnDestroy"), 1u);
}

TEST_F(NodeTest, WorldTransformFollowsRotatedAndScaledParents) {
    Node& parent = Spawn("parent");
    parent.localPosition = {100, 50, 1};
    parent.localRotation = 90;
    parent.localScale = {2, 3, 1};
    parent.color.a = 0.5f;
    Node& child = parent.CreateChild("child");
    child.localPosition = {10, 0, 2};
    child.color = {1, 0.5f, 0.5f, 0.5f};

    // The child's (10, 0) is scaled by (2, 3) to (20, 0), turned by 90 degrees to (0, 20) and
    // moved by (100, 50) to (100, 70). The depths add up to 3, and the alphas multiply: 0.5 * 0.5
    // = 0.25.
    const Vec3 world = child.WorldPosition();
    EXPECT_NEAR(world.x, 100, 1e-4);
    EXPECT_NEAR(world.y, 70, 1e-4);
    EXPECT_FLOAT_EQ(world.z, 3);
    EXPECT_FLOAT_EQ(child.WorldRotation(), 90);
    EXPECT_EQ(child.WorldColor(), (Color{1, 0.5f, 0.5f, 0.25f}));

    // The same steps backwards: (70, 80) less (100, 50) is (-30, 30), turned back (30, 30), and
    // divided by the scale (15, 10) as the local position.
    child.SetWorldPosition({70, 80, 0});
    EXPECT_NEAR(child.WorldPosition().x, 70, 1e-4);
    EXPECT_NEAR(child.WorldPosition().y, 80, 1e-4);

    Node& other = Spawn("other");
    other.localPosition = {-20, 0};
    // The change of parent keeps the place in the world, so the local values have to change: under
    // a parent at (-20, 0), a local (90, 80) gives (70, 80) again.
    child.SetParent(other);
    EXPECT_EQ(child.Parent(), &other);
    EXPECT_NEAR(child.WorldPosition().x, 70, 1e-4);
    EXPECT_NEAR(child.WorldPosition().y, 80, 1e-4);
    EXPECT_FLOAT_EQ(child.WorldRotation(), 90);
    EXPECT_TRUE(parent.Children().empty());
}

TEST_F(NodeTest, ComponentsAndChildrenAreFoundByTypeAndName) {
    Node& board = Spawn("board");
    Node& tile = board.CreateChild("row").CreateChild("tile");
    Probe& probe = tile.AddComponent<Probe>(trail, "tile");
    // GetComponent looks at the node alone, while the next lookup goes down two levels to the
    // tile.
    EXPECT_EQ(board.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(board.GetComponentInChildren<Probe>(), &probe);
    EXPECT_EQ(board.FindChild("tile"), &tile);
    // The search by name covers the nodes below, not the node it starts from.
    EXPECT_EQ(board.FindChild("board"), nullptr);
    EXPECT_EQ(tile.SiblingIndex(), 0);
    EXPECT_EQ(board.CreateChild("second").SiblingIndex(), 1);
}

} // namespace
} // namespace tessmoor
