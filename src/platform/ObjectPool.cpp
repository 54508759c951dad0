/*
 * Hands out nodes by template name and takes them back for reuse, so that a builder runs once per
 * node and not once per use. Slots hold bare pointers; ownership lies in the node tree, with the
 * parent of a taken node or with the inactive storage_ node for a returned one. Each node points
 * back through pool_, and its destructor calls Forget to drop the slot. A template has to be
 * registered before the first Take that names it.
 */
#include "platform/ObjectPool.h"

#include <algorithm>
#include <cassert>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"

namespace tessmoor {

ObjectPool::ObjectPool(std::string name) : name_(std::move(name)), storage_(std::make_unique<Node>("Pool " + name_)) {
    storage_->SetActive(false);
}

ObjectPool::~ObjectPool() { Clear(); }

void ObjectPool::RegisterTemplate(const std::string& templateName, Builder builder) {
    templates_[templateName] = std::move(builder);
}

bool ObjectPool::HasTemplate(const std::string& templateName) const { return templates_.count(templateName) != 0; }

Node& ObjectPool::Take(const std::string& templateName, Node& parent) {
    for (Slot& slot : slots_) {
        if (!slot.taken && slot.templateName == templateName) {
            slot.taken = true;
            Node& node = *slot.node;
            // The local transform is kept as the last user left it, and the builder does not run
            // again; whoever takes a reused node sets what must be fresh.
            node.SetParent(parent, false);
            node.SetActive(true);
            return node;
        }
    }
    auto it = templates_.find(templateName);
    assert(it != templates_.end() && "the pool has no such template");
    if (it == templates_.end())
        Log::Error("Pool " + name_ + ": no template \"" + templateName + "\"; an empty object stands in");
    auto owned = std::make_unique<Node>(templateName);
    owned->pool_ = this;
    Node* raw = owned.get();
    // The slot is entered before the builder runs, and the builder gets `raw`, not a reference
    // into slots_: a nested Take may grow the vector and move its slots.
    slots_.push_back({templateName, raw, true});
    parent.AdoptChild(std::move(owned));
    if (it != templates_.end())
        it->second(*raw);
    return *raw;
}

void ObjectPool::Return(Node& node) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.node == &node; });
    assert(it != slots_.end() && "returned a node the pool did not give");
    if (it == slots_.end()) {
        Log::Error("Pool " + name_ + ": " + node.Name() + " was not taken from it and stays where it is");
        return;
    }
    if (!it->taken)
        return; // already back
    // Cleared before any callback, so that a second Return of the same node from one of them stops
    // at the test above.
    it->taken = false;
    // A destruction asked for earlier in the frame can no longer reach it; the node is the
    // pool's again and may be destroyed once taken anew.
    node.destroyPending_ = false;
    // Copied, because callbacks may change slots_ and leave `it` dangling.
    const std::string templateName = it->templateName;
    node.EndSubtreeLifetimes();
    // Walks the subtree with its own stack, each node before its children. Components and then
    // listeners are told while the node still has its old parent and has not yet been deactivated
    // here.
    std::vector<Node*> stack{&node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (const auto& c : n->Components())
            c->OnReturnedToPool();
        for (const auto& child : n->Children())
            stack.push_back(child.get());
    }
    for (const ReturnListener& listener : listeners_)
        listener(node, templateName);
    node.SetActive(false);
    if (node.Parent() != storage_.get()) {
        // The storage node takes over ownership, so a free object no longer dies with the scene
        // parent it was used under.
        if (node.Parent())
            storage_->AdoptChild(node.DetachFromParent());
    }
}

bool ObjectPool::IsTaken(const Node& node) const {
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.node == &node; });
    return it != slots_.end() && it->taken;
}

std::size_t ObjectPool::TakenCount() const {
    return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.taken; }));
}

// Slots of destroyed nodes are gone through Forget, so whatever is not taken is free.
std::size_t ObjectPool::FreeCount() const { return slots_.size() - TakenCount(); }

std::size_t ObjectPool::TakenCount(const std::string& templateName) const {
    return static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [&](const Slot& s) { return s.taken && s.templateName == templateName; }));
}

void ObjectPool::Forget(Node& node) {
    auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.node == &node; });
    if (it != slots_.end())
        slots_.erase(it);
}

void ObjectPool::Clear() {
    // Taken objects live in the scene and die with it; here they only stop being ours.
    for (Slot& slot : slots_)
        slot.node->pool_ = nullptr;
    // The list is emptied first, and pool_ is already null, so the destructors below do not come
    // back through Forget while the loop runs.
    std::vector<Slot> slots = std::move(slots_);
    slots_.clear();
    for (Slot& slot : slots)
        if (!slot.taken && slot.node->Parent() == storage_.get())
            Engine::DestroyImmediate(slot.node->DetachFromParent());
}

} // namespace tessmoor
