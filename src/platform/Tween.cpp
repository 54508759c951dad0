#include "platform/Tween.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Node.h"

namespace tessmoor {

Tween& Tween::SetEase(Ease ease) {
    if (state_)
        state_->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (state_)
        state_->delay = seconds;
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> f) {
    if (state_)
        state_->onUpdate = std::move(f);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
    if (state_)
        state_->onComplete = std::move(f);
    return *this;
}
void Tween::Kill() {
    if (state_)
        state_->killed = true;
}
WaitUntilTrue Tween::WaitForCompletion() const {
    auto s = state_;
    return WaitUntil([s] { return !s || s->Ended(); });
}

Tween TweenManager::Add(std::shared_ptr<TweenState> state) {
    // A tween begins with the next frame, so the frame that made it does not count, in
    // whichever phase of that frame it was made.
    state->addedInFrame = currentFrame_;
    added_.push_back(state);
    return Tween(std::move(state));
}

void TweenManager::Update(float deltaTime) {
    // Tweens made in an earlier frame join the running ones, in the order they were made.
    std::size_t waiting = 0;
    for (std::size_t i = 0; i < added_.size(); ++i) {
        if (added_[i]->addedInFrame < currentFrame_)
            tweens_.push_back(std::move(added_[i]));
        else if (waiting++ != i)
            added_[waiting - 1] = std::move(added_[i]);
    }
    added_.resize(waiting);
    // Callbacks may add tweens (to added_) but never remove any from this list meanwhile.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenState* s = tweens_[i].get();
        if (s->done || s->killed)
            continue;
        if (s->hasTarget && !s->target.Get()) {
            s->killed = true;
            continue;
        }
        s->elapsed += deltaTime;
        if (s->elapsed < s->delay)
            continue;
        if (!s->started) {
            s->started = true;
            if (s->begin)
                s->begin();
        }
        const float progress = s->duration <= 0 ? 1.0f : std::min(1.0f, (s->elapsed - s->delay) / s->duration);
        if (s->apply)
            s->apply(s->applyLinear ? progress : Evaluate(s->ease, progress));
        if (s->onUpdate && !s->killed)
            s->onUpdate();
        if (progress >= 1 && !s->killed) {
            s->done = true;
            if (s->onComplete)
                s->onComplete();
        }
    }
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return s->done || s->killed; });
}

int TweenManager::KillByTarget(const Object& target) {
    int killed = 0;
    for (auto* list : {&tweens_, &added_})
        for (auto& s : *list)
            if (s->hasTarget && !s->killed && !s->done && s->target.Get() == &target) {
                s->killed = true;
                ++killed;
            }
    return killed;
}

void TweenManager::KillAll() {
    for (auto* list : {&tweens_, &added_})
        for (auto& s : *list)
            s->killed = true;
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t n = 0;
    for (auto* list : {&tweens_, &added_})
        for (auto& s : *list)
            if (!s->Ended())
                ++n;
    return n;
}

bool TweenManager::NextCompletionIn(float& seconds) const {
    bool any = false;
    float best = 0;
    for (auto* list : {&tweens_, &added_})
        for (auto& s : *list) {
            if (s->Ended())
                continue;
            const float left = std::max(0.0f, s->delay + s->duration - s->elapsed);
            if (!any || left < best)
                best = left;
            any = true;
        }
    seconds = best;
    return any;
}

namespace {
std::shared_ptr<TweenState> NodeTween(Node& node, float duration) {
    auto s = std::make_shared<TweenState>();
    s->target = Handle<Object>(&node);
    s->hasTarget = true;
    s->duration = duration;
    return s;
}

// A field tween of a node: `read` gives the field's start value, `write` sets a value.
template <class T, class Read, class Write> Tween FieldTween(Node& node, T to, float duration, Read read, Write write) {
    auto s = NodeTween(node, duration);
    auto from = std::make_shared<T>();
    Handle<Node> h(&node);
    s->begin = [h, from, read] {
        if (Node* n = h.Get())
            *from = read(*n);
    };
    s->apply = [h, from, to, write](float t) {
        if (Node* n = h.Get())
            write(*n, Lerp(*from, to, t));
    };
    return Engine::Get().tweens().Add(std::move(s));
}

// Offsets of a shake: `vibrato` random points whose size falls to zero, then back home.
template <class Write, class Read>
Tween ShakeTween(Node& node, float duration, float strength, int vibrato, Read read, Write write, bool uniform) {
    auto s = NodeTween(node, duration);
    auto start = std::make_shared<Vec3>();
    auto points = std::make_shared<std::vector<Vec3>>();
    Handle<Node> h(&node);
    const int count = std::max(1, vibrato);
    s->begin = [h, start, points, strength, count, read, uniform] {
        if (Node* n = h.Get())
            *start = read(*n);
        points->clear();
        for (int i = 0; i < count; ++i) {
            const float fade = strength * (1.0f - static_cast<float>(i) / static_cast<float>(count));
            const float a = EngineRandom::LookRange(-1.0f, 1.0f), b = EngineRandom::LookRange(-1.0f, 1.0f);
            points->push_back(uniform ? Vec3{a * fade, a * fade, 0} : Vec3{a * fade, b * fade, 0});
        }
        points->push_back({0, 0, 0});
    };
    s->applyLinear = true;
    s->apply = [h, start, points, write](float t) {
        Node* n = h.Get();
        if (!n)
            return;
        const float scaled = t * static_cast<float>(points->size() - 1);
        const std::size_t i = std::min(points->size() - 2, static_cast<std::size_t>(scaled));
        const Vec3 offset = t >= 1 ? Vec3{} : Lerp((*points)[i], (*points)[i + 1], scaled - static_cast<float>(i));
        write(*n, *start + offset);
    };
    return Engine::Get().tweens().Add(std::move(s));
}
} // namespace

Tween DoLocalMove(Node& node, Vec3 to, float duration) {
    return FieldTween(
        node, to, duration, [](Node& n) { return n.localPosition; }, [](Node& n, Vec3 v) { n.localPosition = v; });
}

Tween DoMove(Node& node, Vec3 worldTo, float duration) {
    return FieldTween(
        node, worldTo, duration, [](Node& n) { return n.WorldPosition(); },
        [](Node& n, Vec3 v) { n.SetWorldPosition(v); });
}

Tween DoScale(Node& node, Vec3 to, float duration) {
    return FieldTween(
        node, to, duration, [](Node& n) { return n.localScale; }, [](Node& n, Vec3 v) { n.localScale = v; });
}

Tween DoScale(Node& node, float to, float duration) { return DoScale(node, Vec3{to, to, to}, duration); }

Tween DoLocalRotate(Node& node, float degrees, float duration) {
    return FieldTween(
        node, degrees, duration, [](Node& n) { return n.localRotation; },
        [](Node& n, float v) { n.localRotation = v; });
}

Tween DoColor(Node& node, Color to, float duration) {
    return FieldTween(
        node, to, duration, [](Node& n) { return n.color; },
        [](Node& n, Color c) {
            const float a = n.color.a;
            n.color = c;
            n.color.a = a;
        });
}

Tween DoFade(Node& node, float alpha, float duration) {
    return FieldTween(
        node, alpha, duration, [](Node& n) { return n.color.a; }, [](Node& n, float a) { n.color.a = a; });
}

Tween DoValue(Object* target, float from, float to, float duration, std::function<void(float)> setter) {
    auto s = std::make_shared<TweenState>();
    if (target) {
        s->target = Handle<Object>(target);
        s->hasTarget = true;
    }
    s->duration = duration;
    s->apply = [from, to, setter = std::move(setter)](float t) { setter(Lerp(from, to, t)); };
    return Engine::Get().tweens().Add(std::move(s));
}

Tween DoShakePosition(Node& node, float duration, float strength, int vibrato) {
    return ShakeTween(
        node, duration, strength, vibrato, [](Node& n) { return n.localPosition; },
        [](Node& n, Vec3 v) { n.localPosition = v; }, false);
}

Tween DoShakeScale(Node& node, float duration, float strength, int vibrato) {
    return ShakeTween(
        node, duration, strength, vibrato, [](Node& n) { return n.localScale; },
        [](Node& n, Vec3 v) { n.localScale = v; }, true);
}

Tween DoShakeRotation(Node& node, float duration, float strength, int vibrato) {
    return ShakeTween(
        node, duration, strength, vibrato, [](Node& n) { return Vec3{n.localRotation, 0, 0}; },
        [](Node& n, Vec3 v) { n.localRotation = v.x; }, true);
}

int KillTweens(const Object& target) { return Engine::Get().tweens().KillByTarget(target); }
void KillAllTweens() { Engine::Get().tweens().KillAll(); }

} // namespace tessmoor
