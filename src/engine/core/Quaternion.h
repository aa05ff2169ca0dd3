#pragma once
// Unit quaternions for rotations.
//
// Conventions (left-handed axes: +X right, +Y up, +Z forward):
// - Euler angles are degrees and compose as R = Ry(y) * Rx(x) * Rz(z): roll about Z
//   first, then pitch about X, then yaw about Y. A positive yaw turns +Z toward +X;
//   a positive pitch turns +Z toward -Y; a positive roll turns +X toward +Y.
// - a * b applies b first, then a: (a * b) * v == a * (b * v).
// - EulerAngles() reads each angle back in [0, 360). The read-back is canonical:
//   pitch lies in [0, 90] or [270, 360); at pitch +-90 (gimbal lock) roll reads 0
//   and the whole rotation about the vertical goes to yaw.
//
// == and != compare components exactly (q and -q, the same rotation, differ);
// use Angle(a, b) for tolerant comparisons.

#include <string>

#include "engine/core/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Identity.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Rotation from Euler angles in degrees (see the conventions above).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
    // Euler angles in degrees, each in [0, 360), canonical (see above).
    Vector3 EulerAngles() const;

    // Rotation of angle degrees about axis. By the left-hand rule a positive angle
    // turns clockwise as seen from the tip of the axis looking back toward the
    // origin (AngleAxis(90, Up) turns +Z into +X). A (nearly) zero or non-finite
    // axis gives identity.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    // The rotation as an angle in degrees [0, 180] and a unit axis. For (nearly)
    // identity the angle is 0 and the axis is +X.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    // Rotation whose +Z points along forward and whose +Y lies in the plane of
    // forward and upwards. A zero (or non-finite) forward gives identity; a forward
    // parallel to upwards gives the shortest rotation from +Z to forward. Never NaN.
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::Up());
    // Shortest rotation turning direction from into direction to; identity when
    // either is zero.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    // Spherical interpolation along the shorter arc; t clamped to [0, 1].
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shorter arc; t clamped to [0, 1].
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Rotates from toward to by at most maxDegreesDelta; to itself when the angle
    // between them is 0 or within maxDegreesDelta (+infinity included).
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

    // Inverse rotation (the conjugate divided by the squared norm).
    static Quaternion Inverse(Quaternion q);
    // Angle in degrees [0, 180] between two rotations.
    static float Angle(Quaternion a, Quaternion b);
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Unit length; identity when the norm is (nearly) zero or not finite.
    static Quaternion Normalize(Quaternion q);
    Quaternion Normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    // Index 0..3 = x, y, z, w; any other index is logged and reads/writes x.
    float& operator[](int i);
    float operator[](int i) const { return const_cast<Quaternion&>(*this)[i]; }

    // "(x, y, z, w)" with five decimals.
    std::string ToString() const;

    // Composition: (a * b) applies b first, then a.
    Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }
    // Rotates a vector.
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w (u x v) + 2 u x (u x v), with u = (x, y, z).
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    constexpr bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

namespace detail {

// Rotation whose basis columns are the given orthonormal right, up and forward
// vectors (w >= 0 in the result).
Quaternion QuaternionFromBasis(Vector3 right, Vector3 up, Vector3 forward);

}  // namespace detail

}  // namespace engine
