/*
 * Checks the order in which CollectDrawList returns the nodes of an app-wide tree and a scene
 * tree, and which nodes it leaves out. Each test builds small trees with Drawn, then flattens the
 * result into one string with Names, so a wrong order, a missing node and an extra one all fail
 * the same comparison.
 */
#include "platform/sdl/DrawList.h"

#include <gtest/gtest.h>
#include <string>

namespace tessmoor {
namespace {

Node& Drawn(Node& parent, const std::string& name, int sortingOrder, DrawKind kind = DrawKind::Sprite) {
    Node& node = parent.CreateChild(name);
    node.drawable.kind = kind;
    node.sortingOrder = sortingOrder;
    return node;
}

std::string Names(const std::vector<const Node*>& nodes) {
    std::string names;
    for (const Node* n : nodes)
        names += (names.empty() ? "" : " ") + n->Name();
    return names;
}

TEST(DrawList, SortsByOrderThenTreeOrderAppWideFirst) {
    Node persistent("AppRoot"), scene("SceneRoot");
    Drawn(scene, "s-late", 5);
    // Kind None keeps the group itself out of the list, yet its child is still collected.
    Node& group = Drawn(scene, "s-group", 0, DrawKind::None);
    Drawn(group, "s-child", 0, DrawKind::Text);
    Drawn(scene, "s-first", -1);
    Drawn(scene, "s-zero", 0);
    Drawn(persistent, "p-overlay", 5);
    Drawn(persistent, "p-zero", 0);
    EXPECT_EQ(Names(CollectDrawList(persistent, scene)), "s-first p-zero s-child s-zero p-overlay s-late");
}

TEST(DrawList, ManyTiesKeepTreeOrder) {
    Node persistent("AppRoot"), scene("SceneRoot");
    std::string expected[3];
    for (int i = 0; i < 60; ++i) {
        // Since 7 leaves 1 when divided by 3, the orders cycle 0, 1, 2 and each value gets 20 tied
        // nodes.
        const int order = (i * 7) % 3;
        Drawn(scene, std::to_string(i), order);
        expected[order] += (expected[order].empty() ? "" : " ") + std::to_string(i);
    }
    EXPECT_EQ(Names(CollectDrawList(persistent, scene)), expected[0] + " " + expected[1] + " " + expected[2]);
}

TEST(DrawList, InactiveNodesHideTheirSubtree) {
    Node persistent("AppRoot"), scene("SceneRoot");
    Node& hidden = Drawn(scene, "hidden", 0);
    Drawn(hidden, "under-hidden", 0);
    hidden.SetActive(false);
    Node& shown = Drawn(scene, "shown", 0);
    Drawn(shown, "under-shown", 0);
    EXPECT_EQ(Names(CollectDrawList(persistent, scene)), "shown under-shown");
    persistent.SetActive(false);
    // Added after its root went inactive, and still left out.
    Drawn(persistent, "p", 0);
    EXPECT_EQ(Names(CollectDrawList(persistent, scene)), "shown under-shown");
}

} // namespace
} // namespace tessmoor
