#pragma once
// Tweens on position, scale, rotation, colour, alpha and plain values, with eases, delay,
// shake, update and completion callbacks. A tween names a target object; it stops by
// itself when the target dies or goes back to the pool, and can be killed by target.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Co.h"
#include "platform/Ease.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace tessmoor {

class Node;

struct TweenState {
    Handle<Object> target;
    bool hasTarget = false;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    Ease ease = Ease::OutQuad;
    std::uint64_t addedInFrame = 0; // a tween first advances in the frame after it was made
    bool started = false;
    bool done = false;
    bool killed = false;
    std::function<void()> begin;       // captures the start value when the tween starts
    std::function<void(float)> apply;  // eased progress, or linear progress for shakes
    bool applyLinear = false;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    // A tween of a field of its target node holds the values it runs between here, up to four
    // numbers, with plain functions that read the field's start and write a value between:
    // the most common tweens then need no memory beyond their state.
    using FieldValue = std::array<float, 4>;
    FieldValue fieldFrom{};
    FieldValue fieldTo{};
    void (*readField)(Node&, FieldValue& from) = nullptr;
    void (*writeField)(Node&, const FieldValue& from, const FieldValue& to, float t) = nullptr;

    // The field is part of the node's look (colour or alpha): no rule of the game reads it.
    bool looksOnly = false;
    // Counted in its target's tweensMayRun.
    bool counted = false;

    // A sequence waits for its end.
    bool awaited = false;

    // Only moves a field of its node: nothing but the field's value tells that it ran, and
    // nothing happens when it ends.
    bool Silent() const { return writeField && !onUpdate && !onComplete && !awaited; }
    // Completed, killed, or its target is gone.
    bool Ended() const { return done || killed || (hasTarget && !target.Get()); }
};

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& OnUpdate(std::function<void()> f);
    Tween& OnComplete(std::function<void()> f);
    // Stops the tween where it stands; its completion callback is not called.
    void Kill();
    bool IsActive() const { return state_ && !state_->Ended(); }
    // Waits in a sequence until the tween has completed or was killed.
    WaitUntilTrue WaitForCompletion() const;

private:
    std::shared_ptr<TweenState> state_;
};

class TweenManager {
public:
    Tween Add(std::shared_ptr<TweenState> state);
    // Whether anyone sees the nodes' looks (true unless set otherwise). When nobody does (the
    // headless game), a tween of a look with no callback of its own writes only its end value:
    // it still reads its start and ends in the same frame, so the field ends the same.
    void SetLooksSeen(bool seen) { looksSeen_ = seen; }
    // Looks that only loop (a drift, a flicker) ask this and do not run when nobody sees them.
    bool LooksSeen() const { return looksSeen_; }
    // The frame about to run; tweens made from now on first advance in the next one.
    void SetCurrentFrame(std::uint64_t frame) { currentFrame_ = frame; }
    void Update(float deltaTime);
    int KillByTarget(const Object& target);
    void KillAll();
    std::size_t ActiveCount() const;
    // Time until the next running tween ends whose end is a moment of its own (not Silent).
    bool NextCompletionIn(float& seconds) const;

private:
    std::vector<std::shared_ptr<TweenState>> tweens_;
    std::vector<std::shared_ptr<TweenState>> added_;
    // Drops the tweens that ended from a list, and from their targets' counts.
    static void EraseEnded(std::vector<std::shared_ptr<TweenState>>& list);
    std::uint64_t currentFrame_ = 0;
    bool looksSeen_ = true;
};

// Tweens of a node's fields; they start from the value the field holds when they begin.
Tween DoLocalMove(Node& node, Vec3 to, float duration);
Tween DoMove(Node& node, Vec3 worldTo, float duration);
Tween DoScale(Node& node, Vec3 to, float duration);
Tween DoScale(Node& node, float to, float duration);
Tween DoLocalRotate(Node& node, float degrees, float duration);
Tween DoColor(Node& node, Color to, float duration);   // keeps the alpha
Tween DoFade(Node& node, float alpha, float duration);
// A plain value from `from` to `to`, handed to `setter`; `target` ties it to an object's life.
Tween DoValue(Object* target, float from, float to, float duration, std::function<void(float)> setter);
// Shakes around the value the field holds at the start and returns to it at the end.
Tween DoShakePosition(Node& node, float duration, float strength, int vibrato = 10);
Tween DoShakeScale(Node& node, float duration, float strength, int vibrato = 10);
Tween DoShakeRotation(Node& node, float duration, float strength, int vibrato = 10);
int KillTweens(const Object& target);
void KillAllTweens();

} // namespace tessmoor
