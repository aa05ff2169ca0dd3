#pragma once
// Scalar math helpers for single-precision game arithmetic.
//
// Angles are in degrees unless a function says otherwise (Sin/Cos/... take
// radians, as usual). NaN propagates through the arithmetic helpers unless a
// function documents otherwise; none of them trap.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/core/Numeric.h"

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest positive float (a denormal).
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    // --- elementary functions (radians) ---
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    static float Tan(float f) { return std::tan(f); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float p) { return std::exp(p); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Abs(float f) { return std::fabs(f); }
    static int Abs(int v) { return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : (v < 0 ? -v : v); }

    // Min/Max of floats: when one argument is NaN the other is returned.
    static float Min(float a, float b) { return a < b ? a : (b < a ? b : (a != a ? b : a)); }
    static float Max(float a, float b) { return a > b ? a : (b > a ? b : (a != a ? b : a)); }
    static int Min(int a, int b) { return a < b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    // Mixed or other arithmetic types (Min(speed, 0), Clamp(x, 0, 1.5)): the int
    // form when all arguments are integers, the float form otherwise.
    template <class A, class B>
        requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B>)
    static auto Min(A a, B b) {
        if constexpr (std::is_integral_v<A> && std::is_integral_v<B>)
            return Min(SaturatingCast<int>(double(a)), SaturatingCast<int>(double(b)));
        else
            return Min(static_cast<float>(a), static_cast<float>(b));
    }
    template <class A, class B>
        requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B>)
    static auto Max(A a, B b) {
        if constexpr (std::is_integral_v<A> && std::is_integral_v<B>)
            return Max(SaturatingCast<int>(double(a)), SaturatingCast<int>(double(b)));
        else
            return Max(static_cast<float>(a), static_cast<float>(b));
    }
    // Of an empty list: 0.
    static float Min(std::initializer_list<float> values);
    static float Max(std::initializer_list<float> values);

    // 1 for f >= 0 (zero included), -1 for negative f; NaN gives -1.
    // (This is the conventional game-engine sign; code that must not treat 0 as
    // positive, such as MoveTowards below, does not use it.)
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // Rounding to float. Round is nearest with ties to even.
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    static float Round(float f) { return static_cast<float>(RoundHalfEven(f)); }
    // Saturating conversions to int (NaN -> 0); see Numeric.h.
    static int FloorToInt(float f) { return engine::FloorToInt(f); }
    static int CeilToInt(float f) { return engine::CeilToInt(f); }
    static int RoundToInt(float f) { return engine::RoundToInt(f); }
    static int TruncToInt(float f) { return engine::TruncToInt(f); }

    // --- clamping and interpolation ---
    // Clamp with min > max returns max for values above max, else min (no reordering).
    static float Clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static int Clamp(int value, int min, int max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    template <class V, class L, class H>
        requires(std::is_arithmetic_v<V> && std::is_arithmetic_v<L> && std::is_arithmetic_v<H>)
    static auto Clamp(V value, L min, H max) {
        if constexpr (std::is_integral_v<V> && std::is_integral_v<L> && std::is_integral_v<H>)
            return Clamp(SaturatingCast<int>(double(value)), SaturatingCast<int>(double(min)),
                         SaturatingCast<int>(double(max)));
        else
            return Clamp(static_cast<float>(value), static_cast<float>(min), static_cast<float>(max));
    }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // t is clamped to [0, 1]. The ends are exact: Lerp(a, b, 1) == b.
    static float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    static float LerpUnclamped(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }
    // The t for which Lerp(a, b, t) == value, clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float value) {
        if (a == b) return 0.0f;
        return Clamp01((value - a) / (b - a));
    }
    // Hermite smoothing between from and to.
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    // Moves current toward target by at most maxDelta. When current == target the
    // result is target whatever maxDelta is (NaN included); when maxDelta reaches
    // the distance (+infinity included) the result is exactly target. A negative
    // maxDelta moves away from target.
    static float MoveTowards(float current, float target, float maxDelta) {
        float diff = target - current;
        if (diff == 0.0f) return target;
        if (std::fabs(diff) <= maxDelta) return target;
        return current + (diff > 0.0f ? maxDelta : -maxDelta);
    }

    // --- angles (degrees) ---
    // t - floor(t / length) * length, in [0, length) for length > 0 (never equal to length).
    static float Repeat(float t, float length);
    // Bounces t between 0 and length.
    static float PingPong(float t, float length);
    // Shortest signed difference target - current, in (-180, 180].
    static float DeltaAngle(float current, float target);
    // Like Lerp, but takes the short way around 360 degrees; t is clamped.
    static float LerpAngle(float a, float b, float t);
    // Like MoveTowards, along the shortest way around the circle. The result is
    // target (as given, not wrapped) once it is reached.
    static float MoveTowardsAngle(float current, float target, float maxDelta);

    // Critically damped spring toward target. currentVelocity is updated in place.
    // smoothTime is clamped to at least 1e-4; deltaTime <= 0 (or NaN) changes nothing.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);

    // True when a and b differ by less than a millionth of the larger magnitude
    // (or by less than a tiny absolute amount near zero). NaN is never approximately anything.
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    // sRGB transfer functions (the exact piecewise curve, not a 2.2 power).
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
};

namespace detail {

// Fixed-point text of a float with `decimals` digits after '.', independent of the
// C locale (used by the ToString of vectors and friends). NaN -> "NaN", inf -> "Infinity".
std::string FixedText(float value, int decimals);

// Reports an out-of-range component index (logged as an error).
void ReportBadIndex(const char* type, int index);

}  // namespace detail

}  // namespace engine
