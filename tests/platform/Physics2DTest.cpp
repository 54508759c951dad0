#include "platform/Physics2D.h"

#include <string>

#include "EngineFixture.h"

namespace tessmoor {
namespace {

class Physics2DTest : public EngineFixture {
protected:
    Node& Box(Node& parent, const std::string& tag, Vec3 position, Vec2 size, int order = 0) {
        Node& n = parent.CreateChild(tag);
        n.SetTag(tag);
        n.localPosition = position;
        n.sortingOrder = order;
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
    EXPECT_EQ(TagAt({15, 0}), "high, drawn later");
    EXPECT_EQ(TagAt({65, 0}), "high, drawn later");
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
    EXPECT_EQ(TagAt({79, 50}), "coin");
    EXPECT_EQ(TagAt({81, 50}), "nothing");
    EXPECT_EQ(TagAt({60, 69}), "coin");
    EXPECT_EQ(TagAt({41, 50}), "coin");
    EXPECT_EQ(TagAt({39, 50}), "nothing");
}

TEST_F(Physics2DTest, AppWideNodesAreHitAndANodeScaledToNothingIsNot) {
    Node& overlay = Box("overlay", {0, 0}, {50, 50}, 10);
    engine.scenes().DontDestroyOnLoad(overlay);
    Box("flat", {0, 0}, {100, 100}, 20).localScale = {0, 1, 1};
    Box("scene", {0, 0}, {100, 100}, 0);
    EXPECT_EQ(TagAt({0, 0}), "overlay");
    EXPECT_EQ(TagAt({40, 0}), "scene");
}

} // namespace
} // namespace tessmoor
