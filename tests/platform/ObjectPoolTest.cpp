/*
 * Exercises an object pool through a running engine: objects are built from named templates, taken
 * into the scene, returned, destroyed and taken again. The fixture registers the templates before
 * each test body runs, and its helpers look up the same scene's pool on each call. Probe
 * components report their lifecycle calls under the card's and the face's names, which lets a test
 * tell a reused object from a newly built one. Steps that rest on deferred work, such as Destroy
 * or the first update, need a RunFrame before they are checked.
 */
#include "platform/ObjectPool.h"

#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"

namespace tessmoor {
namespace {

class ObjectPoolTest : public EngineFixture {
protected:
    ObjectPoolTest() {
        // The scene needs no content: it only gives the unloading test somewhere to go.
        engine.scenes().RegisterScene("Next", [](Node&) {});
        ObjectPool& pool = Pool();
        // The template is run again by later Takes, not just here, and captures this because its
        // probes need the fixture's trail. Gems carry no probe, so tests on gems must go by names
        // and pool counts.
        pool.RegisterTemplate("card", [this](Node& n) {
            n.SetTag("card");
            n.AddComponent<Probe>(trail, "card");
            n.CreateChild("face").AddComponent<Probe>(trail, "face");
        });
        pool.RegisterTemplate("gem", [](Node& n) { n.SetTag("gem"); });
    }
    ObjectPool& Pool() { return engine.scenes().Pool("Game"); }
    Node& Take(const std::string& templateName) {
        return Pool().Take(templateName, engine.scenes().SceneRoot());
    }
};

TEST_F(ObjectPoolTest, TakeBuildsFromTheTemplateAndThenReusesWhatWasReturned) {
    EXPECT_TRUE(Pool().HasTemplate("card"));
    EXPECT_FALSE(Pool().HasTemplate("crystal"));
    Node& card = Take("card");
    EXPECT_EQ(card.Tag(), "card");
    EXPECT_EQ(card.Parent(), &engine.scenes().SceneRoot());
    EXPECT_TRUE(card.ActiveInHierarchy());
    EXPECT_TRUE(Pool().IsTaken(card));
    EXPECT_EQ(Count("card.Awake"), 1u);

    Pool().Return(card);
    EXPECT_FALSE(Pool().IsTaken(card));
    EXPECT_FALSE(card.ActiveInHierarchy());
    EXPECT_TRUE(engine.scenes().SceneRoot().Children().empty());
    EXPECT_EQ(Pool().TakenCount(), 0u);
    EXPECT_EQ(Pool().FreeCount(), 1u);

    // A different parent from the first Take: the place comes from the new call, not from where
    // the object was before.
    Node& hand = Spawn("hand");
    Node& again = Pool().Take("card", hand);
    EXPECT_EQ(&again, &card);
    EXPECT_EQ(again.Parent(), &hand);
    EXPECT_TRUE(again.ActiveInHierarchy());
    EXPECT_EQ(Count("card.Awake"), 1u) << "a reused object is not built again";

    // The only card built so far is still under hand, so this Take has to build another. With the
    // gem that makes three taken, two of them cards.
    Node& second = Take("card");
    Node& gem = Take("gem");
    EXPECT_NE(&second, &card);
    EXPECT_EQ(gem.Tag(), "gem");
    EXPECT_EQ(Pool().TakenCount(), 3u);
    EXPECT_EQ(Pool().TakenCount("card"), 2u);
    EXPECT_EQ(Pool().TakenCount("gem"), 1u);
    EXPECT_EQ(Pool().FreeCount(), 0u);
}

TEST_F(ObjectPoolTest, ReturnEndsEveryHandleAndTellsTheComponentsAndTheListeners) {
    std::vector<std::pair<Node*, std::string>> heard;
    Pool().AddReturnListener(
        [&](Node& n, const std::string& templateName) { heard.emplace_back(&n, templateName); });
    Node& card = Take("card");
    Node& face = *card.FindChild("face");
    Handle<Node> cardHandle(&card);
    Handle<Node> faceHandle(&face);
    Handle<Probe> probeHandle(card.GetComponent<Probe>());
    Handle<Probe> faceProbeHandle(face.GetComponent<Probe>());
    ASSERT_TRUE(cardHandle && faceHandle && probeHandle && faceProbeHandle);
    // Drops what building the card left behind, so that the exact comparison below sees the return
    // alone, parent before child.
    trail.clear();

    Pool().Return(card);
    EXPECT_FALSE(cardHandle);
    EXPECT_FALSE(faceHandle);
    EXPECT_FALSE(probeHandle);
    EXPECT_FALSE(faceProbeHandle);
    EXPECT_EQ(trail, (Trail{"card.Returned", "face.Returned"}));
    EXPECT_EQ(heard, (std::vector<std::pair<Node*, std::string>>{{&card, "card"}}));

    Pool().Return(card);
    EXPECT_EQ(heard.size(), 1u) << "returning twice is returning once";
    // The same node at the same address: an old handle must not come back to life with it, while a
    // handle made now is valid.
    Node& again = Take("card");
    EXPECT_FALSE(cardHandle) << "an old handle stays ended when the object is taken again";
    EXPECT_TRUE(Handle<Node>(&again));
}

TEST_F(ObjectPoolTest, AFreeObjectRestsAndATakenOneRunsAgain) {
    Node& card = Take("card");
    engine.RunFrame();
    // The reference stays usable through the return, because the pool keeps the node and its
    // components. Updates go 1, still 1 while free, then 2.
    Probe& probe = *card.GetComponent<Probe>();
    EXPECT_EQ(probe.updates, 1);
    Pool().Return(card);
    engine.RunFrame();
    EXPECT_EQ(probe.updates, 1);
    (void)Take("card");
    engine.RunFrame();
    EXPECT_EQ(probe.updates, 2);
    EXPECT_EQ(Count("card.OnStart"), 1u);
}

TEST_F(ObjectPoolTest, AnObjectReturnedBeforeItsFirstFrameStartsWhenTakenAgain) {
    Node& card = Take("card");
    Pool().Return(card);
    engine.RunFrame();
    // The frame passed while the card was free, so its start is still owed and comes with the
    // first frame after the next Take.
    EXPECT_EQ(Count("card.OnStart"), 0u);
    (void)Take("card");
    engine.RunFrame();
    EXPECT_EQ(Count("card.OnStart"), 1u);
    EXPECT_EQ(Count("card.Update"), 1u);
}

TEST_F(ObjectPoolTest, ADestroyedObjectIsForgottenByThePool) {
    Node& taken = Take("card");
    Node& free = Take("card");
    Pool().Return(free);
    // DestroyImmediate shows in the counts at once, without a frame. The Destroy of the free card
    // below takes effect only in RunFrame.
    Engine::DestroyImmediate(taken.DetachFromParent());
    EXPECT_EQ(Pool().TakenCount(), 0u);
    EXPECT_EQ(Pool().FreeCount(), 1u);
    free.Destroy();
    engine.RunFrame();
    EXPECT_EQ(Pool().FreeCount(), 0u);
    EXPECT_EQ(Count("card.OnDestroy"), 2u);
    (void)Take("card");
    // Two cards were built and both are gone, so the third Take builds a third.
    EXPECT_EQ(Count("card.Awake"), 3u);
}

TEST_F(ObjectPoolTest, DestroyedObjectsLeaveTheOthersTheirPlaceInTheOrderOfReuse) {
    std::vector<Node*> gems;
    for (int i = 0; i < 8; ++i) {
        gems.push_back(&Take("gem"));
        // The names mark the original eight; one built later keeps the plain name "gem".
        gems.back()->SetName("gem" + std::to_string(i));
    }
    // Returned out of building order on purpose: reuse by time of return would begin with gem6 or
    // gem7, not gem1.
    Pool().Return(*gems[6]);
    Pool().Return(*gems[1]);
    Pool().Return(*gems[4]);
    // Five of eight destroyed, taken and free ones: past half of the pool, in two rounds.
    for (int i : {0, 2, 3})
        Engine::DestroyImmediate(gems[static_cast<std::size_t>(i)]->DetachFromParent());
    // Taken are 5 and 7, free are 1, 4 and 6. Returning 7 and destroying 4 and 5 then leaves 1, 6
    // and 7 free.
    EXPECT_EQ(Pool().TakenCount(), 2u);
    EXPECT_EQ(Pool().FreeCount(), 3u);
    Pool().Return(*gems[7]);
    gems[4]->Destroy();
    engine.RunFrame();
    Engine::DestroyImmediate(gems[5]->DetachFromParent());
    EXPECT_EQ(Pool().TakenCount(), 0u);
    EXPECT_EQ(Pool().FreeCount(), 3u);
    EXPECT_FALSE(Pool().IsTaken(*gems[1]));
    // Reused in the order they were made, then new ones.
    std::vector<std::string> names;
    std::vector<Node*> taken;
    for (int i = 0; i < 4; ++i) {
        taken.push_back(&Take("gem"));
        names.push_back(taken.back()->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"gem1", "gem6", "gem7", "gem"}));
    for (Node* node : taken)
        EXPECT_TRUE(Pool().IsTaken(*node)) << node->Name();
    // taken[1] is gem6, now the only free one, so the next Take must find it again.
    Pool().Return(*taken[1]);
    EXPECT_EQ(Pool().TakenCount("gem"), 3u);
    EXPECT_EQ(Pool().FreeCount(), 1u);
    EXPECT_EQ(Take("gem").Name(), "gem6");
}

TEST_F(ObjectPoolTest, AnObjectReturnedAfterItsDestructionWasAskedForStaysInThePool) {
    Node& card = Take("card");
    card.Destroy();
    // The return comes before the frame that would carry out the Destroy, and so cancels it.
    Pool().Return(card);
    engine.RunFrame();
    EXPECT_EQ(Pool().FreeCount(), 1u);
    EXPECT_EQ(Count("card.OnDestroy"), 0u);
    Node& again = Take("card");
    again.Destroy();
    engine.RunFrame();
    EXPECT_EQ(Count("card.OnDestroy"), 1u) << "taken again, it can be destroyed";
    EXPECT_EQ(Pool().TakenCount() + Pool().FreeCount(), 0u);
}

TEST_F(ObjectPoolTest, UnloadingTheSceneDestroysThePoolAndEveryObjectOfIt) {
    (void)Take("card");
    // The first card is still taken, so this builds a second one and frees it: one of each kind
    // when the scene goes.
    Pool().Return(Take("card"));
    ASSERT_EQ(Pool().TakenCount(), 1u);
    ASSERT_EQ(Pool().FreeCount(), 1u);
    engine.scenes().LoadSceneNow("Next");
    EXPECT_EQ(Count("card.OnDestroy"), 2u);
    EXPECT_EQ(Count("face.OnDestroy"), 2u);
    EXPECT_FALSE(Pool().HasTemplate("card"));
    EXPECT_EQ(Pool().TakenCount() + Pool().FreeCount(), 0u);
}

} // namespace
} // namespace tessmoor
