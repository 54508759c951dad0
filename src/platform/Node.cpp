/*
 * Carries out the scene tree: who owns whom, where a node stands in the world, and how it ends.
 * AdoptChild and DetachFromParent are the two places where a parent changes; they bump the
 * generation shared by all nodes, which outdates every cached active flag. Collider counts travel
 * up through CountColliders, which marks lists of hittable children as stale for a later rebuild.
 * World values are not cached but worked out by walking up the parents at each call.
 */
#include "platform/Node.h"

#include <algorithm>
#include <cassert>

#include "platform/Engine.h"
#include "platform/ObjectPool.h"

namespace tessmoor {

// Edges count as inside: a box 100 wide with no offset holds x = 50 but not 50.1. The enabled flag
// is not looked at here.
bool Collider2D::Contains(Vec2 local) const {
    const float dx = local.x - offset.x;
    const float dy = local.y - offset.y;
    if (shape == ColliderShape::Circle)
        return dx * dx + dy * dy <= radius * radius;
    return std::fabs(dx) <= size.x / 2 && std::fabs(dy) <= size.y / 2;
}

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    if (pool_)
        pool_->Forget(*this);
    // Components first, while the subtree is still whole; then the children. By index, as
    // OnDestroy may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // A plain pointer, since a component added in OnDestroy can make the vector move its
        // elements. The flag is set before the callbacks, so a component already ended is skipped.
        Component* c = components_[i].get();
        if (!c->destroyed_) {
            c->destroyed_ = true;
            c->StopAllSequences();
            c->OnDestroy();
        }
    }
    for (auto& c : components_)
        if (Engine::Exists())
            Engine::Get().UnregisterComponent(c.get());
    components_.clear();
    children_.clear();
}

// Asking the parent fills its cache too, so a deep chain is walked once per generation, not once
// per node.
bool Node::FindActiveInHierarchy() const {
    activeInHierarchy_ = active_ && (parent_ == nullptr || parent_->ActiveInHierarchy());
    activeKnownAt_ = hierarchyGeneration_;
    return activeInHierarchy_;
}

void Node::FindHittableChildren() const {
    hittableChildren_.clear();
    for (const auto& child : children_)
        if (child->active_ && child->subtreeColliders_ != 0)
            hittableChildren_.push_back(child.get());
    hittableKnown_ = true;
}

Node& Node::CreateChild(std::string name) { return AdoptChild(std::make_unique<Node>(std::move(name))); }

// Defined here because Node is only declared where ColliderSlot is written.
void ColliderSlot::Counted(int delta) { owner_.CountColliders(delta); }

void Node::CountColliders(int delta) {
    // Up to the first node that is inactive: its parent does not count its subtree. A node
    // whose subtree gains its first collider or loses its last comes into or leaves its
    // parent's list of children to look into.
    for (Node* n = this; n != nullptr; n = n->parent_) {
        const bool had = n->subtreeColliders_ != 0;
        n->subtreeColliders_ += delta;
        if (n->parent_ && had != (n->subtreeColliders_ != 0))
            n->parent_->hittableKnown_ = false;
        // An inactive node still updates its own count; SetActive hands the total to the parent
        // when it turns active.
        if (!n->active_)
            break;
    }
}

Node& Node::AdoptChild(std::unique_ptr<Node> child) {
    assert(child && child->parent_ == nullptr && "a node has one parent");
    if (child->subtreeColliders_ != 0 && child->active_) {
        // CountColliders marks only the lists of nodes above this one, so this node's own list is
        // marked by hand. An inactive child adds nothing yet.
        hittableKnown_ = false;
        CountColliders(child->subtreeColliders_);
    }
    child->parent_ = this;
    ++hierarchyGeneration_;
    children_.push_back(std::move(child));
    return *children_.back();
}

std::unique_ptr<Node> Node::DetachFromParent() {
    assert(parent_ != nullptr && "only a child can be detached");
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    assert(it != siblings.end());
    // Taken out before the erase, which would otherwise destroy this node. The caller owns the
    // result, and dropping it ends the node.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    if (subtreeColliders_ != 0 && active_) {
        parent_->hittableKnown_ = false;
        parent_->CountColliders(-subtreeColliders_);
    }
    parent_ = nullptr;
    ++hierarchyGeneration_;
    return self;
}

// The node must already have a parent, as a root's owner is not known here. Without
// keepWorldPosition the local transform carries over unchanged; localScale does so in both cases.
void Node::SetParent(Node& newParent, bool keepWorldPosition) {
    if (parent_ == &newParent)
        return;
#ifndef NDEBUG
    for (const Node* n = &newParent; n != nullptr; n = n->parent_)
        assert(n != this && "a node cannot move under itself");
#endif
    // Read while the old parent is still linked; the new local values are worked out after the
    // move. A world rotation of 90 under a parent at 30 becomes a local 60.
    const Vec3 world = WorldPosition();
    const float worldRotation = WorldRotation();
    std::unique_ptr<Node> self = DetachFromParent();
    newParent.AdoptChild(std::move(self));
    if (keepWorldPosition) {
        SetWorldPosition(world);
        localRotation = worldRotation - newParent.WorldRotation();
    }
}

// A child's whole subtree is searched before the next child, so a match below the first child wins
// over a second child of that name.
Node* Node::FindChild(const std::string& name) {
    for (auto& child : children_) {
        if (child->name_ == name)
            return child.get();
        if (Node* found = child->FindChild(name))
            return found;
    }
    return nullptr;
}

int Node::SiblingIndex() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

Affine2 Node::LocalMatrix() const { return Affine2::Compose(localPosition, localRotation, localScale); }

Affine2 Node::WorldMatrix() const {
    Affine2 m = LocalMatrix();
    // Each parent multiplies from the left, so a point meets this node's matrix first and the
    // root's last.
    for (const Node* p = parent_; p != nullptr; p = p->parent_)
        m = p->LocalMatrix() * m;
    return m;
}

// The node's own turn and scale do not move its origin, so the parent's matrix is enough. Depth is
// a plain sum, untouched by scale.
Vec3 Node::WorldPosition() const {
    if (!parent_)
        return localPosition;
    const Vec2 p = parent_->WorldMatrix().Apply({localPosition.x, localPosition.y});
    float z = localPosition.z;
    for (const Node* n = parent_; n != nullptr; n = n->parent_)
        z += n->localPosition.z;
    return {p.x, p.y, z};
}

void Node::SetWorldPosition(Vec3 world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    Affine2 inverse;
    float parentZ = 0;
    for (const Node* n = parent_; n != nullptr; n = n->parent_)
        parentZ += n->localPosition.z;
    if (!parent_->WorldMatrix().Invert(inverse)) {
        // A parent scaled to nothing: keep the offset, nothing can be seen anyway.
        localPosition = {0, 0, world.z - parentZ};
        return;
    }
    // With a parent at x = 100 and scale 2, world x = 300 gives local (300 - 100) / 2 = 100.
    const Vec2 local = inverse.Apply({world.x, world.y});
    localPosition = {local.x, local.y, world.z - parentZ};
}

float Node::WorldRotation() const {
    float r = 0;
    for (const Node* n = this; n != nullptr; n = n->parent_)
        r += n->localRotation;
    return r;
}

Color Node::WorldColor() const {
    Color c = color;
    // Only alpha is inherited: 0.5 under a parent at 0.5 gives 0.25, while red, green and blue
    // stay the node's own.
    for (const Node* p = parent_; p != nullptr; p = p->parent_)
        c.a *= p->color.a;
    return c;
}

void Node::Destroy() {
    if (destroyPending_)
        return;
    if (Engine::Exists()) {
        Engine::Get().QueueDestroy(*this);
        return;
    }
    // Without an engine a root is only marked, and its owner frees it. A child gives itself away
    // below, so no member may be used after that call.
    destroyPending_ = true;
    if (parent_)
        Engine::DestroyImmediate(DetachFromParent());
}

void Node::EndSubtreeLifetimes() {
    std::vector<std::shared_ptr<SequenceRoot>> stopped;
    EndSubtreeLifetimesInto(stopped);
    // The shared pointers keep the stopped sequences alive until this loop, which runs when no
    // part of the subtree is left to end.
    for (auto& root : stopped)
        root->ReleaseWaiters();
}

void Node::EndSubtreeLifetimesInto(std::vector<std::shared_ptr<SequenceRoot>>& stopped) {
    EndLifetime();
    for (auto& c : components_) {
        c->StopSequencesInto(stopped);
        c->EndLifetime();
    }
    for (auto& child : children_)
        child->EndSubtreeLifetimesInto(stopped);
}

// AddComponent has already stored the component and set its node, so Awake can look up its
// siblings and add more.
void Node::AttachComponent(Component* component) {
    if (Engine::Exists())
        Engine::Get().RegisterComponent(component);
    component->Awake();
}

} // namespace tessmoor
