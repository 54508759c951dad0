#pragma once
// The player of animated figures: it shows one looping or one-shot animation of a
// skeleton on its node and advances it every frame. What the skeleton and its animations
// look like is the backend's art; the player only keeps the names and the time, so it
// runs the same headless.
#include "platform/Component.h"

#include <string>

namespace tessmoor {

class SkeletonAnimation : public Component {
public:
    // Shows `skeleton` (its name in the art) on the node, with no animation playing.
    void SetSkeleton(std::string skeleton);
    const std::string& Skeleton() const { return skeleton_; }

    void ClearTracks();
    // Plays `animation` from its start; `duration` is one loop's length in seconds.
    void SetAnimation(std::string animation, bool loop, float duration);
    const std::string& CurrentAnimation() const { return animation_; }
    bool Loop() const { return loop_; }
    float Duration() const { return duration_; }

    // Seconds into the current animation; looping animations wrap around.
    float trackTime = 0;
    float timeScale = 1;

    void Update(float deltaTime) override;

private:
    // Shows the animation's name and time on the node; PublishTime only its time.
    void Publish();
    void PublishTime();
    std::string skeleton_;
    std::string animation_;
    bool loop_ = false;
    float duration_ = 1;
};

} // namespace tessmoor
