/*
 * Pins down the arithmetic of the two, three and four component vectors with small inputs that can
 * be checked by hand. Rounded results are compared through Near or the float macros, while snapped
 * and zero results are compared for equality. The tests share nothing but the NaN and infinity
 * constants, so their order does not matter. Much of the weight lies on the edges: zero-length,
 * huge and non-finite vectors, degenerate steps, and one sign convention that cross products and
 * signed angles must agree on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/MathTestUtil.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {
namespace {

using engine::testing::Near;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The three products form one cycle, and swapping the operands of one would flip its sign. With Up
// as (0,1,0) and Forward as (0,0,1), the x term is 1*1 - 0*0 = 1, which is Right.
TEST(Vector3Test, AxesAreLeftHanded) {
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    EXPECT_EQ(-Vector3::Forward(), Vector3::Back());
    EXPECT_EQ(-Vector3::Right(), Vector3::Left());
    EXPECT_EQ(-Vector3::Up(), Vector3::Down());
}

TEST(Vector3Test, NormalizeGivesZeroForDirectionlessVectors) {
    EXPECT_TRUE(Near(Vector3(3, 0, 4).Normalized(), {0.6f, 0, 0.8f}, 1e-6f));
    EXPECT_EQ(Vector3(0, 0, 0).Normalized(), Vector3::Zero());
    // The cutoff for "no direction" lies between this length, 9e-6, and the 2e-5 below, which must
    // still give a full unit vector.
    EXPECT_EQ(Vector3(9e-6f, 0, 0).Normalized(), Vector3::Zero());
    EXPECT_TRUE(Near(Vector3(2e-5f, 0, 0).Normalized(), Vector3::Right(), 1e-6f));
    // Dividing by a NaN or infinite length would spread NaN into the result, so both cases must
    // collapse to zero.
    EXPECT_EQ(Vector3(kNaN, 1, 0).Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector3(kInf, 0, 0).Normalized(), Vector3::Zero());
    // Large components do not overflow the magnitude.
    EXPECT_TRUE(Near(Vector3(3e30f, 4e30f, 0).Normalized(), {0.6f, 0.8f, 0}, 1e-6f));
    // Squaring 4e30 gives 1.6e61, far past the float limit of about 3.4e38, so the squares cannot
    // be summed in plain float without scaling.
    EXPECT_FLOAT_EQ(Vector3(3e30f, 4e30f, 0).Magnitude(), 5e30f);
    Vector3 v{0, 0, 0};
    v.Normalize();
    EXPECT_EQ(v, Vector3::Zero());
}

TEST(Vector3Test, MoveTowards) {
    const Vector3 a{1, 2, 3};
    // Equal points: the target, whatever the step (NaN from 0/0 speeds included).
    Vector3 r = Vector3::MoveTowards(a, a, kNaN);
    EXPECT_EQ(r, a);
    // With no distance to cover there is no line to back away along, so even a negative step stays
    // put.
    EXPECT_EQ(Vector3::MoveTowards(a, a, -5), a);
    // Snap when the step reaches the distance, infinity included: exactly the target.
    const Vector3 b{1.1f, -7.3f, 2.9f};
    EXPECT_EQ(Vector3::MoveTowards(a, b, kInf), b);
    // The step equals the distance here, so adding direction times length could miss b by a
    // rounding error; the snap has to return b itself.
    EXPECT_EQ(Vector3::MoveTowards(a, b, Vector3::Distance(a, b)), b);
    // Otherwise a step of the given length along the line.
    Vector3 s = Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4);
    EXPECT_TRUE(Near(s, {0, 0, 4}, 1e-6f));
    // A negative step moves away from the target: from 0, with the target at z = 10, a step of -1
    // ends at z = -1.
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, -1), {0, 0, -1}, 1e-6f));
    EXPECT_EQ(Vector2::MoveTowards({1, 1}, {1, 1}, kNaN), Vector2(1, 1));
    EXPECT_EQ(Vector4::MoveTowards({1, 1, 1, 1}, {1, 1, 1, 1}, kNaN), Vector4(1, 1, 1, 1));
}

// Results are in degrees. The small-angle case is 1e-4 radians, whose cosine is about 1 - 5e-9; a
// float rounds that to 1, so a plain arccosine in float would answer 0 instead of 0.0057.
TEST(Vector3Test, Angles) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), Vector3::Up()), 90);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), Vector3::Left()), 180);
    EXPECT_FLOAT_EQ(Vector3::Angle({1, 0, 0}, {1, 1, 0}), 45);
    // A zero vector has no direction; the answer is 0 rather than the NaN of a division by zero
    // length.
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0);
    // Small angles stay accurate.
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {1, 1e-4f, 0}), 0.0057295779f, 1e-7);
    EXPECT_EQ(Vector3::Angle({2, 0, 0}, {5, 0, 0}), 0);
    // Positive yaw (Forward toward Right) is positive about Up.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90);
    EXPECT_FLOAT_EQ(Vector2::Angle({1, 0}, {0, 1}), 90);
    // In two dimensions there is no axis argument: turning from x toward y counts as positive.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle({1, 0}, {0, 1}), 90);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle({1, 0}, {0, -1}), -90);
}

TEST(Vector3Test, ProjectionsAndReflection) {
    // The axis need not be unit length: the dot product is 8, the squared axis length 4, so the
    // axis is scaled by 2 to give (0, 4, 0).
    EXPECT_TRUE(Near(Vector3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}));
    EXPECT_EQ(Vector3::Project({3, 4, 5}, Vector3::Zero()), Vector3::Zero());
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({3, 4, 5}, Vector3::Up()), {3, 0, 5}));
    // The dot product with the normal is -1, so twice the normal is added: (1, -1, 0) becomes (1,
    // 1, 0).
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0}));
    // The length is 5, so a limit of 2.5 halves each component; the limit of 10 below leaves the
    // vector as it was.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 3, 4}, 2.5f), {0, 1.5f, 2}));
    EXPECT_EQ(Vector3::ClampMagnitude({0, 3, 4}, 10), Vector3(0, 3, 4));
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {2, 3, 4}), Vector3(2, 6, 12));
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {2, 3, 4}), Vector3(1, 3, 3));
    EXPECT_EQ(Vector3::Max({1, 5, 3}, {2, 3, 4}), Vector3(2, 5, 4));
    EXPECT_FLOAT_EQ(Vector3::Dot({1, 2, 3}, {4, 5, 6}), 32);
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5);
}

TEST(Vector3Test, LerpClampedAndUnclamped) {
    const Vector3 a{0, 0, 0}, b{10, 20, 30};
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(5, 10, 15));
    // The factor is held to 0..1, so 2 acts as 1 and -1 acts as 0; the unclamped form runs on past
    // b to twice its value.
    EXPECT_EQ(Vector3::Lerp(a, b, 2), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1), a);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2), Vector3(20, 40, 60));
    EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, 3), Vector2(2, 4));
}

TEST(Vector3Test, SmoothDampReachesTarget) {
    Vector3 velocity;
    Vector3 p{0, 0, 0};
    const Vector3 target{3, -4, 12};
    // The velocity is carried from call to call through the reference, so it must live outside the
    // loop. 300 steps of 1/60 make 5 seconds, twenty times the 0.25 smoothing time, which is ample
    // to settle within 1e-3.
    for (int i = 0; i < 300; ++i) p = Vector3::SmoothDamp(p, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60);
    EXPECT_TRUE(Near(p, target, 1e-3f));
    Vector3 v0{1, 1, 1};
    // A zero time step must return the current position, although the velocity is not zero and a
    // rate over that time would divide by zero.
    EXPECT_EQ(Vector3::SmoothDamp(p, {0, 0, 0}, v0, 0.25f, Mathf::Infinity, 0), p);
}

TEST(Vector3Test, OperatorsIndexAndText) {
    Vector3 v{1, 2, 3};
    EXPECT_EQ(v + Vector3(1, 1, 1), Vector3(2, 3, 4));
    EXPECT_EQ(v - Vector3(1, 1, 1), Vector3(0, 1, 2));
    EXPECT_EQ(v * 2, Vector3(2, 4, 6));
    EXPECT_EQ(2 * v, Vector3(2, 4, 6));
    EXPECT_EQ(v / 2, Vector3(0.5f, 1, 1.5f));
    EXPECT_EQ(-v, Vector3(-1, -2, -3));
    EXPECT_NE(v, Vector3(1, 2, 3.0001f));
    v[2] = 7;
    EXPECT_EQ(v.z, 7);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(Vector3(Vector2(1, 2)), Vector3(1, 2, 0));
    EXPECT_EQ(static_cast<Vector2>(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(static_cast<Vector3>(Vector4(Vector3(1, 2, 3), 1)), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3(1, 2.5f, -3).ToString(), "(1.00, 2.50, -3.00)");
    // At two decimals -0.001 would print as -0.00; the text must drop that sign.
    EXPECT_EQ(Vector3(-0.001f, 0, 0).ToString(), "(0.00, 0.00, 0.00)");
    EXPECT_EQ(Vector2(kNaN, kInf).ToString(), "(NaN, Infinity)");
    EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)");

    // The capture has to exist before the bad read so that its message is caught. Index 3 logs an
    // error and still yields a value, x, which is 4.
    LogCapture cap;
    EXPECT_EQ(Vector3(4, 5, 6)[3], 4);
    EXPECT_TRUE(cap.Contains("Vector3 index 3 is out of range", LogLevel::Error));
}

}  // namespace
}  // namespace engine
