#pragma once
// A named pool of scene objects built from named templates. Taking reuses a returned
// object when one is free; returning deactivates the object, ends its sequences, tweens
// and handles, and tells its components and the pool's listeners.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessmoor {

class Node;

class ObjectPool {
public:
    using Builder = std::function<void(Node&)>;
    using ReturnListener = std::function<void(Node&, const std::string& templateName)>;

    explicit ObjectPool(std::string name);
    ~ObjectPool();
    const std::string& Name() const { return name_; }

    void RegisterTemplate(const std::string& templateName, Builder builder);
    bool HasTemplate(const std::string& templateName) const;

    // A ready object of the template, active, placed under `parent`.
    Node& Take(const std::string& templateName, Node& parent);
    // Puts a taken object back. Returning an object this pool did not give is a fault.
    void Return(Node& node);
    bool IsTaken(const Node& node) const;

    void AddReturnListener(ReturnListener listener) { listeners_.push_back(std::move(listener)); }

    std::size_t TakenCount() const;
    std::size_t FreeCount() const;
    std::size_t TakenCount(const std::string& templateName) const;

    // Destroys every object of the pool, taken or free (the pool's scene unloads).
    void Clear();
    // A node of this pool is being destroyed.
    void Forget(Node& node);

private:
    struct Slot {
        std::string templateName;
        Node* node = nullptr; // null once the object is destroyed
        bool taken = false;
    };
    // The slot of an object of this pool, found by the index the node keeps; null for any other.
    Slot* SlotOf(const Node& node);
    // Drops the slots of destroyed objects, keeping the order of the others.
    void Compact();

    std::string name_;
    std::map<std::string, Builder> templates_;
    std::unique_ptr<Node> storage_; // inactive parent of free objects
    // In the order the objects were made, which is the order Take reuses them in. A destroyed
    // object leaves its slot empty until half of them are, so that the others keep their index.
    std::vector<Slot> slots_;
    std::size_t emptySlots_ = 0;
    std::vector<ReturnListener> listeners_;
    // The nodes of a returned subtree still to tell; returns from inside those calls stack above.
    std::vector<Node*> returning_;
};

} // namespace tessmoor
