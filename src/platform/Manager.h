#pragma once
// App-wide single instances. The first instance registers itself as the instance and,
// for app-wide managers, is kept across scene changes; a later instance destroys its own
// node and leaves the first in place; an instance that is destroyed clears the accessor.
#include "platform/Component.h"

namespace tessmoor {

enum class InstanceScope { App, Scene };

template <class T, InstanceScope Scope = InstanceScope::App> class SingleInstance : public Component {
public:
    static T* Instance() { return instance_; }

    void Awake() final {
        if (instance_ != nullptr && instance_ != this) {
            // Inert until its node goes at the end of the frame: no OnStart, no Update.
            isDuplicate_ = true;
            enabled = false;
            DestroyDuplicate();
            return;
        }
        instance_ = static_cast<T*>(this);
        if constexpr (Scope == InstanceScope::App)
            KeepForApp();
        OnInstanceAwake();
    }
    void OnDestroy() final {
        if (isDuplicate_)
            return;
        if (instance_ == this)
            instance_ = nullptr;
        OnInstanceDestroy();
    }

protected:
    // Called on the registered instance only.
    virtual void OnInstanceAwake() {}
    virtual void OnInstanceDestroy() {}
    bool IsDuplicate() const { return isDuplicate_; }

private:
    void DestroyDuplicate();
    void KeepForApp();
    bool isDuplicate_ = false;
    static inline T* instance_ = nullptr;
};

void DestroyNodeOf(Component& component);
void KeepNodeForApp(Component& component);

template <class T, InstanceScope Scope> void SingleInstance<T, Scope>::DestroyDuplicate() {
    DestroyNodeOf(*this);
}
template <class T, InstanceScope Scope> void SingleInstance<T, Scope>::KeepForApp() { KeepNodeForApp(*this); }

} // namespace tessmoor
