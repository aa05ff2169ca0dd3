/*
 * Implements a 4x4 float matrix stored column by column, so element (row, col) sits at m[col * 4 +
 * row] and translation occupies m[12] to m[14]. Vectors are columns multiplied from the right,
 * which means that in a * b the matrix b acts first. TRS builds transforms, and LossyScale and
 * Rotation take them apart again, sharing one convention for mirrored matrices. Determinant and
 * Inverse share a single cofactor computation done in double. A bad index is logged and answered
 * with a fallback instead of stopping the program.
 */
#include "engine/core/Matrix4x4.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace engine {

namespace {

bool ValidIndex(int i) { return i >= 0 && i < 4; }

}  // namespace

// Each argument fills four consecutive elements, so c1.x lands in m[4], at row 0 of column 1.
Matrix4x4::Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
    : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

Matrix4x4 Matrix4x4::Zero() {
    Matrix4x4 r;
    for (float& v : r.m) v = 0.0f;
    return r;
}

float& Matrix4x4::operator()(int row, int col) {
    if (!ValidIndex(row) || !ValidIndex(col)) {
        // Names the first bad index: (5, 9) reports 5, and (2, 9) reports 9.
        detail::ReportBadIndex("Matrix4x4", ValidIndex(row) ? col : row);
        // A reference has to bind to a real element, so a bad index yields element (0, 0), and
        // writing through it changes that element.
        return m[0];
    }
    // For example, (1, 3) maps to m[13], the y translation.
    return m[col * 4 + row];
}

Vector4 Matrix4x4::GetColumn(int i) const {
    if (!ValidIndex(i)) {
        detail::ReportBadIndex("Matrix4x4 column", i);
        return Vector4::Zero();
    }
    return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
}

Vector4 Matrix4x4::GetRow(int i) const {
    if (!ValidIndex(i)) {
        detail::ReportBadIndex("Matrix4x4 row", i);
        return Vector4::Zero();
    }
    // Neighbours in a row are four elements apart, while those in a column are adjacent.
    return {m[i], m[4 + i], m[8 + i], m[12 + i]};
}

void Matrix4x4::SetColumn(int i, Vector4 c) {
    if (!ValidIndex(i)) {
        detail::ReportBadIndex("Matrix4x4 column", i);
        // The matrix stays unchanged when the index is out of range.
        return;
    }
    m[i * 4] = c.x;
    m[i * 4 + 1] = c.y;
    m[i * 4 + 2] = c.z;
    m[i * 4 + 3] = c.w;
}

void Matrix4x4::SetRow(int i, Vector4 r) {
    if (!ValidIndex(i)) {
        detail::ReportBadIndex("Matrix4x4 row", i);
        return;
    }
    m[i] = r.x;
    m[4 + i] = r.y;
    m[8 + i] = r.z;
    m[12 + i] = r.w;
}

Matrix4x4 Matrix4x4::TRS(Vector3 p, Quaternion q, Vector3 s) {
    // The products below give a pure rotation only for a unit quaternion; any other length would
    // leak into the scale.
    q = Quaternion::Normalize(q);
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    // Column 0: rotated +X times scale.x, and so on.
    r.m[0] = (1.0f - 2.0f * (yy + zz)) * s.x;
    // Scale multiplies whole columns, so it acts before the rotation, and translation comes last.
    // A quarter turn about z has zz and wz equal to 0.5, so with unit scale column 0 becomes (0,
    // 1, 0) and +X turns into +Y.
    r.m[1] = 2.0f * (xy + wz) * s.x;
    r.m[2] = 2.0f * (xz - wy) * s.x;
    r.m[3] = 0.0f;
    r.m[4] = 2.0f * (xy - wz) * s.y;
    r.m[5] = (1.0f - 2.0f * (xx + zz)) * s.y;
    r.m[6] = 2.0f * (yz + wx) * s.y;
    r.m[7] = 0.0f;
    r.m[8] = 2.0f * (xz + wy) * s.z;
    r.m[9] = 2.0f * (yz - wx) * s.z;
    r.m[10] = (1.0f - 2.0f * (xx + yy)) * s.z;
    r.m[11] = 0.0f;
    r.m[12] = p.x;
    r.m[13] = p.y;
    r.m[14] = p.z;
    // With a bottom row of 0, 0, 0, 1 the w of a transformed point stays 1, so MultiplyPoint skips
    // its divide.
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) { return TRS(v, Quaternion::Identity(), Vector3::One()); }
Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::Zero(), q, Vector3::One()); }
Matrix4x4 Matrix4x4::Scale(Vector3 v) { return TRS(Vector3::Zero(), Quaternion::Identity(), v); }

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    // fov is the full vertical angle in degrees. Dividing by 360 instead of 180 halves it while
    // converting to radians, so 90 gives tan(45 degrees) and f is 1.
    const double f = 1.0 / std::tan(double(fov) * (3.14159265358979323846 / 360.0));
    const double depth = double(zFar) - double(zNear);
    Matrix4x4 r = Zero();
    r(0, 0) = static_cast<float>(f / aspect);
    r(1, 1) = static_cast<float>(f);
    // The two depth terms map zNear to -1 and zFar to 1 after the divide by w. With zNear 1 and
    // zFar 3 they are 2 and -3: z = 1 gives -1 / 1, and z = 3 gives 3 / 3. The planes must differ,
    // or depth is zero.
    r(2, 2) = static_cast<float>((double(zFar) + zNear) / depth);
    r(2, 3) = static_cast<float>(-2.0 * zFar * zNear / depth);
    // Copies z into w, so points in front of the camera have positive z, and dividing by w shrinks
    // distant ones.
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    // Only the scale and offset elements are written below; the rest, including the bottom row,
    // keep what the default constructor set.
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    // Centres the range: left 0 and right 10 give scale 0.2 and offset -1, so x = 0 maps to -1 and
    // x = 10 to 1. The other axes work alike, and each pair of bounds must differ.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

namespace {

// Cofactor expansion shared by Determinant and Inverse (in double).
struct Cofactors {
    // The cofactors already transposed, in the same layout as the matrix, so dividing by det gives
    // the inverse directly.
    double inv[16];
    double det;
};

Cofactors ComputeCofactors(const float* a) {
    double m[16];
    // Widening first keeps the triple products and their cancelling differences in double.
    for (int i = 0; i < 16; ++i) m[i] = a[i];
    Cofactors c;
    double* inv = c.inv;
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along m[0] to m[3], reusing the cofactors just computed. These pair with every
    // fourth entry because inv is transposed.
    c.det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    return c;
}

}  // namespace

float Matrix4x4::Determinant() const { return static_cast<float>(ComputeCofactors(m).det); }

Matrix4x4 Matrix4x4::Inverse() const {
    Cofactors c = ComputeCofactors(m);
    // The zero test is exact, with no tolerance, so a nearly singular matrix is still inverted.
    // Callers can recognise failure by the all-zero result.
    if (c.det == 0.0 || !std::isfinite(c.det)) return Zero();
    Matrix4x4 r;
    const double invDet = 1.0 / c.det;
    for (int i = 0; i < 16; ++i) {
        double v = c.inv[i] * invDet;
        // One unusable element discards everything, so a partly filled inverse is never returned.
        if (!std::isfinite(v)) return Zero();
        r.m[i] = static_cast<float>(v);
    }
    return r;
}

Matrix4x4 Matrix4x4::Transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.m[col * 4 + row] = m[row * 4 + col];
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector3 r{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
              m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Projective matrices need the divide. A w of 0 has no finite point, so the undivided value is
    // returned, and a w of 1 needs no work.
    if (w != 0.0f && w != 1.0f) r = r / w;
    return r;
}

// Ignores the bottom row, so it matches MultiplyPoint only when w comes out as 1 or 0, as it does
// for TRS matrices.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column, as suits directions and offsets. Scale still applies, so
// length may change.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

namespace {

// Determinant of the upper-left 3x3 part. Its sign tells LossyScale and Rotation whether the axes
// are mirrored.
double Det3(const float* m) {
    return double(m[0]) * (double(m[5]) * m[10] - double(m[9]) * m[6]) -
           double(m[4]) * (double(m[1]) * m[10] - double(m[9]) * m[2]) +
           double(m[8]) * (double(m[1]) * m[6] - double(m[5]) * m[2]);
}

}  // namespace

Vector3 Matrix4x4::LossyScale() const {
    Vector3 s{Vector3{m[0], m[1], m[2]}.Magnitude(), Vector3{m[4], m[5], m[6]}.Magnitude(),
              Vector3{m[8], m[9], m[10]}.Magnitude()};
    // Column lengths lose their signs, and the determinant shows only that an odd number of axes
    // is flipped, so x carries the minus by convention. A scale of (2, -3, 4) reads back as (-2,
    // 3, 4).
    if (Det3(m) < 0.0) s.x = -s.x;
    return s;
}

Quaternion Matrix4x4::Rotation() const {
    Vector3 c[3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    if (Det3(m) < 0.0) c[0] = -c[0];  // undo the mirror carried by LossyScale's x
    bool ok[3];
    int good = 0;
    for (int i = 0; i < 3; ++i) {
        c[i] = c[i].Normalized();
        // A column that normalizes to zero has no direction to offer and is marked as missing.
        ok[i] = !(c[i] == Vector3::Zero());
        good += ok[i] ? 1 : 0;
    }
    // One axis alone leaves the turn around it open, so no rotation can be derived.
    if (good < 2) return Quaternion::Identity();
    // A zero-scaled axis is rebuilt from the other two.
    if (!ok[0]) c[0] = Vector3::Cross(c[1], c[2]).Normalized();
    // At most one axis is missing here, so both inputs are usable. The operands follow the cyclic
    // order x, y, z; swapping them would produce a mirrored basis.
    if (!ok[1]) c[1] = Vector3::Cross(c[2], c[0]).Normalized();
    if (!ok[2]) c[2] = Vector3::Cross(c[0], c[1]).Normalized();
    return detail::QuaternionFromBasis(c[0], c[1], c[2]);
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    // Results go into a separate matrix, since each element still needs the unmodified operands.
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            // Row of this matrix times column of b. In Translate * Scale a point is therefore
            // scaled first and then moved.
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * b.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

// Uses the w it is given and does no divide: w = 1 applies the translation and w = 0 drops it.
Vector4 Matrix4x4::operator*(const Vector4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

// Exact comparison: rounding differences count as unequal, and a matrix holding NaN does not equal
// itself.
bool Matrix4x4::operator==(const Matrix4x4& o) const {
    for (int i = 0; i < 16; ++i)
        if (m[i] != o.m[i]) return false;
    return true;
}

std::string Matrix4x4::ToString() const {
    std::string s;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Walks row by row although storage is by column, so the text reads like the written
            // matrix. Every row ends in a newline, the last included.
            s += detail::FixedText(m[col * 4 + row], 5);
            s += col < 3 ? '\t' : '\n';
        }
    }
    return s;
}

}  // namespace engine
