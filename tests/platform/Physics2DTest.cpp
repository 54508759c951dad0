#include "platform/Physics2D.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"

namespace tessmoor {
namespace {

class Physics2DTest : public EngineFixture {
protected:
    // The position is the box's centre and the size its full extent: 100 wide at x 0 covers -50 to
    // 50.
    Node& Box(Node& parent, const std::string& tag, Vec3 position, Vec2 size, int order = 0) {
        Node& n = parent.CreateChild(tag);
        n.SetTag(tag);
        n.localPosition = position;
        n.sortingOrder = order;
        // The collider is optional and must be created before its size can be set.
        n.collider = Collider2D{};
        n.collider->size = size;
        return n;
    }
    Node& Box(const std::string& tag, Vec3 position, Vec2 size, int order = 0) {
        return Box(engine.scenes().SceneRoot(), tag, position, size, order);
    }
    std::string TagAt(Vec3 point) {
        auto hit = Physics2D::Raycast(point);
        return hit ? hit->tag : "nothing";
    }
};

TEST_F(Physics2DTest, TheHighestSortingOrderWinsAndTheLaterDrawnWinsATie) {
    Box("low", {0, 0}, {100, 100}, 1);
    Node& high = Box("high", {10, 0}, {100, 100}, 5);
    Box("high, drawn later", {20, 0}, {100, 100}, 5);
    Box("lower, drawn last", {0, 0}, {100, 100}, 2);
    // All four boxes cover x 15; the two with order 5 tie, and the later one wins.
    EXPECT_EQ(TagAt({15, 0}), "high, drawn later");
    EXPECT_EQ(TagAt({65, 0}), "high, drawn later");
    // The later box begins at -30 and this one at -40, so at -35 the tie is gone. At -45 just
    // orders 1 and 2 remain.
    EXPECT_EQ(TagAt({-35, 0}), "high");
    EXPECT_EQ(TagAt({-45, 0}), "lower, drawn last");
    EXPECT_EQ(TagAt({-55, 0}), "nothing");
    auto hit = Physics2D::Raycast({-35, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, &high);
}

TEST_F(Physics2DTest, DisabledCollidersAndInactiveNodesAreNotHit) {
    Box("under", {0, 0}, {100, 100}, 0);
    Node& over = Box("over", {0, 0}, {100, 100}, 3);
    Node& panel = Spawn("panel");
    // Order 9 would beat the rest, so a hit on "over" below shows that an inactive parent hides
    // its children's colliders.
    Box(panel, "in panel", {0, 0}, {100, 100}, 9);
    Box("hidden", {0, 0}, {100, 100}, 7).SetActive(false);
    panel.SetActive(false);
    EXPECT_EQ(TagAt({0, 0}), "over");
    over.collider->enabled = false;
    EXPECT_EQ(TagAt({0, 0}), "under");
    panel.SetActive(true);
    EXPECT_EQ(TagAt({0, 0}), "in panel");
}

// A cast passes by subtrees that hold no collider, by a count each node keeps: the count must
// follow colliders set, taken away, and carried along when their node moves or leaves.
TEST_F(Physics2DTest, ACastFindsCollidersWhereverTheirNodesMoveAndNotWhereTheyLeft) {
    Node& left = Spawn("left");
    Node& right = Spawn("right");
    right.localPosition = {1000, 0, 0};
    Node& holder = left.CreateChild("holder");
    Node& deep = Box(holder.CreateChild("between"), "deep", {0, 0}, {100, 100});
    EXPECT_EQ(left.SubtreeColliderCount(), 1);
    EXPECT_EQ(TagAt({0, 0}), "deep");
    holder.SetParent(right, false);
    EXPECT_EQ(left.SubtreeColliderCount(), 0);
    EXPECT_EQ(right.SubtreeColliderCount(), 1);
    EXPECT_EQ(TagAt({0, 0}), "nothing");
    EXPECT_EQ(TagAt({1000, 0}), "deep");
    // A second collider on a node that had none, the first taken away, one set twice.
    Node& plain = holder.CreateChild("plain");
    plain.SetTag("plain");
    plain.collider = Collider2D{};
    plain.collider = Collider2D{};
    deep.collider.reset();
    EXPECT_EQ(right.SubtreeColliderCount(), 1);
    EXPECT_EQ(TagAt({1000, 0}), "plain");
    std::unique_ptr<Node> gone = holder.DetachFromParent();
    EXPECT_EQ(right.SubtreeColliderCount(), 0);
    EXPECT_EQ(TagAt({1000, 0}), "nothing");
    left.AdoptChild(std::move(gone));
    EXPECT_EQ(TagAt({0, 0}), "plain");
    // An inactive subtree does not count above it, also for colliders set or moved while it
    // is inactive.
    holder.SetActive(false);
    EXPECT_EQ(left.SubtreeColliderCount(), 0);
    Box(holder, "set while hidden", {0, 0}, {100, 100}, 4);
    plain.SetParent(right, false);
    EXPECT_EQ(left.SubtreeColliderCount(), 0);
    EXPECT_EQ(right.SubtreeColliderCount(), 1);
    EXPECT_EQ(TagAt({0, 0}), "nothing");
    holder.SetActive(true);
    EXPECT_EQ(left.SubtreeColliderCount(), 1);
    EXPECT_EQ(TagAt({0, 0}), "set while hidden");
    holder.SetParent(right, false);
    EXPECT_EQ(left.SubtreeColliderCount(), 0);
    EXPECT_EQ(right.SubtreeColliderCount(), 2);
}

// Picks on one small tree, worked out by hand, while the tree changes step by step. The
// cast keeps each parent's list of children to look into between casts: every step changes
// what one of those lists must hold.
TEST_F(Physics2DTest, PicksFollowOrderTiesActivityAndCollidersAsTheTreeChanges) {
    // a and b: x -50..50, order 2, b drawn later. p at x 50 holds c: x 30..70, order 5.
    // q (inactive) holds d: x -100..100, order 9. e: x 50..150, order 1.
    Node& a = Box("a", {0, 0}, {100, 100}, 2);
    Box("b", {0, 0}, {100, 100}, 2);
    Node& p = Spawn("p");
    p.SetTag("p");
    p.localPosition = {50, 0};
    Node& c = Box(p, "c", {0, 0}, {40, 40}, 5);
    Node& q = Spawn("q");
    Node& d = Box(q, "d", {0, 0}, {200, 200}, 9);
    q.SetActive(false);
    Box("e", {100, 0}, {100, 100}, 1);
    Node& overlay = Box("overlay", {-40, 0}, {20, 20}, 2);
    engine.scenes().DontDestroyOnLoad(overlay);

    // The app-wide overlay (x -50..-30, order 2) is looked at before the scene: at -40 the scene
    // wins the tie.
    const struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<float, const char*>> picks; // x on the line y = 0, tag hit
    } steps[] = {
        {"as built",
         [] {},
         {{0, "b"}, {40, "c"}, {60, "c"}, {80, "e"}, {-40, "b"}, {-60, "nothing"}, {160, "nothing"}}},
        {"q turned active", [&] { q.SetActive(true); }, {{0, "d"}, {80, "d"}, {-90, "d"}, {120, "e"}}},
        {"d's collider taken away", [&] { d.collider.reset(); }, {{0, "b"}, {80, "e"}, {-90, "nothing"}}},
        // p before c in drawing order: at equal orders the child, drawn later, wins.
        {"p gets a collider x -50..150, order 5",
         [&] {
             p.sortingOrder = 5;
             p.collider = Collider2D{};
             p.collider->size = {200, 100};
         },
         {{40, "c"}, {0, "p"}, {100, "p"}, {-60, "nothing"}}},
        {"p turned inactive", [&] { p.SetActive(false); }, {{40, "b"}, {100, "e"}}},
        {"c moved to the root, last, at its world place",
         [&] { c.SetParent(engine.scenes().SceneRoot(), true); },
         {{40, "c"}, {20, "b"}, {100, "e"}}},
        {"c disabled", [&] { c.collider->enabled = false; }, {{40, "b"}}},
        {"a and b taken away",
         [&] {
             a.collider.reset();
             engine.scenes().SceneRoot().Children()[1]->collider.reset();
         },
         {{-40, "overlay"}, {0, "nothing"}, {40, "nothing"}}},
        {"p active again", [&] { p.SetActive(true); }, {{-40, "p"}, {0, "p"}, {100, "p"}}},
    };
    for (const Step& step : steps) {
        step.change();
        for (const auto& [x, tag] : step.picks)
            EXPECT_EQ(TagAt({x, 0}), tag) << step.what << ", x " << x;
    }
}

// HitsFirst answers as a cast would; it only skips the cast for points well outside the node.
TEST_F(Physics2DTest, HitsFirstAgreesWithTheCastAtTheEdgesUnderARotatedScaledParent) {
    Node& parent = Spawn("parent");
    parent.localRotation = 30;
    parent.localScale = {2, 0.5f, 1};
    Node& button = Box(parent, "button", {0, 0}, {100, 40}, 1);
    Box("cover", {300, 0}, {100, 100}, 5);
    // A little inside and outside each edge of the button's box, along its own axes.
    const Affine2 world = button.WorldMatrix();
    const struct {
        Vec2 local;
        const char* what;
    } points[] = {{{0, 0}, "centre"},    {{49.5f, 0}, "inside right"}, {{50.5f, 0}, "outside right"},
                  {{0, 19.5f}, "inside top"}, {{0, -20.5f}, "outside bottom"}, {{400, 0}, "far"}};
    for (const auto& p : points) {
        const Vec2 w = world.Apply(p.local);
        const auto hit = Physics2D::Raycast({w.x, w.y, 0});
        EXPECT_EQ(Physics2D::HitsFirst(button, {w.x, w.y, 0}), hit && hit->node == &button) << p.what;
    }
    const Vec2 centre = world.Apply({0, 0});
    EXPECT_TRUE(Physics2D::HitsFirst(button, {centre.x, centre.y, 0}));
    EXPECT_FALSE(Physics2D::HitsFirst(button, {centre.x + 5000, centre.y, 0}));
    // Covered by a higher collider, disabled, or inactive: not hit.
    Box("over", {centre.x, centre.y, 0}, {20, 20}, 9);
    EXPECT_FALSE(Physics2D::HitsFirst(button, {centre.x, centre.y, 0}));
    const Vec2 right = world.Apply({40, 0});
    EXPECT_TRUE(Physics2D::HitsFirst(button, {right.x, right.y, 0}));
    button.collider->enabled = false;
    EXPECT_FALSE(Physics2D::HitsFirst(button, {right.x, right.y, 0}));
    button.collider->enabled = true;
    parent.SetActive(false);
    EXPECT_FALSE(Physics2D::HitsFirst(button, {right.x, right.y, 0}));
}

TEST_F(Physics2DTest, CollidersFollowRotatedAndScaledParents) {
    Node& parent = Spawn("parent");
    parent.localPosition = {100, 0};
    parent.localRotation = 90; // local x points up the screen
    parent.localScale = {2, 1, 1};
    // Centred at local (10, 0): world (100, 20); 20 high and 10 wide in the world.
    Box(parent, "tile", {10, 0}, {10, 10});
    // The doubled x scale stretches the tile along world y after the turn, so it covers x 95 to
    // 105 and y 10 to 30.
    EXPECT_EQ(TagAt({100, 20}), "tile");
    EXPECT_EQ(TagAt({100, 29}), "tile");
    EXPECT_EQ(TagAt({100, 31}), "nothing");
    EXPECT_EQ(TagAt({104, 20}), "tile");
    EXPECT_EQ(TagAt({106, 20}), "nothing");
}

TEST_F(Physics2DTest, CirclesAndOffsetsAreInLocalUnits) {
    Node& coin = Spawn("coin");
    coin.SetTag("coin");
    coin.localPosition = {50, 50};
    coin.localScale = {2, 2, 1};
    coin.collider = Collider2D{};
    coin.collider->shape = ColliderShape::Circle;
    coin.collider->radius = 10;
    coin.collider->offset = {5, 0};
    // The scale of 2 applies to offset and radius: the centre is 50 + 5 * 2 = 60 and the radius
    // 20, so x runs from 40 to 80.
    EXPECT_EQ(TagAt({79, 50}), "coin");
    EXPECT_EQ(TagAt({81, 50}), "nothing");
    EXPECT_EQ(TagAt({60, 69}), "coin");
    EXPECT_EQ(TagAt({41, 50}), "coin");
    EXPECT_EQ(TagAt({39, 50}), "nothing");
}

TEST_F(Physics2DTest, AppWideNodesAreHitAndANodeScaledToNothingIsNot) {
    Node& overlay = Box("overlay", {0, 0}, {50, 50}, 10);
    engine.scenes().DontDestroyOnLoad(overlay);
    // Its order 20 is the highest here, but a zero x scale leaves it no width to hit.
    Box("flat", {0, 0}, {100, 100}, 20).localScale = {0, 1, 1};
    Box("scene", {0, 0}, {100, 100}, 0);
    EXPECT_EQ(TagAt({0, 0}), "overlay");
    // The overlay reaches x 25, so the query falls through to the scene's box.
    EXPECT_EQ(TagAt({40, 0}), "scene");
}

} // namespace
} // namespace tessmoor
