#include "platform/Physics2D.h"

#include "platform/Engine.h"
#include "platform/Node.h"

namespace tessmoor {
namespace {
struct Best {
    Node* node = nullptr;
    int order = 0;
};

// The world matrix of a node on the path of the visit, composed only when a collider below
// needs it and then once per cast: most nodes only draw.
struct WorldOf {
    const Node& node;
    WorldOf* parent;
    bool known = false;
    Affine2 world;

    const Affine2& Get() {
        if (!known) {
            world = (parent ? parent->Get() : Affine2{}) * node.LocalMatrix();
            known = true;
        }
        return world;
    }
};

// Whether a cast needs to look at the node at all: an active node with a collider in its
// subtree. Below a root, the node's list of such children answers it.
bool MayHit(const Node& node) { return node.ActiveSelf() && node.SubtreeColliderCount() != 0; }

void Visit(Node& node, WorldOf* parentWorld, Vec2 point, Best& best) {
    // A collider below the best hit so far in drawing order cannot win: its test is skipped.
    const bool hittable =
        node.collider && node.collider->enabled && (!best.node || node.sortingOrder >= best.order);
    const std::vector<Node*>& children = node.HittableChildren();
    if (!hittable && children.empty())
        return;
    WorldOf world{node, parentWorld, false, {}};
    if (hittable) {
        Affine2 inverse;
        if (world.Get().Invert(inverse) && node.collider->Contains(inverse.Apply(point))) {
            // Later in drawing order wins a tie, as it is drawn on top.
            best.node = &node;
            best.order = node.sortingOrder;
        }
    }
    for (Node* child : children)
        Visit(*child, &world, point, best);
}
} // namespace

bool Physics2D::HitsFirst(const Node& node, Vec3 worldPoint) {
    if (!node.collider || !node.collider->enabled || !node.ActiveInHierarchy())
        return false;
    // The test against the node alone uses a collider a little larger than its own: the world
    // matrix here is composed in another order than the cast's, and may round differently.
    Affine2 inverse;
    if (node.WorldMatrix().Invert(inverse)) {
        Collider2D wider = *node.collider;
        wider.size = {wider.size.x * 1.01f + 2, wider.size.y * 1.01f + 2};
        wider.radius = wider.radius * 1.01f + 1;
        if (!wider.Contains(inverse.Apply({worldPoint.x, worldPoint.y})))
            return false;
    }
    const std::optional<RaycastHit> hit = Raycast(worldPoint);
    return hit && hit->node == &node;
}

std::optional<RaycastHit> Physics2D::Raycast(Vec3 worldPoint) {
    Best best;
    SceneManager& scenes = Engine::Get().scenes();
    const Vec2 p{worldPoint.x, worldPoint.y};
    for (Node* root : {&scenes.PersistentRoot(), &scenes.SceneRoot()})
        if (MayHit(*root))
            Visit(*root, nullptr, p, best);
    if (!best.node)
        return std::nullopt;
    return RaycastHit{best.node, best.node->Tag()};
}

} // namespace tessmoor
