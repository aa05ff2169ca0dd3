/*
 * Carries Vector3's arithmetic and tolerance rules over to four components, with w counted like
 * the other three in lengths, dot products and blends. Normalized, Distance and MoveTowards share
 * Magnitude, while Project works from the single-precision Dot. The static functions take copies
 * and return new values, so they never change their arguments.
 */
#pragma once
// Four-component single-precision vector (homogeneous points, shader values).
//
// == and != compare components exactly (no tolerance).

#include <cmath>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // With w starting at 0, a default-built vector equals Zero() and is not the homogeneous
    // origin, which needs w = 1.
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // (v.x, v.y, v.z, w); w = 0 makes a direction, w = 1 a point.
    constexpr explicit Vector4(Vector3 v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}
    // Drops w.
    constexpr explicit operator Vector3() const { return {x, y, z}; }

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    // Index 0..3 = x, y, z, w; any other index is logged and reads/writes x.
    float& operator[](int i) {
        if (i == 1) return y;
        if (i == 2) return z;
        if (i == 3) return w;
        if (i != 0) detail::ReportBadIndex("Vector4", i);
        return x;
    }
    // Reuses the writable overload so both share one index mapping and one bad-index report. It
    // returns a copy, so the cast gives callers no way to write to a const vector.
    float operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

    float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float Magnitude() const {
        // Squares are summed in double: a component of 1e20 squares to 1e40, past float's limit of
        // about 3.4e38, so SqrMagnitude gives infinity there while this still returns 1e20.
        return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w));
    }
    // Zero when the magnitude is below 1e-5 or not finite.
    Vector4 Normalized() const {
        float m = Magnitude();
        // Written as a negated test so that NaN, which fails every comparison, also ends in
        // Zero(). The isfinite check stops an infinite length from reaching the divisions.
        if (!(m > 1e-5f) || !std::isfinite(m)) return Zero();
        return {x / m, y / m, z / m, w / m};
    }
    void Normalize() { *this = Normalized(); }

    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(Vector4 a, Vector4 b) { return (a - b).Magnitude(); }
    static Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
        return {Mathf::LerpUnclamped(a.x, b.x, t), Mathf::LerpUnclamped(a.y, b.y, t),
                Mathf::LerpUnclamped(a.z, b.z, t), Mathf::LerpUnclamped(a.w, b.w, t)};
    }
    static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // Same rules as Vector3::MoveTowards.
    static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
        Vector4 d = target - current;
        // Must come before the division: with a distance of 0 and a negative delta, the ratio
        // below would be infinite and 0 times infinity is NaN.
        if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f && d.w == 0.0f) return target;
        float dist = d.Magnitude();
        if (maxDistanceDelta >= dist) return target;
        // From the zero vector to (0, 3, 0, 4) the distance is 5, so a delta of 2 gives the ratio
        // 0.4 and the result (0, 1.2, 0, 1.6).
        return current + d * (maxDistanceDelta / dist);
    }
    static Vector4 Project(Vector4 a, Vector4 b) {
        float sq = Dot(b, b);
        // The limit applies to the squared length, so b counts as zero below a length of about
        // 3e-8. The negated form also catches NaN.
        if (!(sq >= 1e-15f)) return Zero();
        // Dividing by the squared length means b need not be a unit vector: a = (2, 3, 0, 0) on b
        // = (4, 0, 0, 0) gives 8 / 16 = 0.5, hence (2, 0, 0, 0).
        return b * (Dot(a, b) / sq);
    }
    static Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    static Vector4 Min(Vector4 a, Vector4 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static Vector4 Max(Vector4 a, Vector4 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }

    // "(x, y, z, w)" with two decimals.
    std::string ToString() const;

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    Vector4& operator+=(Vector4 o) { return *this = *this + o; }
    Vector4& operator-=(Vector4 o) { return *this = *this - o; }
    Vector4& operator*=(float s) { return *this = *this * s; }
    Vector4& operator/=(float s) { return *this = *this / s; }
    // A vector with a NaN component is unequal even to itself, while 0 and -0 compare equal. C++20
    // derives != from this operator.
    constexpr bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

constexpr Vector4 operator*(float s, Vector4 v) { return v * s; }

}  // namespace engine
