#pragma once
// A scene object: name, tag, active flag, parent and owned children, a local transform,
// colour and alpha, a sorting order, what it draws and an optional 2D collider. Game
// classes are components attached to nodes.
//
// Positions are in world units of the reference canvas (1536 x 2272, origin at its
// centre, y up). Rotation is in degrees about the view axis.
#include "platform/Math.h"
#include "platform/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace tessmoor {

class Component;
class ObjectPool;
class SequenceRoot;

enum class DrawKind { None, Sprite, Text, Animation };
enum class TextAlign { Left, Center, Right };

// What a node draws. The backend decides how; rules never read it.
struct Drawable {
    DrawKind kind = DrawKind::None;
    std::string sprite;  // sprite name in the art
    Vec2 size{100, 100}; // drawn size in local units
    std::string text;    // for DrawKind::Text, may hold inline markup
    float fontSize = 48;
    TextAlign align = TextAlign::Center;
    // Texts: break lines to fit `size.x`; shrink the font until the text fits `size`.
    bool wrap = false;
    bool shrinkToFit = false;
    // DrawKind::Animation: the animation of the skeleton `sprite` shown, and how far into it.
    std::string animation;
    float animationTime = 0;
    bool fillAmountUsed = false;
    float fillAmount = 1;
};

enum class ColliderShape { Box, Circle };

struct Collider2D {
    ColliderShape shape = ColliderShape::Box;
    Vec2 size{100, 100}; // box: full width and height in local units
    float radius = 50;   // circle
    Vec2 offset{};
    bool enabled = true;

    // `local` is a point in the node's local space.
    bool Contains(Vec2 local) const;
};

class Node;

// A node's collider, used as an optional Collider2D. Setting one or taking it away also keeps
// the count, in the node and each node above it, of the colliders in its subtree: a ray cast
// passes by the subtrees that hold none, most of the scene.
class ColliderSlot {
public:
    explicit ColliderSlot(Node& owner) : owner_(owner) {}
    ColliderSlot(const ColliderSlot&) = delete;
    ColliderSlot& operator=(const ColliderSlot&) = delete;
    ColliderSlot& operator=(const Collider2D& collider) {
        const bool had = value_.has_value();
        value_ = collider;
        if (!had)
            Counted(1);
        return *this;
    }
    ColliderSlot& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    void reset() {
        if (value_) {
            value_.reset();
            Counted(-1);
        }
    }
    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return value_.has_value(); }
    Collider2D* operator->() { return &*value_; }
    const Collider2D* operator->() const { return &*value_; }
    Collider2D& operator*() { return *value_; }
    const Collider2D& operator*() const { return *value_; }

private:
    void Counted(int delta);
    Node& owner_;
    std::optional<Collider2D> value_;
};

class Node : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const {
        return activeKnownAt_ == hierarchyGeneration_ ? activeInHierarchy_ : FindActiveInHierarchy();
    }
    void SetActive(bool active) {
        if (active_ != active) {
            active_ = active;
            ++hierarchyGeneration_;
            if (subtreeColliders_ != 0 && parent_) {
                parent_->hittableKnown_ = false;
                parent_->CountColliders(active ? subtreeColliders_ : -subtreeColliders_);
            }
        }
    }

    // Hierarchy. A node is owned by its parent; roots are owned by the scene manager or a pool.
    Node* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    Node& CreateChild(std::string name);
    Node& AdoptChild(std::unique_ptr<Node> child);
    std::unique_ptr<Node> DetachFromParent();
    // Moves this node under `newParent`; keeps its world position when asked.
    void SetParent(Node& newParent, bool keepWorldPosition = true);
    Node* FindChild(const std::string& name); // depth first, this node excluded
    int SiblingIndex() const;

    // Transform.
    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    float localRotation = 0; // degrees
    Color color{};           // tint and alpha
    int sortingOrder = 0;
    Drawable drawable;
    ColliderSlot collider{*this};
    // The colliders, enabled or not, of this node and of all below it that are not in an
    // inactive node's subtree: whether this node is active itself does not count.
    int SubtreeColliderCount() const { return subtreeColliders_; }
    // The children a ray cast looks into, in order: those active with a collider in their
    // subtree. Kept until one of them changes: a child that comes or goes, turns active or
    // inactive, or gains its subtree's first collider or loses its last.
    const std::vector<Node*>& HittableChildren() const {
        if (!hittableKnown_)
            FindHittableChildren();
        return hittableChildren_;
    }

    Affine2 LocalMatrix() const;
    Affine2 WorldMatrix() const;
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 world);
    float WorldRotation() const;
    // Tint times the alphas of all ancestors.
    Color WorldColor() const;

    // Components.
    template <class T, class... Args> T& AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Deferred destruction at the end of the frame (immediately when no engine runs).
    void Destroy();
    bool IsDestroyPending() const { return destroyPending_; }
    void MarkDestroyPending() { destroyPending_ = true; }

    // Ends the components' sequences and every handle to this subtree: used when the node
    // dies or goes back to the pool. Sequences elsewhere that wait for one of them resume
    // once the whole subtree has ended; those of the subtree do not.
    void EndSubtreeLifetimes();

private:
    friend class Engine;
    friend class ObjectPool;
    void AttachComponent(Component* component);
    // EndSubtreeLifetimes, leaving the waiters of the stopped sequences to the caller.
    void EndSubtreeLifetimesInto(std::vector<std::shared_ptr<SequenceRoot>>& stopped);

    ObjectPool* pool_ = nullptr; // the pool that made this node, if any

    std::string name_;
    std::string tag_;
    bool active_ = true;
    bool destroyPending_ = false;
    // ActiveInHierarchy is asked for every component every frame: its answer is kept until
    // any node's active flag or parent changes, which bumps the generation.
    static inline std::uint64_t hierarchyGeneration_ = 1;
    mutable std::uint64_t activeKnownAt_ = 0;
    mutable bool activeInHierarchy_ = false;
    bool FindActiveInHierarchy() const;
    friend class ColliderSlot;
    void CountColliders(int delta);
    int subtreeColliders_ = 0;
    void FindHittableChildren() const;
    mutable bool hittableKnown_ = false;
    mutable std::vector<Node*> hittableChildren_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace tessmoor

#include "platform/Component.h"

namespace tessmoor {

template <class T, class... Args> T& Node::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    owned->node_ = this;
    components_.push_back(std::move(owned));
    AttachComponent(&ref);
    return ref;
}

template <class T> T* Node::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()))
            return t;
    return nullptr;
}

template <class T> T* Node::GetComponentInChildren() const {
    if (T* t = GetComponent<T>())
        return t;
    for (const auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>())
            return t;
    return nullptr;
}

} // namespace tessmoor
