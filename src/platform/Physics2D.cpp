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

void Visit(Node& node, WorldOf* parentWorld, Vec2 point, Best& best) {
    if (!node.ActiveSelf() || node.SubtreeColliderCount() == 0)
        return;
    const bool hittable = node.collider && node.collider->enabled;
    if (!hittable && node.Children().empty())
        return;
    WorldOf world{node, parentWorld, false, {}};
    if (hittable) {
        Affine2 inverse;
        if (world.Get().Invert(inverse) && node.collider->Contains(inverse.Apply(point))) {
            // Later in drawing order wins a tie, as it is drawn on top.
            if (!best.node || node.sortingOrder >= best.order) {
                best.node = &node;
                best.order = node.sortingOrder;
            }
        }
    }
    for (const auto& child : node.Children())
        Visit(*child, &world, point, best);
}
} // namespace

std::optional<RaycastHit> Physics2D::Raycast(Vec3 worldPoint) {
    Best best;
    SceneManager& scenes = Engine::Get().scenes();
    const Vec2 p{worldPoint.x, worldPoint.y};
    Visit(scenes.PersistentRoot(), nullptr, p, best);
    Visit(scenes.SceneRoot(), nullptr, p, best);
    if (!best.node)
        return std::nullopt;
    return RaycastHit{best.node, best.node->Tag()};
}

} // namespace tessmoor
