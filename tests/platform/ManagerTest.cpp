/*
 * Checks that a SingleInstance type has one registered instance at a time and clears it when that
 * instance goes. AddComponent registers the first one, a second gets none of its hooks and has its
 * node destroyed, and a scene load spares App scope but not Scene scope. The recorded types write
 * their calls to the fixture's trail, whose order the tests compare.
 */
#include "platform/Manager.h"

#include "EngineFixture.h"

namespace tessmoor {
namespace {

// Writes its calls to a trail shared by every instance of the type.
template <class T, InstanceScope Scope> class Recorded : public SingleInstance<T, Scope> {
public:
    explicit Recorded(std::string label) : label_(std::move(label)) {}
    // Each instantiation of the template has its own pointer, so it must be set for each type,
    // before an instance notes its first call.
    static inline Trail* trail = nullptr;

    void OnStart() override { Note("OnStart"); }
    void Update(float) override { Note("Update"); }

protected:
    void OnInstanceAwake() override { Note("OnInstanceAwake"); }
    void OnInstanceDestroy() override { Note("OnInstanceDestroy"); }

private:
    void Note(const std::string& what) { trail->push_back(label_ + "." + what); }
    std::string label_;
};

// Passes itself as T, so its instance is separate from that of other types; the inherited
// constructor takes the label.
class AudioManager : public Recorded<AudioManager, InstanceScope::App> {
    using Recorded::Recorded;
};
class BoardController : public Recorded<BoardController, InstanceScope::Scene> {
    using Recorded::Recorded;
};

class ManagerTest : public EngineFixture {
protected:
    ManagerTest() {
        // The trail is new for each test, so the pointers are set again here.
        AudioManager::trail = &trail;
        BoardController::trail = &trail;
        // An empty scene gives the load test something to switch to.
        engine.scenes().RegisterScene("GameScene", [](Node&) {});
    }
};

TEST_F(ManagerTest, TheFirstRegistersAndASecondDestroysItsOwnNode) {
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    auto& first = Spawn("audio").AddComponent<AudioManager>("first");
    EXPECT_EQ(AudioManager::Instance(), &first);
    Node& secondNode = Spawn("audio again");
    secondNode.AddComponent<AudioManager>("second");
    EXPECT_EQ(AudioManager::Instance(), &first);
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(engine.scenes().SceneRoot().FindChild("audio again"), nullptr);
    EXPECT_EQ(AudioManager::Instance(), &first);
    EXPECT_EQ(trail, (Trail{"first.OnInstanceAwake", "first.OnStart", "first.Update", "first.Update"}))
        << "the second is inert until it goes";
}

TEST_F(ManagerTest, DestroyingTheInstanceClearsItAndANewOneRegisters) {
    auto& first = Spawn("board").AddComponent<BoardController>("first");
    EXPECT_EQ(BoardController::Instance(), &first);
    Engine::DestroyImmediate(first.node().DetachFromParent());
    EXPECT_EQ(BoardController::Instance(), nullptr);
    auto& next = Spawn("board").AddComponent<BoardController>("next");
    EXPECT_EQ(BoardController::Instance(), &next);
    // No frame has run, so there is no OnStart, and the old instance's destroy hook comes before
    // the new one's awake.
    EXPECT_EQ(trail, (Trail{"first.OnInstanceAwake", "first.OnInstanceDestroy", "next.OnInstanceAwake"}));
}

TEST_F(ManagerTest, AnAppManagerSurvivesASceneLoadAndASceneOneDoesNot) {
    auto& audio = Spawn("audio").AddComponent<AudioManager>("audio");
    (void)Spawn("board").AddComponent<BoardController>("board");
    EXPECT_TRUE(engine.scenes().IsPersistent(audio.node()));
    engine.scenes().LoadSceneNow("GameScene");
    EXPECT_EQ(AudioManager::Instance(), &audio);
    EXPECT_EQ(BoardController::Instance(), nullptr);
    EXPECT_EQ(Count("audio.OnInstanceDestroy"), 0u);
    EXPECT_EQ(Count("board.OnInstanceDestroy"), 1u);
}

TEST_F(ManagerTest, TheAppEndingClearsTheInstances) {
    (void)Spawn("audio").AddComponent<AudioManager>("audio");
    engine.scenes().DestroyAll();
    EXPECT_EQ(AudioManager::Instance(), nullptr);
}

} // namespace
} // namespace tessmoor
