#include "platform/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/TextInput.h"

namespace tessmoor {

Engine* Engine::current_ = nullptr;

namespace {
double RealSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
// The update index of a component waiting in the joining list.
constexpr std::size_t kJoining = kNoIndex - 1;
} // namespace

// Walks the parent before its children. destroyed_ is set before OnDestroy runs, so a nested
// destruction cannot call it twice, and the stopped sequences are only collected here;
// DestroyImmediate releases their waiters.
void Engine::DestroySubtreeComponents(Node& node, std::vector<std::shared_ptr<SequenceRoot>>& stopped) {
    // By index: OnDestroy may add components or destroy children.
    for (std::size_t i = 0; i < node.components_.size(); ++i) {
        Component* c = node.components_[i].get();
        if (!c->destroyed_) {
            c->destroyed_ = true;
            c->StopSequencesInto(stopped);
            c->OnDestroy();
        }
    }
    for (std::size_t i = 0; i < node.children_.size(); ++i)
        DestroySubtreeComponents(*node.children_[i], stopped);
}

Engine::Engine(ClockMode mode) : mode_(mode) {
    assert(current_ == nullptr && "one engine at a time");
    current_ = this;
    realStart_ = RealSeconds();
    lastRealTime_ = realStart_;
    scenes_ = std::make_unique<SceneManager>();
}

// Scenes go first, while tweens, the scheduler and Engine::Get() still work for the OnDestroy
// handlers they trigger; current_ is cleared last.
Engine::~Engine() {
    scenes_->DestroyAll();
    scenes_.reset();
    tweens_.KillAll();
    scheduler_.Clear();
    current_ = nullptr;
}

Engine& Engine::Get() {
    assert(current_ != nullptr && "no engine runs");
    return *current_;
}

bool Engine::Exists() { return current_ != nullptr; }

double Engine::NextFrameTime() const {
    if (mode_ == ClockMode::Real) {
        // A stall (a dragged window, a slow disk) advances the game by at most a quarter of a
        // second; the window's calm rate of ten frames a second stays well inside that bound,
        // so its timers keep the clock's pace.
        const double dt = RealSeconds() - lastRealTime_;
        return time_.time + std::clamp(dt, 0.0, 0.25) * static_cast<double>(timeScale_);
    }
    const double step = time_.time + static_cast<double>(fixedStep_);
    if (input_.HasPendingInput() || scheduler_.NeedsNextFrame() || scenes_->IsLoadPending() ||
        HasStartablePending() || !destroyQueue_.empty())
        return step;
    // Nothing needs the very next frame: jump to whatever is due first.
    std::optional<double> due = scheduler_.NextWakeTime();
    float tweenLeft = 0;
    if (tweens_.NextCompletionIn(tweenLeft)) {
        const double tweenEnd = time_.time + static_cast<double>(tweenLeft);
        if (!due || tweenEnd < *due)
            due = tweenEnd;
    }
    if (!due)
        return step;
    // Polls are asked every frame, so they bound the jump to one step.
    if (scheduler_.HasPolls())
        return std::min(*due, step);
    return std::max(*due, time_.time);
}

float Engine::NextDeltaTime() const { return static_cast<float>(NextFrameTime() - time_.time); }

void Engine::RunFrame() { StepTo(NextFrameTime()); }

void Engine::RunFrame(float deltaTime) { StepTo(time_.time + static_cast<double>(deltaTime)); }

void Engine::StepTo(double newTime) {
    // Taken at the start of the frame, so the time this frame spends working counts towards the
    // length of the next one.
    lastRealTime_ = RealSeconds();
    time_.frameCount++;
    time_.deltaTime = static_cast<float>(newTime - time_.time);
    time_.time = newTime;
    const float deltaTime = time_.deltaTime;
    const std::uint64_t frame = time_.frameCount;
    scheduler_.SetCurrentFrame(frame);
    tweens_.SetCurrentFrame(frame);

    input_.BeginFrame();
    TextInput::Get().BeginFrame();
    StartPendingComponents();
    UpdateComponents(deltaTime);
    tweens_.Update(deltaTime);
    scheduler_.RunSequencePhase(time_.time, frame);
    if (render_)
        render_();
    scheduler_.RunEndOfFramePhase(frame);
    // Nodes queued during the frame are still drawn and still present for the end-of-frame waits.
    // The pending load comes after their removal.
    DestroyQueued();
    scenes_->ProcessPendingLoad();
}

// The condition is tested before each frame and once more after the last, so a maxFrames of 0 only
// tests it.
bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        RunFrame();
    }
    return done();
}

void Engine::RunFor(double seconds) { RunUntilTime(time_.time + seconds); }

void Engine::RunUntilTime(double time) {
    while (time_.time < time)
        StepTo(std::min(time, std::max(NextFrameTime(), time_.time + 1e-6)));
}

void Engine::SetPaused(bool paused) {
    // By index and read afresh: a handler may destroy other components or add some.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count && i < components_.size(); ++i)
        if (Component* c = components_[i]; c && !c->destroyed_)
            c->OnApplicationPause(paused);
}

void Engine::RegisterComponent(Component* component) {
    component->registryIndex_ = components_.size();
    components_.push_back(component);
    component->registeredAs_ = ++registrations_;
    ++liveComponents_;
    pendingStart_.push_back(component);
}

void Engine::UnregisterComponent(Component* component) {
    const std::size_t i = component->registryIndex_;
    if (i != kNoIndex && i < components_.size() && components_[i] == component) {
        components_[i] = nullptr;
        --liveComponents_;
    }
    component->registryIndex_ = kNoIndex;
    if (const std::size_t u = component->updaterIndex_; u < updaters_.size() && updaters_[u] == component)
        updaters_[u] = nullptr;
    else if (u == kJoining)
        std::replace(joining_.begin(), joining_.end(), component, static_cast<Component*>(nullptr));
    component->updaterIndex_ = kNoIndex;
    // Only a component that never started can be waiting for its start.
    if (!component->started_) {
        std::replace(pendingStart_.begin(), pendingStart_.end(), component, static_cast<Component*>(nullptr));
        std::replace(starting_.begin(), starting_.end(), component, static_cast<Component*>(nullptr));
    }
}

std::size_t Engine::LiveComponentCount() const { return liveComponents_; }

void Engine::JoinUpdates(Component* component) {
    if (component->updaterIndex_ != kNoIndex || component->destroyed_ || component->registryIndex_ == kNoIndex)
        return;
    component->updaterIndex_ = kJoining;
    joining_.push_back(component);
}

std::size_t Engine::MergeJoining(std::size_t upTo, std::size_t& mergedCount) {
    std::erase(joining_, nullptr);
    mergedCount = joining_.size();
    if (joining_.empty())
        return 0;
    std::sort(joining_.begin(), joining_.end(),
              [](const Component* a, const Component* b) { return a->registeredAs_ < b->registeredAs_; });
    // Both lists in the order of registration; the gaps of the update list stay where they are.
    std::vector<Component*> merged;
    merged.reserve(updaters_.size() + joining_.size());
    std::size_t j = 0, before = 0;
    for (std::size_t i = 0; i < updaters_.size(); ++i) {
        if (Component* c = updaters_[i])
            for (; j < joining_.size() && joining_[j]->registeredAs_ < c->registeredAs_; ++j) {
                merged.push_back(joining_[j]);
                if (i <= upTo)
                    ++before;
            }
        merged.push_back(updaters_[i]);
    }
    for (; j < joining_.size(); ++j)
        merged.push_back(joining_[j]);
    joining_.clear();
    updaters_ = std::move(merged);
    for (std::size_t i = 0; i < updaters_.size(); ++i)
        if (updaters_[i])
            updaters_[i]->updaterIndex_ = i;
    return before;
}

bool Engine::PendingStillBlocked() const {
    return pendingBlocked_ && pendingStart_.size() == pendingBlockedCount_ &&
           Node::hierarchyGeneration_ == pendingBlockedAt_;
}

bool Engine::HasStartablePending() const {
    if (PendingStillBlocked())
        return false;
    return std::any_of(pendingStart_.begin(), pendingStart_.end(), [](const Component* c) {
        return c && !c->destroyed_ && !c->started_ && c->enabled && c->node().ActiveInHierarchy();
    });
}

void Engine::StartPendingComponents() {
    if (pendingStart_.empty() || PendingStillBlocked())
        return;
    // Components that die while others start are cleared from `starting_` by
    // UnregisterComponent; those that must wait go back to the pending list, in order.
    const std::uint64_t generation = Node::hierarchyGeneration_;
    bool disabledWaits = false;
    std::size_t blocked = 0;
    std::swap(starting_, pendingStart_);
    for (std::size_t i = 0; i < starting_.size(); ++i) {
        Component* c = starting_[i];
        if (!c || c->destroyed_ || c->started_)
            continue;
        if (!c->enabled || !c->node().ActiveInHierarchy()) {
            disabledWaits = disabledWaits || !c->enabled;
            pendingStart_.push_back(c);
            ++blocked;
            continue;
        }
        c->started_ = true;
        JoinUpdates(c);
        c->OnStart();
    }
    starting_.clear();
    std::size_t joined = 0;
    MergeJoining(0, joined);
    // When every one left waits for a node of its to become active, and no node's activity or
    // parent changed while they were asked, nothing but such a change can start one: the
    // frames until then skip the list.
    pendingBlocked_ = !disabledWaits && blocked == pendingStart_.size() && generation == Node::hierarchyGeneration_;
    pendingBlockedCount_ = pendingStart_.size();
    pendingBlockedAt_ = generation;
}

void Engine::UpdateComponents(float deltaTime) {
    // Components added meanwhile wait for their OnStart in the next frame; those that resume
    // their updates meanwhile are asked in this frame if they come later in the order.
    std::size_t joined = 0;
    MergeJoining(0, joined);
    std::size_t count = updaters_.size();
    bool gaps = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updaters_[i];
        if (c && !c->updatesNothing_ && !c->updatesPaused_ && c->enabled && !c->destroyed_ &&
            c->node().ActiveInHierarchy()) {
            c->Update(deltaTime);
            if (!joining_.empty()) {
                i += MergeJoining(i, joined);
                count += joined;
            }
        }
        gaps = gaps || !c || c->updatesNothing_ || c->updatesPaused_;
    }
    // Components that died, update nothing or paused leave the list.
    if (gaps) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < updaters_.size(); ++i) {
            Component* c = updaters_[i];
            if (!c || (i < count && (c->updatesNothing_ || c->updatesPaused_))) {
                if (c)
                    c->updaterIndex_ = kNoIndex;
                continue;
            }
            c->updaterIndex_ = kept;
            updaters_[kept++] = c;
        }
        updaters_.resize(kept);
    }
    // Close the gaps left by components that died.
    if (liveComponents_ * 2 < components_.size()) {
        std::erase(components_, nullptr);
        for (std::size_t i = 0; i < components_.size(); ++i)
            components_[i]->registryIndex_ = i;
    }
}

void Engine::QueueDestroy(Node& node) {
    if (node.IsDestroyPending())
        return;
    // The mark makes a second request for the same node do nothing.
    node.MarkDestroyPending();
    destroyQueue_.emplace_back(&node);
}

void Engine::DestroyQueued() {
    // An OnDestroy handler may queue more nodes, so the queue is moved out before it is walked and
    // the loop repeats until nothing is left. Nodes that are already gone or have no parent are
    // skipped.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (Handle<Node>& h : queue)
            if (Node* n = h.Get(); n && n->Parent())
                DestroyImmediate(n->DetachFromParent());
    }
}

void Engine::DestroyImmediate(std::unique_ptr<Node> node) {
    if (!node)
        return;
    std::vector<std::shared_ptr<SequenceRoot>> stopped;
    DestroySubtreeComponents(*node, stopped);
    node->EndSubtreeLifetimesInto(stopped);
    node.reset();
    // Waiters resume only after the whole subtree is freed, so none of them runs in the middle of
    // the teardown. The shared pointers in `stopped` keep the sequence roots alive until then.
    for (auto& root : stopped)
        root->ReleaseWaiters();
}

} // namespace tessmoor
