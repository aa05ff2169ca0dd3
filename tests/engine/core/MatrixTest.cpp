/*
 * Checks 4x4 matrices against results worked out another way: by quaternion and vector arithmetic,
 * by hand, or by multiplying back to the identity. A shared pose table feeds the composition,
 * inverse and decomposition tests, so a pose added there must satisfy all three. The remaining
 * tests fix the storage layout, the handling of bad indices and the depth range of both
 * projections. Points are column vectors, so in a product the rightmost matrix acts first.
 */
#include "engine/core/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/MathTestUtil.h"

namespace engine {
namespace {

using engine::testing::Near;
using engine::testing::SameRotation;

// The tolerance is absolute and applies to each element, so large translations get no extra slack.
bool MatrixNear(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > tolerance) return false;
    return true;
}

struct PoseCase {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// Beyond plain poses, the table holds uneven scales, a 90 degree pitch and single negative scales
// that mirror the basis.
const PoseCase kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},        {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-4, 0.5f, 9}, {30, -45, 10}, {2, 2, 2}}, {{0, 1, 0}, {10, 20, 30}, {1, 3, 0.5f}},
    {{5, -5, 5}, {90, 0, 0}, {-1, 1, 1}},      {{0, 0, 10}, {-60, 200, -15}, {0.25f, -2, 4}},
};

TEST(Matrix4x4Test, TRSAppliesScaleThenRotationThenTranslation) {
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2, 3.5f, 0.25f}};
    for (const PoseCase& c : kPoses) {
        Quaternion r = Quaternion::Euler(c.euler);
        Matrix4x4 m = Matrix4x4::TRS(c.position, r, c.scale);
        for (Vector3 p : points) {
            // Built without any matrix, so an error in TRS cannot cancel itself out in the
            // comparison.
            Vector3 expected = c.position + r * Vector3::Scale(c.scale, p);
            EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-5f)) << c.euler.ToString() << p.ToString();
            EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-5f));
            // Directions ignore translation, so the position is absent from the expected value.
            EXPECT_TRUE(Near(m.MultiplyVector(p), r * Vector3::Scale(c.scale, p), 1e-5f));
        }
        // Compared exactly: the position should come back unchanged by rotation and scale.
        EXPECT_EQ(m.GetPosition(), c.position);
    }
}

TEST(Matrix4x4Test, HierarchyComposesParentAfterChild) {
    // A child's world point is parent.TRS * child.TRS * local, as a transform
    // hierarchy computes it.
    Matrix4x4 parent = Matrix4x4::TRS({10, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    Matrix4x4 child = Matrix4x4::TRS({0, 0, 1}, Quaternion::Euler(0, 0, 0), {1, 1, 1});
    // The order matters: the child's transform reaches the point first, then the parent's.
    Matrix4x4 world = parent * child;
    // The child's origin sits 1 forward in the parent, i.e. 2 units along the
    // parent's rotated +Z (= world +X).
    EXPECT_TRUE(Near(world.MultiplyPoint({0, 0, 0}), {12, 0, 0}, 1e-5f));
    // The point is at z = 1 + 1 = 2 in the parent, doubled to 4, turned onto +X and moved by 10,
    // giving 14.
    EXPECT_TRUE(Near(world.MultiplyPoint({0, 0, 1}), {14, 0, 0}, 1e-5f));
    const Vector3 p{0.5f, -1, 3};
    EXPECT_TRUE(Near(world.MultiplyPoint(p), parent.MultiplyPoint(child.MultiplyPoint(p)), 1e-5f));
}

TEST(Matrix4x4Test, InverseUndoesTheTransform) {
    for (const PoseCase& c : kPoses) {
        Matrix4x4 m = Matrix4x4::TRS(c.position, Quaternion::Euler(c.euler), c.scale);
        Matrix4x4 inv = m.Inverse();
        // Multiplied from both sides, because matrix products do not commute in general.
        EXPECT_TRUE(MatrixNear(m * inv, Matrix4x4::Identity(), 1e-5f)) << c.euler.ToString();
        EXPECT_TRUE(MatrixNear(inv * m, Matrix4x4::Identity(), 1e-5f));
        const Vector3 p{3, -1, 7};
        EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f));
    }
    // Singular: a zero scale cannot be undone.
    Matrix4x4 flat = Matrix4x4::TRS({1, 2, 3}, Quaternion::Identity(), {1, 0, 1});
    // Flattening Y makes the determinant 0, and the zero matrix is the agreed answer for that.
    EXPECT_EQ(flat.Inverse(), Matrix4x4::Zero());
    EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).Determinant(), 24);
}

TEST(Matrix4x4Test, DecompositionReadsBackThePose) {
    for (const PoseCase& c : kPoses) {
        Quaternion r = Quaternion::Euler(c.euler);
        Matrix4x4 m = Matrix4x4::TRS(c.position, r, c.scale);
        Vector3 s = m.LossyScale();
        Quaternion q = m.Rotation();
        // A mirrored basis may come back with the mirror on another axis; the
        // rebuilt matrix must be the same.
        EXPECT_TRUE(MatrixNear(Matrix4x4::TRS(m.GetPosition(), q, s), m, 1e-5f)) << c.euler.ToString();
        // Only positive scales are compared directly. A mirror on X equals a mirror on Y plus a
        // half turn about Z, so with a negative scale the parts are ambiguous though their product
        // is not.
        if (c.scale.x > 0 && c.scale.y > 0 && c.scale.z > 0) {
            EXPECT_TRUE(Near(s, c.scale, 1e-5f));
            EXPECT_TRUE(SameRotation(q, r));
        }
    }
}

TEST(Matrix4x4Test, LayoutAndAccess) {
    Matrix4x4 m = Matrix4x4::TRS({7, 8, 9}, Quaternion::Identity(), {1, 2, 3});
    // Column-major storage; m(row, col); translation in column 3.
    EXPECT_EQ(m(0, 3), 7);
    // Element (row, col) is stored at row + 4 * col, so (0, 3) is at 12.
    EXPECT_EQ(m.m[12], 7);
    EXPECT_EQ(m(1, 1), 2);
    EXPECT_EQ(m.GetColumn(3), Vector4(7, 8, 9, 1));
    EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 7));
    EXPECT_EQ(m.GetRow(3), Vector4(0, 0, 0, 1));
    Matrix4x4 t = m.Transpose();
    EXPECT_EQ(t(3, 0), 7);
    // Transposing swaps the indices, so the old first row reads back as the first column.
    EXPECT_EQ(t.GetColumn(0), m.GetRow(0));
    m.SetColumn(3, {1, 1, 1, 1});
    EXPECT_EQ(m.GetPosition(), Vector3(1, 1, 1));
    m.SetRow(0, {5, 0, 0, 2});
    EXPECT_EQ(m(0, 0), 5);
    EXPECT_EQ(m(0, 3), 2);
    // After the two setters the rows are (5,0,0,2), (0,2,0,1), (0,0,3,1) and (0,0,0,1), and
    // multiplying by ones sums each.
    EXPECT_EQ(m * Vector4(1, 1, 1, 1), Vector4(7, 3, 4, 1));
    Matrix4x4 fromColumns({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1});
    EXPECT_EQ(fromColumns, Matrix4x4::Translate({4, 5, 6}));

    // Must exist before the bad accesses below so that their errors are counted.
    LogCapture cap;
    // Row 4 is out of range and must read as element (0, 0), here 5; a raw index of 4 would reach
    // (0, 1), which is 0.
    EXPECT_EQ(m(4, 0), m(0, 0));
    EXPECT_EQ(m.GetColumn(-1), Vector4::Zero());
    // One error for each bad access; the valid m(0, 0) adds none.
    EXPECT_EQ(cap.Count(LogLevel::Error), 2u);
}

TEST(Matrix4x4Test, PerspectiveMapsTheFrustumToTheUnitCube) {
    const float fov = 60, aspect = 2, zNear = 0.5f, zFar = 100;
    Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
    // Half the view height at depth 1; it grows linearly with depth, and aspect scales it to half
    // the width.
    const float t = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    // The view looks along +Z, with depth running from -1 at the near plane to 1 at the far plane.
    EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, zNear}), {0, 0, -1}, 1e-5f));
    EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, zFar}), {0, 0, 1}, 1e-4f));
    // The top edge of the view at any depth maps to y = 1, the right edge to x = 1.
    EXPECT_TRUE(Near(p.MultiplyPoint({0, t * 10, 10}), {0, 1, p.MultiplyPoint({0, 0, 10}).z}, 1e-5f));
    EXPECT_NEAR(p.MultiplyPoint({t * aspect * 10, 0, 10}).x, 1, 1e-5f);
    // Clip w carries the view depth.
    EXPECT_FLOAT_EQ((p * Vector4(1, 2, 7, 1)).w, 7);
}

TEST(Matrix4x4Test, OrthoMapsTheBoxToTheUnitCube) {
    Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -3, 3, 1, 11);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -3, 1}), {-1, -1, -1}, 1e-6f));
    EXPECT_TRUE(Near(o.MultiplyPoint({4, 3, 11}), {1, 1, 1}, 1e-6f));
    // Depth is linear here, unlike in perspective: 6 is halfway between 1 and 11 and maps to 0.
    EXPECT_TRUE(Near(o.MultiplyPoint({0, 0, 6}), {0, 0, 0}, 1e-6f));
}

}  // namespace
}  // namespace engine
