/*
 * Supplies a small value type whose operations return new vectors, apart from Normalize, the
 * compound assignments and the writable index. Lengths and angles are computed in double and
 * narrowed to float at the end, while the other arithmetic stays in float. Degenerate input is met
 * with a fixed result, such as a zero vector or a zero angle, in Normalized and Angle; plain
 * division has no such guard.
 */
#pragma once
// Two-component single-precision vector (UI positions, sizes, screen points).
//
// == and != compare components exactly (no tolerance); use Distance or
// Mathf::Approximately for tolerant comparisons.

#include <cmath>
#include <string>

#include "engine/core/Mathf.h"

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    // Index 0 = x, 1 = y; any other index is logged and reads/writes x.
    float& operator[](int i) {
        if (i == 1) return y;
        if (i != 0) detail::ReportBadIndex("Vector2", i);
        return x;
    }
    // Shares the writable overload's index handling; the cast only reads, so the object is not
    // modified.
    float operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

    // Computed in float, so components around 1e20 overflow to infinity here, while Magnitude
    // still copes because it squares in double.
    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const {
        return static_cast<float>(std::sqrt(double(x) * x + double(y) * y));
    }
    // Unit vector in the same direction; zero when the magnitude is below 1e-5 or not a number.
    Vector2 Normalized() const {
        float m = Magnitude();
        // Written as a negated comparison so that NaN also ends up here. An infinite length gives
        // zero too, since dividing infinity by itself would produce NaN.
        if (!(m > 1e-5f) || !std::isfinite(m)) return Zero();
        return {x / m, y / m};
    }
    void Normalize() { *this = Normalized(); }

    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.Magnitude(); }
    static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {Mathf::LerpUnclamped(a.x, b.x, t), Mathf::LerpUnclamped(a.y, b.y, t)};
    }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // See Vector3::MoveTowards.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    // Unsigned angle in degrees [0, 180]; 0 when either vector is (nearly) zero.
    static float Angle(Vector2 from, Vector2 to);
    // Angle in degrees (-180, 180], positive counter-clockwise (from +X toward +Y).
    static float SignedAngle(Vector2 from, Vector2 to) {
        float a = Angle(from, to);
        // The sign comes from the 2D cross product: from (1, 0) to (0, 1) it is 1, giving 90, and
        // to (0, -1) it is -1, giving -90. Opposite vectors have a cross product of 0 and read
        // 180.
        return (from.x * to.y - from.y * to.x) < 0.0f ? -a : a;
    }
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength);
    static Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    // Reflects direction off a surface with the given (unit) normal.
    static Vector2 Reflect(Vector2 direction, Vector2 normal) {
        // Direction (1, -1) on normal (0, 1) has dot -1, so f is 2 and the result is (1, 1). A
        // normal that is not of unit length scales the correction wrongly.
        float f = -2.0f * Dot(normal, direction);
        return {f * normal.x + direction.x, f * normal.y + direction.y};
    }

    // "(x, y)" with two decimals.
    std::string ToString() const;

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }
    // C++20 derives != from this operator. A vector holding NaN is unequal even to itself, and -0
    // equals 0.
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

inline Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    Vector2 d = target - current;
    // Returning early keeps the division below away from a zero distance, even for a negative
    // step.
    if (d.x == 0.0f && d.y == 0.0f) return target;
    float dist = d.Magnitude();
    // Landing exactly on the target prevents overshoot and lets callers test arrival with ==.
    if (maxDistanceDelta >= dist) return target;
    // From (0, 0) toward (3, 4) with a step of 1, the distance is 5 and the result is about (0.6,
    // 0.8). A negative step moves away from the target.
    return current + d * (maxDistanceDelta / dist);
}

inline float Vector2::Angle(Vector2 from, Vector2 to) {
    // One root of the multiplied squared lengths equals the product of both lengths.
    double denom = std::sqrt((double(from.x) * from.x + double(from.y) * from.y) *
                             (double(to.x) * to.x + double(to.y) * to.y));
    if (!(denom >= 1e-15)) return 0.0f;
    double dot = (double(from.x) * to.x + double(from.y) * to.y) / denom;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN.
    dot = std::clamp(dot, -1.0, 1.0);
    return static_cast<float>(std::acos(dot) * (180.0 / 3.14159265358979323846));
}

inline Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.SqrMagnitude();
    // Comparing squares avoids a root for vectors already short enough. Squaring hides the sign of
    // maxLength, hence the second test: a negative limit returns v unchanged. For (6, 8) and limit
    // 5, 100 exceeds 25 and the result is (3, 4).
    if (sq > maxLength * maxLength && maxLength >= 0.0f) {
        float m = v.Magnitude();
        return v * (maxLength / m);
    }
    return v;
}

}  // namespace engine
