#pragma once
// The standard easing curves of tweens.
namespace tessmoor {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    OutBounce,
    OutElastic,
};

// Maps linear progress t in [0, 1] to eased progress (may leave [0, 1] for Back and Elastic).
float Evaluate(Ease ease, float t);

} // namespace tessmoor
