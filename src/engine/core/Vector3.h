#pragma once
// Three-component single-precision vector: positions, directions, scales.
//
// World axes are left-handed: +X right, +Y up, +Z forward. Cross follows the
// usual component formula, so Cross(Up, Forward) == Right in these axes.
//
// == and != compare components exactly (no tolerance); use Distance or
// Mathf::Approximately for tolerant comparisons.

#include <cmath>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/core/Vector2.h"

namespace engine {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // (v.x, v.y, 0).
    constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
    // Drops z.
    constexpr explicit operator Vector2() const { return {x, y}; }

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 PositiveInfinity() { return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector3 NegativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    }

    // Index 0 = x, 1 = y, 2 = z; any other index is logged and reads/writes x.
    float& operator[](int i) {
        if (i == 1) return y;
        if (i == 2) return z;
        if (i != 0) detail::ReportBadIndex("Vector3", i);
        return x;
    }
    float operator[](int i) const { return const_cast<Vector3&>(*this)[i]; }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Computed in double, so large components do not overflow.
    float Magnitude() const {
        return static_cast<float>(std::sqrt(double(x) * x + double(y) * y + double(z) * z));
    }
    // Unit vector in the same direction; zero when the magnitude is below 1e-5
    // or not a finite number, so a direction-less vector never yields NaN.
    Vector3 Normalized() const {
        float m = Magnitude();
        if (!(m > 1e-5f) || !std::isfinite(m)) return Zero();
        return {x / m, y / m, z / m};
    }
    void Normalize() { *this = Normalized(); }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.Magnitude(); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {Mathf::LerpUnclamped(a.x, b.x, t), Mathf::LerpUnclamped(a.y, b.y, t),
                Mathf::LerpUnclamped(a.z, b.z, t)};
    }
    // t clamped to [0, 1].
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // Moves current toward target by at most maxDistanceDelta. When current == target
    // the result is target whatever maxDistanceDelta is (NaN included); when
    // maxDistanceDelta reaches the distance (+infinity included) the result is
    // exactly target. A negative delta moves away.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
    // Unsigned angle in degrees [0, 180]; 0 when either vector is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to);
    // Angle from -> to in degrees, negative when the rotation is clockwise about axis
    // (sign of Dot(axis, Cross(from, to))).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        float a = Angle(from, to);
        return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
    }
    // Projection of v onto onNormal; zero when onNormal is (nearly) zero.
    static Vector3 Project(Vector3 v, Vector3 onNormal);
    // v minus its component along planeNormal.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // v shortened to maxLength when longer.
    static Vector3 ClampMagnitude(Vector3 v, float maxLength);
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    // Reflects direction off a surface with the given (unit) normal.
    static Vector3 Reflect(Vector3 direction, Vector3 normal) {
        float f = -2.0f * Dot(normal, direction);
        return {f * normal.x + direction.x, f * normal.y + direction.y, f * normal.z + direction.z};
    }
    // Per-component Mathf::SmoothDamp with a shared smooth time; the overall speed
    // is limited to maxSpeed. deltaTime <= 0 changes nothing.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);

    // "(x, y, z)" with two decimals.
    std::string ToString() const;

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

inline Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d = target - current;
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return target;
    float dist = d.Magnitude();
    if (maxDistanceDelta >= dist) return target;
    return current + d * (maxDistanceDelta / dist);
}

inline float Vector3::Angle(Vector3 from, Vector3 to) {
    double ff = double(from.x) * from.x + double(from.y) * from.y + double(from.z) * from.z;
    double tt = double(to.x) * to.x + double(to.y) * to.y + double(to.z) * to.z;
    double denom = std::sqrt(ff * tt);
    if (!(denom >= 1e-15)) return 0.0f;
    // atan2 of |cross| and dot is accurate for small and near-180 angles alike.
    double cx = double(from.y) * to.z - double(from.z) * to.y;
    double cy = double(from.z) * to.x - double(from.x) * to.z;
    double cz = double(from.x) * to.y - double(from.y) * to.x;
    double dot = double(from.x) * to.x + double(from.y) * to.y + double(from.z) * to.z;
    double a = std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot);
    return static_cast<float>(a * (180.0 / 3.14159265358979323846));
}

inline Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    float sq = Dot(onNormal, onNormal);
    if (!(sq >= 1e-15f)) return Zero();
    return onNormal * (Dot(v, onNormal) / sq);
}

inline Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    if (!(maxLength >= 0.0f)) return v;
    float m = v.Magnitude();
    if (m > maxLength) return v * (maxLength / m);
    return v;
}

}  // namespace engine
