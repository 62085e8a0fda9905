#pragma once
// Eases: pure functions that shape a tween's progress. Each maps t in [0, 1] to a fraction of the
// way from the start value to the end value; some overshoot (back, elastic, spring) or dip below 0
// on the way. Every ease gives exactly 0 at t <= 0 and exactly 1 at t >= 1.
#include <array>

namespace hw {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    // A damped spring: rushes past the end value, swings back and settles on it.
    Spring,
};

// The ease a tween uses when none is given.
constexpr Ease defaultEase = Ease::OutExpo;

// Every ease, in declaration order (for tables and tools).
constexpr std::array<Ease, 32> allEases = {
    Ease::Linear,
    Ease::InQuad, Ease::OutQuad, Ease::InOutQuad,
    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic,
    Ease::InQuart, Ease::OutQuart, Ease::InOutQuart,
    Ease::InQuint, Ease::OutQuint, Ease::InOutQuint,
    Ease::InSine, Ease::OutSine, Ease::InOutSine,
    Ease::InExpo, Ease::OutExpo, Ease::InOutExpo,
    Ease::InCirc, Ease::OutCirc, Ease::InOutCirc,
    Ease::InBack, Ease::OutBack, Ease::InOutBack,
    Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
    Ease::InBounce, Ease::OutBounce, Ease::InOutBounce,
    Ease::Spring,
};

// The eased fraction at progress t (t is clamped to [0, 1]).
float ease(Ease e, float t);

} // namespace hw
