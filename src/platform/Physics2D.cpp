#include "platform/Physics2D.h"

#include "platform/Engine.h"
#include "platform/Node.h"

namespace tessmoor {
namespace {
struct Best {
    Node* node = nullptr;
    int order = 0;
};

// `parentWorld` is the world matrix of the node's parent, so that every node's matrix is
// composed once per cast.
void Visit(Node& node, const Affine2& parentWorld, Vec2 point, Best& best) {
    if (!node.ActiveSelf())
        return;
    const bool hittable = node.collider && node.collider->enabled;
    // Most nodes are leaves that only draw: their matrix is never needed.
    if (!hittable && node.Children().empty())
        return;
    const Affine2 world = parentWorld * node.LocalMatrix();
    if (hittable) {
        Affine2 inverse;
        if (world.Invert(inverse) && node.collider->Contains(inverse.Apply(point))) {
            // Later in drawing order wins a tie, as it is drawn on top.
            if (!best.node || node.sortingOrder >= best.order) {
                best.node = &node;
                best.order = node.sortingOrder;
            }
        }
    }
    for (const auto& child : node.Children())
        Visit(*child, world, point, best);
}
} // namespace

std::optional<RaycastHit> Physics2D::Raycast(Vec3 worldPoint) {
    Best best;
    SceneManager& scenes = Engine::Get().scenes();
    const Vec2 p{worldPoint.x, worldPoint.y};
    Visit(scenes.PersistentRoot(), Affine2{}, p, best);
    Visit(scenes.SceneRoot(), Affine2{}, p, best);
    if (!best.node)
        return std::nullopt;
    return RaycastHit{best.node, best.node->Tag()};
}

} // namespace tessmoor
