/*
 * Runs tweens from a shared `TweenState`: the maker functions fill one in, `Add` queues it in
 * `added_`, and the returned `Tween` changes that same state through its own pointer. `Update`
 * moves queued tweens from earlier frames into `tweens_`, advances each one, writes its value and
 * calls its callbacks. Ending a tween just sets `done` or `killed`; the state leaves the list when
 * `EraseEnded` runs at the end of `Update`. That delay lets callbacks make and kill tweens while
 * the list is being walked. `SetCurrentFrame` has to move on between frames, or queued tweens
 * never join the running ones.
 */
#include "platform/Tween.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Node.h"

namespace tessmoor {

// `Update` looks the ease up on each step, so a change during the run counts from the next step. A
// default-made `Tween` has no state, and this and the other setters then do nothing.
Tween& Tween::SetEase(Ease ease) {
    if (state_)
        state_->ease = ease;
    return *this;
}
// The delay is part of `elapsed`: with a delay of 1 and a duration of 2 the tween ends when
// `elapsed` reaches 3.
Tween& Tween::SetDelay(float seconds) {
    if (state_)
        state_->delay = seconds;
    return *this;
}
// Replaces an earlier callback. It also makes a colour or alpha tween write its value on each step
// even when looks are not seen, because the callback may read the field.
Tween& Tween::OnUpdate(std::function<void()> f) {
    if (state_)
        state_->onUpdate = std::move(f);
    return *this;
}
// Replaces an earlier callback. A field tween that has one is no longer `Silent`, so
// `NextCompletionIn` counts its end.
Tween& Tween::OnComplete(std::function<void()> f) {
    if (state_)
        state_->onComplete = std::move(f);
    return *this;
}
// Sets a mark and leaves the lists alone, so the tween's own callbacks may call it.
void Tween::Kill() {
    if (state_)
        state_->killed = true;
}
// The condition holds its own pointer to the state, so it still works after this `Tween` is gone.
// Without a state it is true at once.
WaitUntilTrue Tween::WaitForCompletion() const {
    auto s = state_;
    if (s)
        s->awaited = true;
    return WaitUntil([s] { return !s || s->Ended(); });
}

Tween TweenManager::Add(std::shared_ptr<TweenState> state) {
    // A tween begins with the next frame, so the frame that made it does not count, in
    // whichever phase of that frame it was made.
    state->addedInFrame = currentFrame_;
    if (state->hasTarget)
        if (Object* target = state->target.Get()) {
            // `KillByTarget` skips its search when this count is zero, so a tween with a living
            // target must be counted here. `counted` makes sure that `EraseEnded` takes back just
            // what was added.
            ++target->tweensMayRun;
            state->counted = true;
        }
    added_.push_back(state);
    return Tween(std::move(state));
}

void TweenManager::Update(float deltaTime) {
    // Tweens made in an earlier frame join the running ones, in the order they were made.
    std::size_t waiting = 0;
    // Closes the gaps in place: from one old and two new tweens, the old one moves to `tweens_`
    // and the new ones slide to places 0 and 1. The test against `i` avoids moving an element onto
    // itself.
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
        // A look nobody sees, once it has started, only waits for its end: its time runs as
        // for any other, and whether its target still lives is asked when it ends (a target's
        // end is for good, so the answer is the same then).
        const bool waitsForEnd = s->started && s->looksOnly && !looksSeen_ && !s->onUpdate;
        if (!waitsForEnd && s->hasTarget && !s->target.Get()) {
            s->killed = true;
            continue;
        }
        // Time runs during the delay too; the delay is taken off when the progress is worked out.
        s->elapsed += deltaTime;
        if (waitsForEnd) {
            // The same formula as `progress` below, so that rounding cannot make a hidden tween
            // end in another frame than a visible one.
            if (s->duration > 0 && std::min(1.0f, (s->elapsed - s->delay) / s->duration) < 1)
                continue;
            if (s->hasTarget && !s->target.Get()) {
                s->killed = true;
                continue;
            }
        }
        if (s->elapsed < s->delay)
            continue;
        // The start value is read in the first step past the delay, not when the tween is made. A
        // tween delayed behind another one on the same field therefore starts from where that one
        // left it.
        if (!s->started) {
            s->started = true;
            if (s->begin)
                s->begin();
            else if (s->readField)
                if (Object* target = s->target.Get())
                    s->readField(static_cast<Node&>(*target), s->fieldFrom);
        }
        // A duration of zero counts as finished, which also avoids dividing by it. With a delay of
        // 0.5, a duration of 2 and 1.5 elapsed, progress is 0.5; a long frame is cut off at 1.
        const float progress = s->duration <= 0 ? 1.0f : std::min(1.0f, (s->elapsed - s->delay) / s->duration);
        if (s->apply) {
            s->apply(s->applyLinear ? progress : Evaluate(s->ease, progress));
        } else if (s->writeField && progress < 1 && s->looksOnly && !looksSeen_ && !s->onUpdate) {
            // Nobody sees the look until the end.
        } else if (s->writeField) {
            if (Object* target = s->target.Get())
                s->writeField(static_cast<Node&>(*target), s->fieldFrom, s->fieldTo,
                              s->applyLinear ? progress : Evaluate(s->ease, progress));
        }
        // Called after the value is written, so the callback sees this step's value. `killed` is
        // asked again because `apply` runs a caller's setter, which may have killed the tween.
        if (s->onUpdate && !s->killed)
            s->onUpdate();
        if (progress >= 1 && !s->killed) {
            // Set before the callback, so that inside `onComplete` the tween already counts as
            // ended and `KillByTarget` passes over it.
            s->done = true;
            if (s->onComplete)
                s->onComplete();
        }
    }
    // Killed tweens still in `added_` are not erased here; they first move to `tweens_` in a later
    // frame, are skipped there and then dropped.
    EraseEnded(tweens_);
}

void TweenManager::EraseEnded(std::vector<std::shared_ptr<TweenState>>& list) {
    std::erase_if(list, [](const std::shared_ptr<TweenState>& s) {
        if (!s->done && !s->killed)
            return false;
        // A target whose handles ended (gone, or back in its pool) keeps a count too high,
        // which only costs a look through the list.
        if (s->counted)
            if (Object* target = s->target.Get())
                --target->tweensMayRun;
        return true;
    });
}

// The count may be too high but not too low for a living target, so zero proves there is nothing
// to find. It is not lowered here; that happens when the marked tweens are erased. A second call
// in the same frame finds them marked and returns 0.
int TweenManager::KillByTarget(const Object& target) {
    if (target.tweensMayRun <= 0)
        return 0;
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

// With a delay of 0.5, a duration of 2 and 1.5 elapsed, 1 second is left. When no tween counts,
// `seconds` is set to 0 and the result is false, so the result must be asked first.
bool TweenManager::NextCompletionIn(float& seconds) const {
    bool any = false;
    float best = 0;
    for (auto* list : {&tweens_, &added_})
        for (auto& s : *list) {
            if (s->Ended() || s->Silent())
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
// Tweens are made and dropped by the thousand in a game, all of one size: their memory goes
// back to a list of this thread's instead of to the heap, and the next tween takes it from there.
template <class T> struct RecycledAllocator {
    using value_type = T;
    RecycledAllocator() = default;
    // `allocate_shared` converts the allocator to one for its own block, which holds the state and
    // the reference counts together. `Free` is a function of each `T`, so a list holds blocks of a
    // single size.
    template <class U> RecycledAllocator(const RecycledAllocator<U>&) {}

    // Gone at the thread's end; a tween that outlives it (held by something static) goes back
    // to the heap.
    struct FreeList {
        std::vector<void*> blocks;
        bool* alive;
        ~FreeList() {
            *alive = false;
            for (void* block : blocks)
                ::operator delete(block);
        }
    };
    static FreeList* Free() {
        thread_local bool alive = true;
        thread_local FreeList list{{}, &alive};
        return alive ? &list : nullptr;
    }
    // The most blocks a list keeps; beyond that, freed memory goes to the heap, so a burst of
    // tweens does not hold its memory for good.
    static constexpr std::size_t kKept = 512;

    // Single objects alone are recycled, since a kept block has room for exactly one `T`. Blocks
    // come from `::operator new` in the first place, so both ways out may end in `::operator
    // delete`.
    T* allocate(std::size_t n) {
        if (FreeList* list = n == 1 ? Free() : nullptr; list && !list->blocks.empty()) {
            void* block = list->blocks.back();
            list->blocks.pop_back();
            return static_cast<T*>(block);
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    // The block joins the list of the thread that frees it, which need not be the one that
    // allocated it.
    void deallocate(T* p, std::size_t n) {
        if (FreeList* list = n == 1 ? Free() : nullptr; list && list->blocks.size() < kKept) {
            list->blocks.push_back(p);
            return;
        }
        ::operator delete(p);
    }
    // All instances are equal because they hold no state: memory from one may be given back
    // through another.
    template <class U> bool operator==(const RecycledAllocator<U>&) const { return true; }
};

std::shared_ptr<TweenState> NewTweenState() { return std::allocate_shared<TweenState>(RecycledAllocator<TweenState>{}); }

// Fills in the target and the duration but does not queue the tween; the caller adds its functions
// and then calls `Add`.
std::shared_ptr<TweenState> NodeTween(Node& node, float duration) {
    auto s = NewTweenState();
    s->target = Handle<Object>(&node);
    s->hasTarget = true;
    s->duration = duration;
    return s;
}

using FieldValue = TweenState::FieldValue;
// Unused places are zero; `Unpack` reads back just the places its type needs.
FieldValue Pack(float v) { return {v, 0, 0, 0}; }
FieldValue Pack(Vec3 v) { return {v.x, v.y, v.z, 0}; }
FieldValue Pack(Color c) { return {c.r, c.g, c.b, c.a}; }
template <class T> T Unpack(const FieldValue& p);
template <> float Unpack<float>(const FieldValue& p) { return p[0]; }
template <> Vec3 Unpack<Vec3>(const FieldValue& p) { return {p[0], p[1], p[2]}; }
template <> Color Unpack<Color>(const FieldValue& p) { return {p[0], p[1], p[2], p[3]}; }

// A field tween of a node (its target): `Read` gives the field's start value, `Write` sets
// a value.
template <class T, T (*Read)(Node&), void (*Write)(Node&, T)>
Tween FieldTween(Node& node, T to, float duration, bool looksOnly = false) {
    auto s = NodeTween(node, duration);
    s->looksOnly = looksOnly;
    s->fieldTo = Pack(to);
    // `Read` and `Write` are template arguments, so these lambdas capture nothing and turn into
    // the plain function pointers that `TweenState` holds.
    s->readField = [](Node& n, TweenState::FieldValue& from) { from = Pack(Read(n)); };
    s->writeField = [](Node& n, const TweenState::FieldValue& from, const TweenState::FieldValue& to, float t) {
        Write(n, Lerp(Unpack<T>(from), Unpack<T>(to), t));
    };
    return Engine::Get().tweens().Add(std::move(s));
}

Vec3 ReadLocalPosition(Node& n) { return n.localPosition; }
void WriteLocalPosition(Node& n, Vec3 v) { n.localPosition = v; }
Vec3 ReadWorldPosition(Node& n) { return n.WorldPosition(); }
void WriteWorldPosition(Node& n, Vec3 v) { n.SetWorldPosition(v); }
Vec3 ReadLocalScale(Node& n) { return n.localScale; }
void WriteLocalScale(Node& n, Vec3 v) { n.localScale = v; }
float ReadLocalRotation(Node& n) { return n.localRotation; }
void WriteLocalRotation(Node& n, float v) { n.localRotation = v; }
Color ReadColor(Node& n) { return n.color; }
// The alpha is taken from the node on each write, not from the start, so a fade can run on the
// same node at the same time. The alpha of the target colour has no effect.
void WriteColorKeepingAlpha(Node& n, Color c) {
    const float a = n.color.a;
    n.color = c;
    n.color.a = a;
}
float ReadAlpha(Node& n) { return n.color.a; }
void WriteAlpha(Node& n, float a) { n.color.a = a; }

// Offsets of a shake: `vibrato` random points whose size falls to zero, then back home.
template <class Write, class Read>
Tween ShakeTween(Node& node, float duration, float strength, int vibrato, Read read, Write write, bool uniform) {
    auto s = NodeTween(node, duration);
    // `begin` fills these and `apply` reads them; the two lambdas are separate objects, so they
    // share the data by pointer.
    auto start = std::make_shared<Vec3>();
    auto points = std::make_shared<std::vector<Vec3>>();
    Handle<Node> h(&node);
    // At least one point plus the closing zero gives two entries, which the division below and
    // `size() - 2` in `apply` rely on.
    const int count = std::max(1, vibrato);
    s->begin = [h, start, points, strength, count, read, uniform] {
        if (Node* n = h.Get())
            *start = read(*n);
        points->clear();
        for (int i = 0; i < count; ++i) {
            // With a strength of 10 and 4 points the limits are 10, 7.5, 5 and 2.5.
            const float fade = strength * (1.0f - static_cast<float>(i) / static_cast<float>(count));
            const float a = EngineRandom::LookRange(-1.0f, 1.0f), b = EngineRandom::LookRange(-1.0f, 1.0f);
            points->push_back(uniform ? Vec3{a * fade, a * fade, 0} : Vec3{a * fade, b * fade, 0});
        }
        points->push_back({0, 0, 0});
    };
    // The points already carry the fading, so an ease on top would distort their even spacing in
    // time.
    s->applyLinear = true;
    s->apply = [h, start, points, write](float t) {
        Node* n = h.Get();
        if (!n)
            return;
        // With 4 random points and the closing zero, t = 0.6 gives 2.4: segment 2, 0.4 of the way
        // from point 2 to point 3.
        const float scaled = t * static_cast<float>(points->size() - 1);
        const std::size_t i = std::min(points->size() - 2, static_cast<std::size_t>(scaled));
        // At the end the offset is exactly zero, so the field returns to its start value without a
        // rounding rest.
        const Vec3 offset = t >= 1 ? Vec3{} : Lerp((*points)[i], (*points)[i + 1], scaled - static_cast<float>(i));
        write(*n, *start + offset);
    };
    return Engine::Get().tweens().Add(std::move(s));
}
} // namespace

// Not marked as a look, so the position is written on each step even when nobody sees the nodes.
Tween DoLocalMove(Node& node, Vec3 to, float duration) {
    return FieldTween<Vec3, ReadLocalPosition, WriteLocalPosition>(node, to, duration);
}

Tween DoMove(Node& node, Vec3 worldTo, float duration) {
    return FieldTween<Vec3, ReadWorldPosition, WriteWorldPosition>(node, worldTo, duration);
}

Tween DoScale(Node& node, Vec3 to, float duration) {
    return FieldTween<Vec3, ReadLocalScale, WriteLocalScale>(node, to, duration);
}

Tween DoScale(Node& node, float to, float duration) { return DoScale(node, Vec3{to, to, to}, duration); }

Tween DoLocalRotate(Node& node, float degrees, float duration) {
    return FieldTween<float, ReadLocalRotation, WriteLocalRotation>(node, degrees, duration);
}

Tween DoColor(Node& node, Color to, float duration) {
    return FieldTween<Color, ReadColor, WriteColorKeepingAlpha>(node, to, duration, true);
}

Tween DoFade(Node& node, float alpha, float duration) {
    return FieldTween<float, ReadAlpha, WriteAlpha>(node, alpha, duration, true);
}

// Makes no tween if it would change nothing: looks unseen, alpha already there, and no other tween
// that could still move it. A count that is too high merely makes a needless fade.
void FadeLook(Node& node, float alpha, float duration) {
    if (!Engine::Get().tweens().LooksSeen() && node.tweensMayRun == 0 && node.color.a == alpha)
        return;
    DoFade(node, alpha, duration);
}

// Without a target the tween has no life to follow and `KillByTarget` cannot find it; it runs
// until it completes, or is stopped by its `Tween` or `KillAll`. The setter receives eased values.
Tween DoValue(Object* target, float from, float to, float duration, std::function<void(float)> setter) {
    auto s = NewTweenState();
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

// The angle travels in `x` of a vector so that all shakes share one function; `y` and `z` are
// ignored when it is written back.
Tween DoShakeRotation(Node& node, float duration, float strength, int vibrato) {
    return ShakeTween(
        node, duration, strength, vibrato, [](Node& n) { return Vec3{n.localRotation, 0, 0}; },
        [](Node& n, Vec3 v) { n.localRotation = v.x; }, true);
}

// Returns how many running or queued tweens were marked; their completion callbacks are not
// called.
int KillTweens(const Object& target) { return Engine::Get().tweens().KillByTarget(target); }
void KillAllTweens() { Engine::Get().tweens().KillAll(); }

} // namespace tessmoor
