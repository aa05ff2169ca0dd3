/*
 * Maps progress from 0 to 1 onto an easing curve chosen by an Ease value. EaseValue clamps the
 * input, settles both ends itself and leaves the values between to Evaluate, which computes in
 * double. Many in-out curves are built from their in-curve through InOut, and the bounce family
 * comes from OutBounce.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Overshoot of the back family (about 10 % beyond the end), and its in-out form.
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

// Four parabolas of equal width factor, each shifted to its own low point at 0, 0.75, 0.9375 and
// 0.984375, and meeting at 1. For t = 0.5 the second applies: t becomes about -0.0455 and the
// result is 0.765625.
double OutBounce(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

// In-out from an in-curve: the in-curve over the first half, mirrored over the second.
template <class In>
double InOut(double t, In in) {
    // The halves join at 0.5 provided in(1) is 1. With a square, t = 0.25 gives 0.125 and t = 0.75
    // gives 0.875.
    return t < 0.5 ? in(2.0 * t) / 2.0 : 1.0 - in(2.0 - 2.0 * t) / 2.0;
}

double Evaluate(Ease ease, double t) {
    switch (ease) {
        case Ease::Unset:
            // kDefaultEase must be a real curve; if it were Unset, this call would never end.
            return Evaluate(kDefaultEase, t);
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0 - std::cos(t * kPi / 2.0);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0) / 2.0;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0 - (1.0 - t) * (1.0 - t);
        case Ease::InOutQuad:
            return InOut(t, [](double x) { return x * x; });
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0 - std::pow(1.0 - t, 3.0);
        case Ease::InOutCubic:
            return InOut(t, [](double x) { return x * x * x; });
        case Ease::InQuart:
            return std::pow(t, 4.0);
        case Ease::OutQuart:
            return 1.0 - std::pow(1.0 - t, 4.0);
        case Ease::InOutQuart:
            return InOut(t, [](double x) { return std::pow(x, 4.0); });
        case Ease::InQuint:
            return std::pow(t, 5.0);
        case Ease::OutQuint:
            return 1.0 - std::pow(1.0 - t, 5.0);
        case Ease::InOutQuint:
            return InOut(t, [](double x) { return std::pow(x, 5.0); });
        case Ease::InExpo:
            // The power alone would start at 2^-10, about 0.001, instead of 0.
            return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * t - 10.0);
        case Ease::OutExpo:
            return t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
        case Ease::InOutExpo:
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0 : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
        case Ease::InCirc:
            return 1.0 - std::sqrt(1.0 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
        case Ease::InOutCirc:
            return InOut(t, [](double x) { return 1.0 - std::sqrt(1.0 - x * x); });
        case Ease::InElastic:
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            // A sine with a period of 0.3 in t under a growing exponential; the 10.75 offset makes
            // the sine -1 at t = 1, so the curve arrives at 1.
            return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((10.0 * t - 10.75) * (2.0 * kPi / 3.0));
        case Ease::OutElastic:
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            return std::pow(2.0, -10.0 * t) * std::sin((10.0 * t - 0.75) * (2.0 * kPi / 3.0)) + 1.0;
        case Ease::InOutElastic: {
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            // At t = 0.5 the sine is -1, so both branches below give 0.5 and the curve has no
            // jump.
            const double s = std::sin((20.0 * t - 11.125) * (2.0 * kPi / 4.5));
            return t < 0.5 ? -(std::pow(2.0, 20.0 * t - 10.0) * s) / 2.0
                           : (std::pow(2.0, -20.0 * t + 10.0) * s) / 2.0 + 1.0;
        }
        case Ease::InBack:
            // Dips below 0 first: t = 0.5 gives about -0.088.
            return (kBack + 1.0) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const double u = t - 1.0;
            return 1.0 + (kBack + 1.0) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            // InOut halves the dip, so the larger kBackInOut is used to keep it near 10 % of the
            // full range.
            return InOut(t, [](double x) { return ((kBackInOut + 1.0) * x - kBackInOut) * x * x; });
        case Ease::InBounce:
            return 1.0 - OutBounce(1.0 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut(t, [](double x) { return 1.0 - OutBounce(1.0 - x); });
    }
    // Reached only by a value that matches none of the cases.
    return Evaluate(kDefaultEase, t);
}

}  // namespace

float EaseValue(Ease ease, float t) {
    double x = t > 0.0f ? (t < 1.0f ? double(t) : 1.0) : 0.0;  // NaN reads 0
    // Both ends are exact whatever the ease, so a finished tween lands on its target without
    // rounding error. In between, the back and elastic curves can leave [0, 1].
    if (x <= 0.0) return 0.0f;
    if (x >= 1.0) return 1.0f;
    return static_cast<float>(Evaluate(ease, x));
}

// Only the two limits are checked, which relies on the Ease values running without gaps from Unset
// to InOutBounce. A value outside them becomes Unset, which Evaluate resolves to kDefaultEase.
Ease EaseFromInt(int value) {
    if (value >= static_cast<int>(Ease::Unset) && value <= static_cast<int>(Ease::InOutBounce)) {
        return static_cast<Ease>(value);
    }
    Log::Warning("Unknown ease {0}; the default ease is used", value);
    return Ease::Unset;
}

}  // namespace engine
