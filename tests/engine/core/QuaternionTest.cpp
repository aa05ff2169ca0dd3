#include "engine/core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "engine/core/MathTestUtil.h"

namespace engine {
namespace {

using engine::testing::Near;
using engine::testing::SameEuler;
using engine::testing::SameRotation;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Rotations written out axis by axis, independently of the quaternion code, in
// double: yaw about Y turns +Z toward +X, pitch about X turns +Z toward -Y, roll
// about Z turns +X toward +Y.
Vector3 RotX(double deg, Vector3 v) {
    double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return {v.x, float(c * v.y - s * v.z), float(s * v.y + c * v.z)};
}
Vector3 RotY(double deg, Vector3 v) {
    double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return {float(c * v.x + s * v.z), v.y, float(-s * v.x + c * v.z)};
}
Vector3 RotZ(double deg, Vector3 v) {
    double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return {float(c * v.x - s * v.y), float(s * v.x + c * v.y), v.z};
}
// R = Ry * Rx * Rz applied to v.
Vector3 EulerReference(Vector3 e, Vector3 v) { return RotY(e.y, RotX(e.x, RotZ(e.z, v))); }

TEST(QuaternionTest, EulerAxisConventions) {
    struct Case {
        Vector3 euler, input, expected;
    } cases[] = {
        {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},   // positive yaw: +Z toward +X
        {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
        {{0, 180, 0}, Vector3::Forward(), Vector3::Back()},
        {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},    // positive pitch: +Z toward -Y
        {{-90, 0, 0}, Vector3::Forward(), Vector3::Up()},
        {{0, 0, 90}, Vector3::Right(), Vector3::Up()},        // positive roll: +X toward +Y
        {{0, 0, 90}, Vector3::Forward(), Vector3::Forward()},
        // roll first, then pitch, then yaw: roll 90 takes +X to +Y, pitch 90 takes +Y
        // to +Z, yaw 90 takes +Z to +X; and +Y goes to -X, stays, then turns to +Z.
        {{90, 90, 90}, Vector3::Right(), Vector3::Right()},
        {{90, 90, 90}, Vector3::Up(), Vector3::Forward()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected, 1e-6f))
            << "Euler" << c.euler.ToString() << " * " << c.input.ToString();
    }
}

TEST(QuaternionTest, EulerComposesYawPitchRoll) {
    const Vector3 probes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -0.7f, 0.2f}};
    const float angles[] = {0, 15, -30, 45, 90, -90, 135, 180, 270, 400, -725};
    for (float x : angles) {
        for (float y : angles) {
            for (float z : angles) {
                Quaternion q = Quaternion::Euler(x, y, z);
                for (Vector3 p : probes) {
                    ASSERT_TRUE(Near(q * p, EulerReference({x, y, z}, p), 2e-6f))
                        << "Euler(" << x << ", " << y << ", " << z << ")";
                }
                // Same as composing single-axis rotations.
                Quaternion composed = Quaternion::AngleAxis(y, Vector3::Up()) *
                                      Quaternion::AngleAxis(x, Vector3::Right()) *
                                      Quaternion::AngleAxis(z, Vector3::Forward());
                ASSERT_TRUE(SameRotation(q, composed));
                ASSERT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-6f);
            }
        }
    }
}

struct ReadBackCase {
    Vector3 input;
    Vector3 expected;
};

void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << "Euler" << c.input.ToString(); }

class EulerReadBackTest : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(EulerReadBackTest, CanonicalInRange) {
    const ReadBackCase& c = GetParam();
    Vector3 e = Quaternion::Euler(c.input).EulerAngles();
    EXPECT_TRUE(SameEuler(e, c.expected)) << "from " << c.input.ToString();
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), Quaternion::Euler(c.input)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EulerReadBackTest,
    ::testing::Values(
        ReadBackCase{{0, 0, 0}, {0, 0, 0}}, ReadBackCase{{30, 40, 50}, {30, 40, 50}},
        // negative and over-turned angles come back in [0, 360)
        ReadBackCase{{-30, -40, -50}, {330, 320, 310}}, ReadBackCase{{0, -90, 0}, {0, 270, 0}},
        ReadBackCase{{0, 360, 0}, {0, 0, 0}}, ReadBackCase{{0, 720.5f, 0}, {0, 0.5f, 0}},
        ReadBackCase{{0, -0.25f, 0}, {0, 359.75f, 0}}, ReadBackCase{{10, 0, -370}, {10, 0, 350}},
        // pitch beyond +-90 is folded: the same rotation with yaw and roll turned by 180
        ReadBackCase{{180, 0, 0}, {0, 180, 180}}, ReadBackCase{{100, 0, 0}, {80, 180, 180}},
        ReadBackCase{{135, 20, 10}, {45, 200, 190}}, ReadBackCase{{-100, 30, 0}, {280, 210, 180}},
        // gimbal lock: roll reads 0, the turn about the vertical goes to yaw
        ReadBackCase{{90, 30, 0}, {90, 30, 0}}, ReadBackCase{{90, 0, 30}, {90, 330, 0}},
        ReadBackCase{{90, 20, 30}, {90, 350, 0}}, ReadBackCase{{-90, 10, 20}, {270, 30, 0}},
        ReadBackCase{{270, 0, 0}, {270, 0, 0}},
        // just off the lock: still exact
        ReadBackCase{{89.9f, 30, 20}, {89.9f, 30, 20}}, ReadBackCase{{-89.9f, 30, 20}, {270.1f, 30, 20}}));

TEST(QuaternionTest, GimbalReadBackIsExact) {
    Vector3 e = Quaternion::Euler(90, 30, 0).EulerAngles();
    EXPECT_EQ(e.x, 90);
    EXPECT_EQ(e.z, 0);
    e = Quaternion::Euler(-90, 45, 0).EulerAngles();
    EXPECT_EQ(e.x, 270);
    EXPECT_EQ(e.z, 0);
}

TEST(QuaternionTest, ReadBackRoundTripsOverAGrid) {
    // Every read-back is in [0, 360), pitch in [0, 90] or [270, 360), and
    // recomposes to the same rotation; reading it again gives the same angles.
    for (float x = -180; x <= 180; x += 7.5f) {
        for (float y = -360; y <= 360; y += 22.5f) {
            for (float z = -180; z <= 180; z += 30) {
                Quaternion q = Quaternion::Euler(x, y, z);
                Vector3 e = q.EulerAngles();
                ASSERT_TRUE(SameEuler(e, e));
                ASSERT_TRUE(e.x <= 90 || e.x >= 270) << e.ToString();
                ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-3f))
                    << "(" << x << ", " << y << ", " << z << ") -> " << e.ToString();
                ASSERT_TRUE(SameEuler(Quaternion::Euler(e).EulerAngles(), e, 2e-3f));
            }
        }
    }
}

TEST(QuaternionTest, ReadBackOfTinyNegativeAnglesStaysBelow360) {
    for (float a : {-1e-7f, -1e-6f, -1e-5f, -3e-5f}) {
        Vector3 e = Quaternion::Euler(a, a, a).EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f) << a;
            EXPECT_LT(e[i], 360.0f) << a;
        }
    }
}

TEST(QuaternionTest, SlerpClampsAndTakesTheShortArc) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    EXPECT_EQ(Quaternion::Slerp(a, b, 2), b);
    EXPECT_EQ(Quaternion::Slerp(a, b, -1), a);
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, -0.5f), Quaternion::Euler(0, -45, 0)));
    // The same rotation with the opposite sign still interpolates the short way.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0)));
    // 300 degrees of yaw is 60 the other way.
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(a, Quaternion::Euler(0, 300, 0), 0.5f), Quaternion::Euler(0, -30, 0)));
    // Nearly equal rotations do not divide by a vanishing sine.
    Quaternion c = Quaternion::Slerp(a, Quaternion::Euler(0, 1e-4f, 0), 0.5f);
    EXPECT_FALSE(std::isnan(c.w));
    // Lerp (normalised) clamps too and ends on the arc.
    EXPECT_EQ(Quaternion::Lerp(a, b, 5), b);
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_NEAR(Quaternion::Dot(Quaternion::Lerp(a, b, 0.3f), Quaternion::Lerp(a, b, 0.3f)), 1.0f, 1e-6f);
}

TEST(QuaternionTest, LookRotation) {
    struct Case {
        Vector3 forward;
        Vector3 euler;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 0}},     {{1, 0, 0}, {0, 90, 0}},   {{-1, 0, 0}, {0, 270, 0}},
        {{0, 0, -1}, {0, 180, 0}},  {{1, 0, 1}, {0, 45, 0}},   {{0, -1, 1}, {45, 0, 0}},
        {{0, 1, 1}, {315, 0, 0}},   {{0, 0, 5}, {0, 0, 0}},    {{-2, 0, -2}, {0, 225, 0}},
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::LookRotation(c.forward);
        EXPECT_TRUE(SameRotation(q, Quaternion::Euler(c.euler))) << c.forward.ToString();
        EXPECT_TRUE(Near(q * Vector3::Forward(), c.forward.Normalized(), 1e-6f));
    }
    // With another up: +Y of the result lies along it.
    Quaternion q = Quaternion::LookRotation(Vector3::Forward(), Vector3::Right());
    EXPECT_TRUE(Near(q * Vector3::Up(), Vector3::Right(), 1e-6f));
    EXPECT_TRUE(Near(q * Vector3::Forward(), Vector3::Forward(), 1e-6f));
}

TEST(QuaternionTest, LookRotationDegenerateInputsNeverNaN) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    EXPECT_EQ(Quaternion::LookRotation({1e-7f, 0, 0}), Quaternion::Identity());
    EXPECT_EQ(Quaternion::LookRotation({kNaN, 0, 1}), Quaternion::Identity());
    // The yaw of a y-flattened zero direction is 0.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::ProjectOnPlane({0, 3, 0}, Vector3::Up())).EulerAngles().y, 0);
    // Forward along up: the shortest turn from +Z.
    for (Vector3 f : {Vector3::Up(), Vector3::Down(), Vector3{0, 1e3f, 0}}) {
        Quaternion q = Quaternion::LookRotation(f);
        EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
        EXPECT_TRUE(Near(q * Vector3::Forward(), f.Normalized(), 1e-6f)) << f.ToString();
    }
    Quaternion z = Quaternion::LookRotation(Vector3::Forward(), Vector3::Zero());
    EXPECT_TRUE(SameRotation(z, Quaternion::Identity()));
}

TEST(QuaternionTest, FromToRotation) {
    struct Case {
        Vector3 from, to;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, -3, 0}},
        {{1, 2, 3}, {-3, 0.5f, 2}}, {{0, 0, 1}, {1e-3f, 0, -1}}, {{2, 0, 0}, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized(), 1e-5f))
            << c.from.ToString() << " -> " << c.to.ToString();
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to), 1e-3f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(QuaternionTest, AngleAxisRoundTripAndAngles) {
    Quaternion q = Quaternion::AngleAxis(90, Vector3::Up());
    EXPECT_TRUE(Near(q * Vector3::Forward(), Vector3::Right(), 1e-6f));
    float angle;
    Vector3 axis;
    Quaternion::AngleAxis(250, {1, 2, 2}).ToAngleAxis(angle, axis);
    // 250 degrees about an axis is 110 degrees about the opposite axis.
    EXPECT_NEAR(angle, 110, 1e-4);
    EXPECT_TRUE(Near(axis, Vector3{-1, -2, -2} / 3, 1e-6f));
    Quaternion::Identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(axis, Vector3::Right());
    EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::Zero()), Quaternion::Identity());

    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 70, 0)), 60, 1e-4);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 0, 0.01f)), 0.01f, 1e-5);
    EXPECT_EQ(Quaternion::Angle(q, q), 0);
}

TEST(QuaternionTest, CompositionInverseAndVectorRotation) {
    const Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-40, 5, 60);
    const Vector3 v{0.3f, -2, 5};
    // (a * b) applies b first.
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(a) * a, Quaternion::Identity()));
    EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v, 1e-5f));
    // Rotation keeps lengths.
    EXPECT_NEAR((a * v).Magnitude(), v.Magnitude(), 1e-5f);
    Quaternion c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
    EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::Identity());
    EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 2}), Quaternion::Identity());
    EXPECT_EQ(Quaternion().ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)");
}

TEST(QuaternionTest, RotateTowards) {
    const Quaternion from = Quaternion::Identity(), to = Quaternion::Euler(0, 90, 0);
    Quaternion r = Quaternion::RotateTowards(from, to, 30);
    EXPECT_NEAR(Quaternion::Angle(from, r), 30, 1e-3);
    EXPECT_NEAR(Quaternion::Angle(r, to), 60, 1e-3);
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 90), to);
    EXPECT_EQ(Quaternion::RotateTowards(from, to, std::numeric_limits<float>::infinity()), to);
    EXPECT_EQ(Quaternion::RotateTowards(to, to, kNaN), to);
    EXPECT_EQ(Quaternion::RotateTowards(from, to, kNaN), from);
}

}  // namespace
}  // namespace engine
