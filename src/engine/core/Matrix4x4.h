#pragma once
// 4x4 single-precision matrix for affine transforms and projections.
//
// Storage is column-major (m[col * 4 + row]); element access is m(row, col).
// Vectors are columns multiplied on the right: M * v. So for TRS matrices,
// (A * B) applies B first, then A, and the translation lives in column 3.
//
// Projections are left-handed like the world: view space looks along +Z. Points
// at view depth near/far map to normalised depth -1/+1; clip w = view z for
// Perspective.

#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

struct Matrix4x4 {
    // Column-major; identity by default.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr Matrix4x4() = default;
    // From four columns.
    Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3);

    static Matrix4x4 Identity() { return Matrix4x4(); }
    static Matrix4x4 Zero();

    // Element at row r, column c (0..3). Out-of-range indices are logged and address (0, 0).
    float& operator()(int row, int col);
    float operator()(int row, int col) const { return const_cast<Matrix4x4&>(*this)(row, col); }

    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, Vector4 column);
    void SetRow(int index, Vector4 row);

    // Translation * Rotation * Scale: scales first, then rotates, then translates.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 v);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 v);

    // Left-handed perspective projection; fov is the vertical field of view in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    // Left-handed orthographic projection of the box [left, right] x [bottom, top] x [zNear, zFar].
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    float Determinant() const;
    // General inverse; a singular (or non-finite) matrix gives the zero matrix.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;

    // Full multiply with the perspective divide by the resulting w (skipped when w is 0).
    Vector3 MultiplyPoint(Vector3 point) const;
    // Affine multiply (the bottom row is taken as 0 0 0 1): rotation, scale and translation.
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    // Direction multiply: the upper 3x3 only, no translation.
    Vector3 MultiplyVector(Vector3 vector) const;

    // Translation part (column 3).
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Lengths of the basis columns; x is negated when the basis is mirrored
    // (negative determinant), so TRS(p, r, s) reads back s when s.y, s.z > 0.
    Vector3 LossyScale() const;
    // Rotation of the basis with the lossy scale divided out.
    Quaternion Rotation() const;

    Matrix4x4 operator*(const Matrix4x4& b) const;
    Vector4 operator*(const Vector4& v) const;
    bool operator==(const Matrix4x4& o) const;

    // Four rows "a\tb\tc\td\n" with five decimals.
    std::string ToString() const;
};

}  // namespace engine
