#pragma once
// Float -> integer conversions that never invoke undefined behaviour.
//
// Every float/double -> integer conversion in the engine and the game goes through
// these helpers. They saturate: values beyond the target type's range give its
// minimum or maximum, +infinity gives the maximum, -infinity the minimum, and NaN
// gives 0. A plain static_cast of such a value would be undefined behaviour.
//
// The helpers take double; a float argument converts to double exactly, so the
// results for float inputs are exact too.
//
// Rounding kinds:
//   RoundTo / RoundToInt   nearest, ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0)
//   FloorTo / FloorToInt   toward -infinity
//   CeilTo  / CeilToInt    toward +infinity
//   TruncTo / TruncToInt   toward zero (what a C-style cast does for in-range values)
//   SaturatingCast<Int>    same as TruncTo<Int>; the generic name for "(Int)value"
//
// The build must not use -ffast-math: the NaN checks here (and NaN comparisons in
// the game's arithmetic) rely on IEEE semantics.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace engine {

namespace detail {

// 2^n as a double, exact for every n we use (n <= 64).
constexpr double PowerOfTwo(int n) {
    double r = 1.0;
    for (int i = 0; i < n; ++i) r *= 2.0;
    return r;
}

}  // namespace detail

// Truncates toward zero and saturates to Int's range; NaN -> 0.
template <class Int>
    requires(std::is_integral_v<Int> && !std::is_same_v<Int, bool>)
constexpr Int SaturatingCast(double value) {
    using Limits = std::numeric_limits<Int>;
    // Int's range is [lo, hiExclusive) where both bounds are powers of two (or 0)
    // and therefore exact doubles; comparing against them is exact.
    constexpr double hiExclusive = detail::PowerOfTwo(Limits::digits);
    constexpr double lo = Limits::is_signed ? -hiExclusive : 0.0;
    if (value != value) return 0;  // NaN
    if (value >= hiExclusive) return Limits::max();
    if (value <= lo) return Limits::min();
    // In range: for signed types value > -2^digits, and truncation of anything in
    // (-2^digits - 1, ...) that got here stays >= min; for unsigned, (-1, 0) -> 0.
    return static_cast<Int>(value);
}

// Round to nearest, ties to even, independent of the floating-point rounding mode.
inline double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double lower = std::floor(value);
    double diff = value - lower;  // exact for doubles
    if (diff > 0.5) return lower + 1.0;
    if (diff < 0.5) return lower;
    // A tie: pick the even neighbour.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

template <class Int>
constexpr Int TruncTo(double value) {
    return SaturatingCast<Int>(value);
}
template <class Int>
Int RoundTo(double value) {
    return SaturatingCast<Int>(RoundHalfEven(value));
}
template <class Int>
Int FloorTo(double value) {
    return SaturatingCast<Int>(std::floor(value));
}
template <class Int>
Int CeilTo(double value) {
    return SaturatingCast<Int>(std::ceil(value));
}

inline int RoundToInt(double value) { return RoundTo<int>(value); }
inline int FloorToInt(double value) { return FloorTo<int>(value); }
inline int CeilToInt(double value) { return CeilTo<int>(value); }
inline int TruncToInt(double value) { return TruncTo<int>(value); }

}  // namespace engine
