/*
 * Checks when one scene replaces another and what outlives the change. LoadScene records a request
 * that RunFrame carries out at the end of the frame, whereas LoadSceneNow switches at once.
 * Probes, a loaded listener and a coroutine write to one trail, so the order of destroying,
 * building and notifying can be compared as a list. The fixture enters MainScene, runs one frame
 * and clears the trail, so tests begin with started components and no old entries.
 */
#include "platform/SceneManager.h"

#include <string>

#include "EngineFixture.h"

namespace tessmoor {
namespace {

// The scene name is read after the wait, so the entry tells which scene is active at that moment,
// not at the start. The trail is held by reference and must outlive the coroutine.
Co CoNoteSceneAtEndOfFrame(Trail& trail) {
    co_await EndOfFrame();
    trail.push_back("end of frame in " + Engine::Get().scenes().ActiveSceneName());
}

class SceneManagerTest : public EngineFixture {
protected:
    SceneManagerTest() {
        SceneManager& scenes = engine.scenes();
        scenes.RegisterScene("MainScene", [this](Node& root) {
            root.CreateChild("menu").AddComponent<Probe>(trail, "menu");
            root.CreateChild("kept").AddComponent<Probe>(trail, "kept").quiet = true;
        });
        scenes.RegisterScene("GameScene", [this](Node& root) {
            root.CreateChild("board").AddComponent<Probe>(trail, "board");
        });
        scenes.AddLoadedListener([this](const std::string& name) { trail.push_back("loaded " + name); });
        scenes.LoadSceneNow("MainScene");
        engine.RunFrame();
        trail.clear();
    }
    // Requires a direct child of the current scene's root that carries a probe; nothing is checked
    // for null. The reference ends with its scene unless the node is kept for the app.
    Probe& Find(const std::string& name) {
        return *engine.scenes().SceneRoot().FindChild(name)->GetComponent<Probe>();
    }
};

TEST_F(SceneManagerTest, ALoadAskedForInAFrameHappensAtItsEnd) {
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "MainScene");
    Probe& menu = Find("menu");
    // Keeps this frame's update out of the trail; the callback lifts it again so that OnDestroy is
    // recorded.
    menu.quiet = true;
    menu.onUpdate = [&](Probe& p) {
        engine.scenes().LoadScene("GameScene");
        EXPECT_EQ(engine.scenes().ActiveSceneName(), "MainScene");
        EXPECT_TRUE(engine.scenes().IsLoadPending());
        p.Start(CoNoteSceneAtEndOfFrame(trail));
        p.quiet = false;
    };
    engine.RunFrame();
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "GameScene");
    EXPECT_FALSE(engine.scenes().IsLoadPending());
    // The coroutine belongs to the old scene's menu, so it has to resume before the load destroys
    // its owner. Listeners are told after the new scene is built.
    EXPECT_EQ(trail,
              (Trail{"end of frame in MainScene", "menu.OnDestroy", "board.Awake", "loaded GameScene"}));
    // The board was built at the end of the previous frame, so its start falls into this one.
    engine.RunFrame();
    EXPECT_EQ(Count("board.OnStart"), 1u);
    EXPECT_EQ(engine.scenes().SceneRoot().FindChild("menu"), nullptr);
}

TEST_F(SceneManagerTest, NodesKeptForTheAppSurviveTheLoadAndGoOn) {
    Node& kept = *engine.scenes().SceneRoot().FindChild("kept");
    Probe& probe = *kept.GetComponent<Probe>();
    // A child is added to show that being kept applies to the whole subtree.
    kept.CreateChild("child");
    engine.scenes().DontDestroyOnLoad(kept);
    EXPECT_TRUE(engine.scenes().IsPersistent(kept));
    EXPECT_TRUE(engine.scenes().IsPersistent(*kept.FindChild("child")));
    EXPECT_FALSE(engine.scenes().IsPersistent(*engine.scenes().SceneRoot().FindChild("menu")));
    const int updates = probe.updates;
    engine.scenes().LoadScene("GameScene");
    engine.RunFrame();
    engine.RunFrame();
    // One update for each of the two frames: the load at the end of the first costs the kept node
    // none.
    EXPECT_EQ(probe.updates, updates + 2);
    EXPECT_EQ(kept.Parent(), &engine.scenes().PersistentRoot());
    EXPECT_NE(kept.FindChild("child"), nullptr);
    EXPECT_EQ(Count("kept.OnDestroy"), 0u);
}

TEST_F(SceneManagerTest, ListenersHearEveryLoadUntilRemoved) {
    Trail heard;
    const int id = engine.scenes().AddLoadedListener([&](const std::string& name) { heard.push_back(name); });
    engine.scenes().LoadSceneNow("GameScene");
    engine.scenes().LoadSceneNow("MainScene");
    engine.scenes().RemoveLoadedListener(id);
    engine.scenes().LoadSceneNow("GameScene");
    EXPECT_EQ(heard, (Trail{"GameScene", "MainScene"}));
    // The fixture's own listener is still registered and hears both loads of GameScene, including
    // the one after the removal.
    EXPECT_EQ(Count("loaded GameScene"), 2u);
}

TEST_F(SceneManagerTest, ANodeDestroyedInTheFrameOfTheLoadGetsOnDestroyOnce) {
    Probe& menu = Find("menu");
    // The node is now due for destruction twice in one frame, by this request and by the scene's
    // unloading.
    menu.node().Destroy();
    engine.scenes().LoadScene("GameScene");
    engine.RunFrame();
    EXPECT_EQ(Count("menu.OnDestroy"), 1u);
}

TEST_F(SceneManagerTest, AtTheAppsEndOnDestroyMayStillLookAtTheRoots) {
    Node& kept = *engine.scenes().SceneRoot().FindChild("kept");
    engine.scenes().DontDestroyOnLoad(kept);
    // A starting value that cannot pass for the expected 0, so the check fails if the callback
    // never runs.
    std::size_t sceneNodesSeen = 99;
    kept.GetComponent<Probe>()->onDestroy = [&](Probe&) {
        sceneNodesSeen = engine.scenes().SceneRoot().Children().size();
    };
    engine.scenes().DestroyAll();
    EXPECT_EQ(sceneNodesSeen, 0u) << "the scene goes first, then the app's nodes";
    EXPECT_EQ(Count("menu.OnDestroy"), 1u);
    EXPECT_EQ(engine.LiveComponentCount(), 0u);
}

} // namespace
} // namespace tessmoor
