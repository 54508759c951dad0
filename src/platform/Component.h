#pragma once
// The base of game classes attached to nodes, with the engine's calls: Awake when
// created, OnStart before its first frame, Update every frame while its node is active,
// OnApplicationPause, OnReturnedToPool and OnDestroy. A component owns the sequences it
// starts; they end with it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Co.h"
#include "platform/Object.h"

namespace tessmoor {

class Node;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Node& node() const { return *node_; }
    bool enabled = true;

    virtual void Awake() {}
    virtual void OnStart() {}
    // Every frame while started, enabled and active. The engine stops calling a component
    // whose class does not override it: this base version marks it so on its first call.
    virtual void Update(float /*deltaTime*/) { updatesNothing_ = true; }
    virtual void OnApplicationPause(bool /*paused*/) {}
    // The node went back to its object pool; it may be taken again later.
    virtual void OnReturnedToPool() {}
    virtual void OnDestroy() {}

    // Starts a sequence owned by this component and runs it to its first suspension. A
    // component that is being destroyed starts nothing.
    SequenceRef Start(Co sequence);
    // Ends every sequence of this component; none of them resumes because another ended.
    void StopAllSequences();
    std::size_t RunningSequenceCount() const;

    bool HasStarted() const { return started_; }

protected:
    // Takes this component out of the frames' Update calls until it resumes them: for one
    // whose Update has nothing to do until something it follows changes.
    void PauseUpdates() { updatesPaused_ = true; }
    void ResumeUpdates();
    bool UpdatesPaused() const { return updatesPaused_; }

private:
    friend class Node;
    friend class Engine;
    friend class SequenceRoot;
    void ForgetSequence(SequenceRoot* root);
    // Ends this component's sequences and leaves their waiters for the caller to release,
    // once a whole group has ended.
    void StopSequencesInto(std::vector<std::shared_ptr<SequenceRoot>>& stopped);

    Node* node_ = nullptr;
    std::size_t registryIndex_ = static_cast<std::size_t>(-1);
    std::size_t updaterIndex_ = static_cast<std::size_t>(-1);
    // The order of the frames' Update calls: the order in which components were made.
    std::uint64_t registeredAs_ = 0;
    bool started_ = false;
    bool destroyed_ = false;
    bool updatesNothing_ = false;
    bool updatesPaused_ = false;
    std::vector<std::shared_ptr<SequenceRoot>> sequences_;
};

} // namespace tessmoor
