#pragma once
// Lifetime tracking for scene objects and components. Anything that may be destroyed or
// returned to the pool while others still look at it is reached through a Handle, which
// knows when its object is gone.
#include <memory>

namespace tessmoor {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // Ends every handle taken so far: used when the object dies or goes back to the pool.
    void EndLifetime() { lifetime_.reset(); }
    // The token handles watch. Made at the first handle of each lifetime: most objects never
    // have one, and then neither their making nor a return to the pool allocates.
    std::weak_ptr<char> LifetimeToken() const {
        if (!lifetime_)
            lifetime_ = std::make_shared<char>(0);
        return lifetime_;
    }

    // Tweens made on this object that may still run: never fewer than run, so that a kill of
    // its tweens can stop at once when there are none (kept by the tween manager).
    int tweensMayRun = 0;

private:
    mutable std::shared_ptr<char> lifetime_;
};

template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : object_(object) {
        if (object)
            token_ = object->LifetimeToken();
    }

    T* Get() const { return token_.expired() ? nullptr : object_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* object_ = nullptr;
    std::weak_ptr<char> token_;
};

} // namespace tessmoor
