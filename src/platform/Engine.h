#pragma once
// The frame loop and the owner of everything the scene graph needs: time, scenes, pools,
// sequences, tweens, input and the camera.
//
// One frame: the clock advances; input of the frame is taken; components added since the
// last frame get OnStart; every active component gets Update; tweens advance; due
// sequences resume (timers in wake order, then in the order they began, then next-frame
// waits, then polls that hold); the backend draws; end-of-frame waits resume; destroyed
// nodes go; a scene asked for loads.
//
// Time is real in the window. Headless, it is virtual: when nothing needs the next frame
// the clock jumps straight to the next wake-up or tween end, so a whole game with all its
// waits runs in milliseconds and in the same order every time. A tween that only moves a
// field of its node (no callbacks, nobody waiting for it) sets no moment of its own: nothing
// but the field tells that it ran, and the frame after its end leaves the field at its end
// value.
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Scheduler.h"
#include "platform/SceneManager.h"
#include "platform/Tween.h"

namespace tessmoor {

class Component;
class Node;

enum class ClockMode { Real, Virtual };

struct Time {
    double time = 0;          // seconds since the engine started
    float deltaTime = 0;      // seconds since the last frame
    std::uint64_t frameCount = 0;
};

class Engine {
public:
    explicit Engine(ClockMode mode = ClockMode::Virtual);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine. Asserts when there is none.
    static Engine& Get();
    static bool Exists();

    ClockMode Mode() const { return mode_; }
    // The frame step of the virtual clock when something needs every frame.
    void SetFixedStep(float seconds) { fixedStep_ = seconds; }
    float FixedStep() const { return fixedStep_; }
    // How much faster than the real clock engine time runs in the window (1: as fast; the
    // window tests play faster). The virtual clock ignores it.
    void SetTimeScale(float scale) { timeScale_ = scale; }
    // The frame rate the window aims for.
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int TargetFrameRate() const { return targetFrameRate_; }

    // Runs one frame; its length comes from the clock (or is given).
    void RunFrame();
    void RunFrame(float deltaTime);
    // Runs frames until `done` holds; false when `maxFrames` ran out first.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 1000000);
    // Runs frames until at least `seconds` of engine time have passed.
    void RunFor(double seconds);
    // Runs frames until the clock reads `time` exactly (the last frame is cut to end there).
    void RunUntilTime(double time);
    // The length the next frame will have.
    float NextDeltaTime() const;

    // Sends OnApplicationPause to every live component.
    void SetPaused(bool paused);

    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    TweenManager& tweens() { return tweens_; }
    SceneManager& scenes() { return *scenes_; }
    Input& input() { return input_; }
    Camera& camera() { return camera_; }

    // Called by the backend in the draw phase of each frame.
    void SetRenderCallback(std::function<void()> render) { render_ = std::move(render); }

    // Component registry, kept by Node.
    void RegisterComponent(Component* component);
    void UnregisterComponent(Component* component);
    std::size_t LiveComponentCount() const;
    // Puts a started component (back) among those each frame updates, at its place in the
    // order of registration; from the next component on if a frame's updates are running.
    void JoinUpdates(Component* component);

    // Deferred destruction.
    void QueueDestroy(Node& node);
    void DestroyQueued();
    // Destroys a node now: its subtree's sequences end, its components get OnDestroy, and
    // it is freed; then sequences elsewhere that waited for one of its sequences resume.
    static void DestroyImmediate(std::unique_ptr<Node> node);

private:
    double NextFrameTime() const;
    void StepTo(double newTime);
    static void DestroySubtreeComponents(Node& node, std::vector<std::shared_ptr<SequenceRoot>>& stopped);
    // A component waiting for its first frame that the next frame would start.
    bool HasStartablePending() const;
    // Whether the components waiting for their start were all found waiting for an inactive
    // node, and nothing was added to them nor changed in the hierarchy since.
    bool PendingStillBlocked() const;
    void StartPendingComponents();
    void UpdateComponents(float deltaTime);
    // Merges the joining components into the update list; answers how many went in before
    // the one at index `upTo`, and counts in `merged` how many went in.
    std::size_t MergeJoining(std::size_t upTo, std::size_t& merged);

    static Engine* current_;
    ClockMode mode_;
    float fixedStep_ = 1.0f / 60.0f;
    int targetFrameRate_ = 60;
    float timeScale_ = 1;
    Time time_;
    double realStart_ = 0;
    double lastRealTime_ = 0;
    Scheduler scheduler_;
    TweenManager tweens_;
    Input input_;
    Camera camera_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<Component*> components_;
    std::size_t liveComponents_ = 0;
    // The started components, in the order of registration, less those found to update
    // nothing or that paused their updates: the ones each frame asks. A component joins when
    // it starts or resumes its updates.
    std::vector<Component*> updaters_;
    std::vector<Component*> joining_;
    std::uint64_t registrations_ = 0;
    // Components waiting for OnStart, and those being started right now; both are kept
    // clear of components that die meanwhile.
    std::vector<Component*> pendingStart_;
    std::vector<Component*> starting_;
    bool pendingBlocked_ = false;
    std::size_t pendingBlockedCount_ = 0;
    std::uint64_t pendingBlockedAt_ = 0;
    std::vector<Handle<Node>> destroyQueue_;
    std::function<void()> render_;
    bool inUpdate_ = false;
};

} // namespace tessmoor
