#pragma once
// The nodes a backend draws in one frame, back to front: active nodes that draw
// something, by sorting order and, within one order, in tree order, the app-wide nodes
// before the scene's. Ray casts break ties the same way, so what is drawn on top is
// what a touch hits.
#include "platform/Node.h"

#include <algorithm>
#include <vector>

namespace tessmoor {

namespace detail {
inline void CollectDrawn(const Node& node, std::vector<const Node*>& out) {
    if (!node.ActiveSelf())
        return;
    if (node.drawable.kind != DrawKind::None)
        out.push_back(&node);
    for (const auto& child : node.Children())
        CollectDrawn(*child, out);
}
} // namespace detail

inline std::vector<const Node*> CollectDrawList(const Node& persistentRoot, const Node& sceneRoot) {
    std::vector<const Node*> nodes;
    detail::CollectDrawn(persistentRoot, nodes);
    detail::CollectDrawn(sceneRoot, nodes);
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Node* a, const Node* b) { return a->sortingOrder < b->sortingOrder; });
    return nodes;
}

} // namespace tessmoor
