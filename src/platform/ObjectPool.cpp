/*
 * Hands out nodes by template name and takes them back for reuse, with one slot per node recording
 * whether it is out. Take looks for a free slot first and builds a node when there is none; Return
 * tells components and listeners, then parks the node under an inactive storage node. Each node
 * keeps its pool and slot index, so finding its slot needs no search, and Compact must rewrite
 * those indices when it closes gaps.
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

// A reused node comes back without its builder running again, so what the last use changed stays
// unless the return undid it. Registering a template anew affects just the nodes built afterwards.
Node& ObjectPool::Take(const std::string& templateName, Node& parent) {
    for (Slot& slot : slots_) {
        if (slot.node && !slot.taken && slot.templateName == templateName) {
            slot.taken = true;
            Node& node = *slot.node;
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
    owned->poolSlot_ = slots_.size();
    Node* raw = owned.get();
    // Recorded before the builder runs, so a builder may itself take from this pool; such a call
    // can move the slots, hence raw from here on.
    slots_.push_back({templateName, raw, true});
    parent.AdoptChild(std::move(owned));
    if (it != templates_.end())
        it->second(*raw);
    return *raw;
}

// The pointer comparison also rejects a node already forgotten, whose index may by now belong to
// another.
ObjectPool::Slot* ObjectPool::SlotOf(const Node& node) {
    if (node.pool_ != this || node.poolSlot_ >= slots_.size() || slots_[node.poolSlot_].node != &node)
        return nullptr;
    return &slots_[node.poolSlot_];
}

void ObjectPool::Return(Node& node) {
    Slot* slot = SlotOf(node);
    assert(slot && "returned a node the pool did not give");
    if (!slot) {
        Log::Error("Pool " + name_ + ": " + node.Name() + " was not taken from it and stays where it is");
        return;
    }
    if (!slot->taken)
        return; // already back
    // Cleared before any callback, so one that returns the same node again ends at the check
    // above.
    slot->taken = false;
    // A destruction asked for earlier in the frame can no longer reach it; the node is the
    // pool's again and may be destroyed once taken anew.
    node.destroyPending_ = false;
    // Copied: the calls below may destroy objects of the pool and move the slots.
    const std::string templateName = slot->templateName;
    node.EndSubtreeLifetimes();
    // The node, then its children's subtrees from the last to the first.
    const std::size_t base = returning_.size();
    returning_.push_back(&node);
    // Each node leaves the stack before its components are told; a return nested in such a call
    // drains down to its own base and leaves the entries below untouched.
    while (returning_.size() > base) {
        Node* n = returning_.back();
        returning_.pop_back();
        for (const auto& c : n->Components())
            c->OnReturnedToPool();
        for (const auto& child : n->Children())
            returning_.push_back(child.get());
    }
    for (const ReturnListener& listener : listeners_)
        listener(node, templateName);
    node.SetActive(false);
    if (node.Parent() != storage_.get()) {
        if (node.Parent())
            storage_->AdoptChild(node.DetachFromParent());
    }
}

bool ObjectPool::IsTaken(const Node& node) const {
    const Slot* slot = const_cast<ObjectPool*>(this)->SlotOf(node);
    return slot && slot->taken;
}

std::size_t ObjectPool::TakenCount() const {
    // An empty slot is never taken.
    return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.taken; }));
}

std::size_t ObjectPool::FreeCount() const { return slots_.size() - emptySlots_ - TakenCount(); }

std::size_t ObjectPool::TakenCount(const std::string& templateName) const {
    return static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [&](const Slot& s) { return s.taken && s.templateName == templateName; }));
}

void ObjectPool::Forget(Node& node) {
    Slot* slot = SlotOf(node);
    if (!slot)
        return;
    slot->node = nullptr;
    slot->taken = false;
    // With 4 slots, the second destroyed node gives 4 > 4, false; the third gives 6 > 4 and
    // compacts.
    if (++emptySlots_ * 2 > slots_.size())
        Compact();
}

void ObjectPool::Compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].node)
            continue;
        if (kept != i)
            slots_[kept] = std::move(slots_[i]);
        slots_[kept].node->poolSlot_ = kept;
        ++kept;
    }
    slots_.resize(kept);
    emptySlots_ = 0;
}

// Slots are moved out and the pool_ links cut before the first destruction, so a Forget reached
// from there finds no slot and changes nothing. Templates and listeners stay.
void ObjectPool::Clear() {
    // Taken objects live in the scene and die with it; here they only stop being ours.
    std::vector<Slot> slots = std::move(slots_);
    slots_.clear();
    emptySlots_ = 0;
    for (Slot& slot : slots)
        if (slot.node)
            slot.node->pool_ = nullptr;
    for (Slot& slot : slots)
        if (slot.node && !slot.taken && slot.node->Parent() == storage_.get())
            Engine::DestroyImmediate(slot.node->DetachFromParent());
}

} // namespace tessmoor
