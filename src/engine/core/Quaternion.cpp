/*
 * Builds, converts and blends rotations, working mostly in double precision and rounding to float
 * on return. Quaternions are brought to unit length by NormalizeInPlace, and where that fails
 * callers fall back to a fixed result such as identity or a zero angle. Direction pairs become a
 * basis that FromMatrix turns into a quaternion. The clamped blends and RotateTowards all end in
 * the unclamped blends, so the choice of the shorter arc is made there.
 */
#include "engine/core/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

struct DQuat {
    double x, y, z, w;
};

DQuat ToDouble(Quaternion q) { return {q.x, q.y, q.z, q.w}; }

Quaternion ToFloat(const DQuat& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

// Unit length in double; false when the norm is (nearly) zero or not finite.
bool NormalizeInPlace(DQuat& q) {
    double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // On failure q is left untouched, so the caller has to supply the fallback.
    if (!(n > 1e-12) || !std::isfinite(n)) return false;
    q.x /= n;
    q.y /= n;
    q.z /= n;
    q.w /= n;
    return true;
}

// Degrees in [0, 360) as a float; never 360 itself, never -0.
float WrapDegrees(double deg) {
    double r = std::fmod(deg, 360.0);
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    // A tiny negative angle such as -1e-9 becomes 359.999999999, which rounds to 360 as a float
    // and has to wrap once more.
    if (f >= 360.0f) f = 0.0f;
    // Adding positive zero turns -0 into +0 and changes nothing else.
    return f + 0.0f;
}

// Rotation matrix (rows) from a rotation basis given as columns, then to a quaternion.
Quaternion FromMatrix(const double m[3][3]) {
    DQuat q;
    double trace = m[0][0] + m[1][1] + m[2][2];
    // Each branch takes the square root for a component that is well away from zero, since the
    // other three are divided by it. Here s is 4w: identity has trace 3, so s = 4 and w = 1. A
    // half turn about X has the diagonal (1, -1, -1) and trace -1, so the next branch runs with s
    // = 4 and x = 1.
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25 * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
        q = {0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    } else if (m[1][1] > m[2][2]) {
        double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
        q = {(m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    } else {
        double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s, (m[1][0] - m[0][1]) / s};
    }
    // A basis with NaN in it fails every comparison above, lands in the last branch and ends up
    // here as identity.
    if (!NormalizeInPlace(q)) return Quaternion::Identity();
    // Keep w >= 0 so equal rotations come out with equal components.
    if (q.w < 0.0) q = {-q.x, -q.y, -q.z, -q.w};
    return ToFloat(q);
}

}  // namespace

namespace detail {

Quaternion QuaternionFromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const double m[3][3] = {{right.x, up.x, forward.x}, {right.y, up.y, forward.y}, {right.z, up.z, forward.z}};
    return FromMatrix(m);
}

}  // namespace detail

Quaternion Quaternion::Euler(float x, float y, float z) {
    // A quaternion holds the sine and cosine of half the angle, hence the 0.5. A yaw of 90 gives
    // hy = 45 degrees and so y = w = 0.7071.
    double hx = x * kDegToRad * 0.5, hy = y * kDegToRad * 0.5, hz = z * kDegToRad * 0.5;
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // q = qy * qx * qz, expanded.
    DQuat q{cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
    return ToFloat(q);
}

Vector3 Quaternion::EulerAngles() const {
    DQuat q = ToDouble(*this);
    // The matrix formulas below hold only for a unit quaternion.
    if (!NormalizeInPlace(q)) return Vector3::Zero();
    const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Rotation matrix entries (row, column). With R = Ry * Rx * Rz:
    //   m12 = -sin(pitch), m02 = sin(yaw) cos(pitch), m22 = cos(yaw) cos(pitch),
    //   m10 = cos(pitch) sin(roll), m11 = cos(pitch) cos(roll).
    const double m00 = 1.0 - 2.0 * (yy + zz), m01 = 2.0 * (xy - wz), m02 = 2.0 * (xz + wy);
    const double m10 = 2.0 * (xy + wz), m11 = 1.0 - 2.0 * (xx + zz), m12 = 2.0 * (yz - wx);
    const double m20 = 2.0 * (xz - wy), m21 = 2.0 * (yz + wx), m22 = 1.0 - 2.0 * (xx + yy);
    const double sinPitch = -m12;
    // The root is never negative, so pitch stays within -90 to 90 before wrapping; a pitch of -30
    // is then returned as 330.
    const double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
    double pitch, yaw, roll;
    if (cosPitch < 1e-6) {
        // Gimbal lock: yaw and roll turn about the same axis; give it all to yaw.
        pitch = sinPitch > 0.0 ? kPi / 2.0 : -kPi / 2.0;
        roll = 0.0;
        // With roll set to 0 the first matrix column is (cos yaw, 0, -sin yaw), which still gives
        // the yaw when m02 and m22 have vanished.
        yaw = std::atan2(-m20, m00);
    } else {
        pitch = std::atan2(sinPitch, cosPitch);
        yaw = std::atan2(m02, m22);
        // Roll from the matrix with the yaw taken out, so it stays consistent with
        // the yaw even when the pitch is close to +-90.
        const double sy = std::sin(yaw), cy = std::cos(yaw);
        // These two terms are sin(roll) and cos(roll) without a cos(pitch) factor, whereas m10 and
        // m11 shrink towards zero near the poles and lose precision.
        roll = std::atan2(sy * m21 - cy * m01, cy * m00 - sy * m20);
    }
    return {WrapDegrees(pitch * kRadToDeg), WrapDegrees(yaw * kRadToDeg), WrapDegrees(roll * kRadToDeg)};
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    double ax = axis.x, ay = axis.y, az = axis.z;
    double n = std::sqrt(ax * ax + ay * ay + az * az);
    if (!(n > 1e-5) || !std::isfinite(n)) return Identity();
    double h = angle * kDegToRad * 0.5;
    // Dividing by the axis length here normalises the axis, so callers may pass one of another
    // length.
    double s = std::sin(h) / n;
    return ToFloat({ax * s, ay * s, az * s, std::cos(h)});
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    DQuat q = ToDouble(*this);
    if (!NormalizeInPlace(q)) {
        angle = 0.0f;
        axis = Vector3::Right();
        return;
    }
    // q and -q are the same rotation; choosing w >= 0 keeps the angle at or below 180. With w =
    // -0.5 the angle would read 240, and after the flip it reads 120 about the opposite axis.
    if (q.w < 0.0) q = {-q.x, -q.y, -q.z, -q.w};
    double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // With almost no rotation the vector part has no usable direction, and dividing by s would
    // blow up rounding noise.
    if (s < 1e-9) {
        angle = 0.0f;
        axis = Vector3::Right();
        return;
    }
    angle = static_cast<float>(2.0 * std::atan2(s, q.w) * kRadToDeg);
    axis = {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
    Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) return Identity();
    Vector3 r = Vector3::Cross(upwards, f);
    if (!(r.Magnitude() > 1e-5f) || !std::isfinite(r.Magnitude())) {
        // Up is parallel to forward (or unusable): the shortest turn from +Z.
        return FromToRotation(Vector3::Forward(), f);
    }
    r = r.Normalized();
    // Up is rebuilt from the other two axes because upwards need not be perpendicular to forward;
    // it only settles the roll.
    Vector3 u = Vector3::Cross(f, r);
    return detail::QuaternionFromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    double fx = from.x, fy = from.y, fz = from.z, tx = to.x, ty = to.y, tz = to.z;
    double fn = std::sqrt(fx * fx + fy * fy + fz * fz), tn = std::sqrt(tx * tx + ty * ty + tz * tz);
    if (!(fn > 1e-12) || !(tn > 1e-12) || !std::isfinite(fn) || !std::isfinite(tn)) return Identity();
    fx /= fn, fy /= fn, fz /= fn, tx /= tn, ty /= tn, tz /= tn;
    double d = fx * tx + fy * ty + fz * tz;
    // For opposite directions both the cross product and 1 + d vanish, so the general formula
    // below would have nothing to normalise.
    if (1.0 + d < 1e-12) {
        // Opposite directions: half a turn about any axis perpendicular to from.
        double ax = 0.0, ay = -fz, az = fy;  // Right x from
        // When from lies along X its cross product with Right is zero too, so Up is used instead.
        if (ay * ay + az * az < 1e-12) {
            ax = fz, ay = 0.0, az = -fx;  // Up x from
        }
        DQuat q{ax, ay, az, 0.0};
        // The result can be ignored: the axis chosen above is long enough to normalise.
        NormalizeInPlace(q);
        return ToFloat(q);
    }
    // The cross product has length sin(angle) and w is 1 + cos(angle), which are in the same ratio
    // as the sine and cosine of half the angle, so normalising is enough and no trigonometry is
    // needed. Turning +Z to +X gives (0, 1, 0, 1), which becomes y = w = 0.7071, a yaw of 90.
    DQuat q{fy * tz - fz * ty, fz * tx - fx * tz, fx * ty - fy * tx, 1.0 + d};
    if (!NormalizeInPlace(q)) return Identity();
    return ToFloat(q);
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    // The end points come back exactly as passed in, without normalising or a sign flip.
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    DQuat qa = ToDouble(a), qb = ToDouble(b);
    if (!NormalizeInPlace(qa) || !NormalizeInPlace(qb)) return Identity();
    double d = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    // A negative dot product means the blend would take the long way round; negating one end keeps
    // its rotation and picks the shorter arc.
    if (d < 0.0) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        d = -d;
    }
    double wa, wb;
    // For nearly equal rotations sin(theta) is too small to divide by, and linear weights followed
    // by the normalisation are just as good.
    if (d > 0.9999995) {
        wa = 1.0 - t;
        wb = t;
    } else {
        double theta = std::acos(std::min(d, 1.0));
        double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    DQuat r{qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb};
    if (!NormalizeInPlace(r)) return Identity();
    return ToFloat(r);
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    // Unlike in SlerpUnclamped the inputs are not normalised first, so a longer quaternion pulls
    // the blend towards itself.
    DQuat qa = ToDouble(a), qb = ToDouble(b);
    double d = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
    if (d < 0.0) qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    DQuat r{qa.x + (qb.x - qa.x) * t, qa.y + (qb.y - qa.y) * t, qa.z + (qb.z - qa.z) * t,
            qa.w + (qb.w - qa.w) * t};
    if (!NormalizeInPlace(r)) return Identity();
    return ToFloat(r);
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // This also catches an infinite step, which would otherwise reach the division below.
    if (maxDegreesDelta >= angle) return to;
    // A NaN step would poison the rotation for good; stand still instead.
    if (std::isnan(maxDegreesDelta)) return from;
    // A step of 30 across an angle of 90 gives t = 1/3. A negative step gives a negative t and
    // turns away from the target.
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Quaternion Quaternion::Inverse(Quaternion q) {
    // Dividing by the squared length makes this a true inverse for other lengths too: (0, 0, 0, 2)
    // has n = 4 and gives w = 0.5, and 2 * 0.5 = 1.
    double n = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    if (!(n > 0.0) || !std::isfinite(n)) return Identity();
    return ToFloat({-q.x / n, -q.y / n, -q.z / n, q.w / n});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    DQuat qa = ToDouble(a), qb = ToDouble(b);
    if (!NormalizeInPlace(qa) || !NormalizeInPlace(qb)) return 0.0f;
    // Relative rotation conj(a) * b; its angle is 2 atan2(|xyz|, |w|).
    double rx = qa.w * qb.x - qa.x * qb.w - qa.y * qb.z + qa.z * qb.y;
    double ry = qa.w * qb.y + qa.x * qb.z - qa.y * qb.w - qa.z * qb.x;
    double rz = qa.w * qb.z - qa.x * qb.y + qa.y * qb.x - qa.z * qb.w;
    double rw = qa.w * qb.w + qa.x * qb.x + qa.y * qb.y + qa.z * qb.z;
    // The absolute value makes q and -q count as equal and caps the angle at 180. atan2 stays
    // accurate for tiny angles, where an arc cosine of the dot product would not.
    double angle = 2.0 * std::atan2(std::sqrt(rx * rx + ry * ry + rz * rz), std::fabs(rw)) * kRadToDeg;
    return static_cast<float>(angle);
}

Quaternion Quaternion::Normalize(Quaternion q) {
    DQuat d = ToDouble(q);
    if (!NormalizeInPlace(d)) return Identity();
    return ToFloat(d);
}

float& Quaternion::operator[](int i) {
    if (i == 1) return y;
    if (i == 2) return z;
    if (i == 3) return w;
    if (i != 0) detail::ReportBadIndex("Quaternion", i);
    return x;
}

std::string Quaternion::ToString() const {
    return "(" + detail::FixedText(x, 5) + ", " + detail::FixedText(y, 5) + ", " + detail::FixedText(z, 5) + ", " +
           detail::FixedText(w, 5) + ")";
}

}  // namespace engine
