/*
 * Keeps an animation's name and clock and copies them into the node's drawable; changing or
 * clearing the animation restarts the clock at zero, and Update then advances it until the next
 * change.
 */
#include "platform/SkeletonAnimation.h"

#include "platform/Node.h"

#include <cmath>

namespace tessmoor {

void SkeletonAnimation::SetSkeleton(std::string skeleton) {
    skeleton_ = std::move(skeleton);
    node().drawable.kind = DrawKind::Animation;
    node().drawable.sprite = skeleton_;
    ClearTracks();
}

void SkeletonAnimation::ClearTracks() {
    animation_.clear();
    trackTime = 0;
    Publish();
}

void SkeletonAnimation::SetAnimation(std::string animation, bool loop, float duration) {
    animation_ = std::move(animation);
    loop_ = loop;
    // A zero or negative length becomes 1, because fmod by zero in PublishTime would turn the time
    // into NaN.
    duration_ = duration > 0 ? duration : 1;
    trackTime = 0;
    Publish();
}

void SkeletonAnimation::Update(float deltaTime) {
    if (animation_.empty())
        return;
    trackTime += deltaTime * timeScale;
    // The animation's name went to the node when it was set: a frame only moves its time on.
    PublishTime();
}

void SkeletonAnimation::PublishTime() {
    // With a duration of 2, a time of 2.5 wraps to 0.5 when looping and holds at 2 otherwise.
    if (loop_ && trackTime >= duration_)
        trackTime = std::fmod(trackTime, duration_);
    else if (!loop_ && trackTime > duration_)
        trackTime = duration_;
    node().drawable.animationTime = trackTime;
}

void SkeletonAnimation::Publish() {
    if (node().drawable.animation != animation_)
        node().drawable.animation = animation_;
    PublishTime();
}

} // namespace tessmoor
