#pragma once
// Easing curves: a map from the linear progress t in [0, 1] of a tween to the
// fraction of the way from the start value to the end value. Every curve gives 0 at
// t = 0 and 1 at t = 1; the back and elastic families overshoot in between.
//
// The integer values are fixed: scripts pass eases as plain integers (EaseFromInt).
// Unset (0) stands for "the tween's default": out-quadratic for value tweens,
// linear for paths and sequences.

#include <cstdint>

namespace engine {

enum class Ease : int {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
};

// The ease used when none is set on a value tween.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction at progress t (clamped to [0, 1]; NaN reads 0). Unset
// evaluates as the default ease.
float EaseValue(Ease ease, float t);

// The ease with this integer value; an unknown value is logged and gives Unset.
Ease EaseFromInt(int value);

}  // namespace engine
