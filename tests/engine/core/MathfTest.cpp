/*
 * Pins the results of the scalar math functions, from ordinary values to NaN, infinity, ties and
 * zero-length ranges. The angle difference and the two move functions run from value tables
 * through parameterised fixtures; the rest are plain tests grouped by function family.
 * EXPECT_FLOAT_EQ allows a few units of float rounding, while EXPECT_EQ is used where the result
 * must be exact. The damping test is the one that carries state, feeding value and velocity from
 * one step into the next.
 */
#include "engine/core/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <type_traits>

namespace engine {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The expected field is b - a brought into (-180, 180] by whole turns.
struct AngleCase {
    float a, b, expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of AngleCase;
// otherwise failures would show the parameter as raw bytes.
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.a << " -> " << c.b; }

class DeltaAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(DeltaAngleTest, ShortestSignedDifference) {
    const AngleCase& c = GetParam();
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.a, c.b), c.expected) << c.a << " -> " << c.b;
}

// For 350 -> 10 the raw difference is -340, and adding a turn gives 20. In the last row floats
// near 1e6 are 0.0625 apart, so the sum with 10 is still exact.
INSTANTIATE_TEST_SUITE_P(Table, DeltaAngleTest,
                         ::testing::Values(AngleCase{0, 0, 0}, AngleCase{0, 90, 90}, AngleCase{90, 0, -90},
                                           AngleCase{10, 350, -20}, AngleCase{350, 10, 20},
                                           // exactly half a turn is +180, never -180
                                           AngleCase{0, 180, 180}, AngleCase{180, 0, 180}, AngleCase{0, -180, 180},
                                           AngleCase{-90, 90, 180}, AngleCase{0, 540, 180},
                                           AngleCase{0, -190, 170}, AngleCase{720, 30, 30},
                                           AngleCase{-720, -30, -30}, AngleCase{179, -179, 2},
                                           AngleCase{-179, 179, -2}, AngleCase{0, 181, -179},
                                           AngleCase{1e6f, 1e6f + 10.0f, 10}));

TEST(MathfTest, DeltaAngleStaysInHalfOpenRange) {
    // Sweep differences around the +-180 boundary, where float rounding could
    // otherwise produce -180.
    for (float current : {0.0f, 0.1f, 33.3f, -721.7f, 359.99997f}) {
        // Covers 0.002 degrees either side of half a turn. Floats near 180 are about 1.5e-5 apart,
        // so steps of 1e-5 visit the neighbouring values, some of them twice.
        for (int k = -200; k <= 200; ++k) {
            float target = current + 180.0f + k * 1e-5f;
            float d = Mathf::DeltaAngle(current, target);
            EXPECT_GT(d, -180.0f) << current << " " << target;
            EXPECT_LE(d, 180.0f) << current << " " << target;
            // Now the same sweep around minus half a turn, where the exact boundary has to come
            // out as +180.
            target = current - 180.0f + k * 1e-5f;
            d = Mathf::DeltaAngle(current, target);
            EXPECT_GT(d, -180.0f) << current << " " << target;
            EXPECT_LE(d, 180.0f) << current << " " << target;
        }
    }
    // NaN passes through here, whereas the move functions below must hide a NaN step when already
    // at the target.
    EXPECT_TRUE(std::isnan(Mathf::DeltaAngle(0, kNaN)));
}

// Shared by the angle and the linear tables; maxDelta may be negative, infinite or NaN.
struct MoveCase {
    float current, target, maxDelta, expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.current << " -> " << c.target << " by " << c.maxDelta; }

class MoveTowardsAngleTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTowardsAngleTest, Table) {
    const MoveCase& c = GetParam();
    float r = Mathf::MoveTowardsAngle(c.current, c.target, c.maxDelta);
    EXPECT_FLOAT_EQ(r, c.expected) << c.current << " -> " << c.target << " by " << c.maxDelta;
}

// From 350 to 10 the difference is 20, so a step of 5 gives 355 and a step of 30 arrives. Arrival
// returns the target as written: 10 rather than 370, and 370 rather than 10 in the row after it.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveTowardsAngleTest,
    ::testing::Values(MoveCase{0, 90, 30, 30}, MoveCase{90, 0, 30, 60},
                      // across 0/360 the short way, unwrapped
                      MoveCase{350, 10, 5, 355}, MoveCase{10, 350, 5, 5},
                      // reached: the target as given
                      MoveCase{350, 10, 30, 10}, MoveCase{0, 370, 20, 370}, MoveCase{0, 90, kInf, 90},
                      // same angle: the target whatever the step, NaN included
                      MoveCase{10, 370, kNaN, 370}, MoveCase{45, 45, kNaN, 45}, MoveCase{45, 45, 0, 45},
                      // a negative step turns away
                      MoveCase{0, 90, -10, -10}));

class MoveTowardsTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTowardsTest, Table) {
    const MoveCase& c = GetParam();
    float r = Mathf::MoveTowards(c.current, c.target, c.maxDelta);
    EXPECT_FLOAT_EQ(r, c.expected) << c.current << " -> " << c.target << " by " << c.maxDelta;
}

// A step larger than the gap stops at the target (11 towards 10 gives 10). A negative step moves
// away, but not when both values are already equal, as the last row shows.
INSTANTIATE_TEST_SUITE_P(Table, MoveTowardsTest,
                         ::testing::Values(MoveCase{0, 10, 3, 3}, MoveCase{10, 0, 3, 7}, MoveCase{0, 10, 10, 10},
                                           MoveCase{0, 10, 11, 10}, MoveCase{0, 10, kInf, 10},
                                           MoveCase{0, 10, -1, -1},
                                           // 0/0 speeds reach here as NaN: no movement needed, no NaN out
                                           MoveCase{0, 0, kNaN, 0}, MoveCase{5, 5, kNaN, 5},
                                           MoveCase{5, 5, 0, 5}, MoveCase{-3, -3, -1, -3}));

TEST(MathfTest, LerpFamily) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.5f), 3);
    // Lerp limits the fraction to 0..1, so 2 acts as 1; the unclamped form below extends the line
    // to 2 + 2 * 2 = 6.
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 2), 4);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 2), 6);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, -1), 0);
    // The far end is exact even when a + (b - a) would round off.
    EXPECT_EQ(Mathf::Lerp(0.1f, 0.7f, 1), 0.7f);
    // In float, 1 - 1e8 rounds to -1e8, so a + (b - a) would give 0 instead of 1.
    EXPECT_EQ(Mathf::Lerp(1e8f, 1.0f, 1), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 5), 1);
    // A descending range works too: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4, 2, 3.5f), 0.25f);
    // Equal ends would make this 0/0; the result has to be 0, not NaN.
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 3), 0);
    // Halfway along the 20 degree short way is 350 + 10 = 360, which is not wrapped back to 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.5f), 0);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(0, 90, 2), 90);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    // The cubic weight is 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, times 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
}

TEST(MathfTest, ClampRepeatPingPong) {
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(1.5f), 1);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(-0.5f), 0);
    EXPECT_FLOAT_EQ(Mathf::Repeat(7, 5), 2);
    // Unlike std::fmod, which would give -1, the result takes the range's sign.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 5), 4);
    EXPECT_FLOAT_EQ(Mathf::Repeat(10, 5), 0);
    // A tiny negative angle must not wrap to 360 itself.
    float r = Mathf::Repeat(-1e-6f, 360);
    EXPECT_GE(r, 0);
    // 360 - 1e-6 rounds to 360 in float, so plain wrapping would land on the excluded end.
    EXPECT_LT(r, 360);
    // -0.0f compares equal to 0, so only the sign bit can tell them apart.
    EXPECT_FALSE(std::signbit(Mathf::Repeat(-0.0f, 360)));
    EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
    // The wave repeats every 2 * 2 = 4, so 5 falls on 1; 3 is on the way down, 4 - 3 = 1.
    EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(1.5f, 2), 1.5f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(-1, 2), 1);
}

TEST(MathfTest, MinMaxSignAbs) {
    // Zero counts as positive, so Sign does not return 0 here.
    EXPECT_EQ(Mathf::Sign(0), 1);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1);
    EXPECT_EQ(Mathf::Sign(3), 1);
    // A NaN operand is dropped in favour of the number; Min is checked with it on either side.
    EXPECT_FLOAT_EQ(Mathf::Min(kNaN, 2), 2);
    EXPECT_FLOAT_EQ(Mathf::Min(2, kNaN), 2);
    EXPECT_FLOAT_EQ(Mathf::Max(kNaN, -2), -2);
    EXPECT_FLOAT_EQ(Mathf::Max({3, 9, -1}), 9);
    EXPECT_FLOAT_EQ(Mathf::Min({3, 9, -1}), -1);
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0);
    // Mixed argument types pick the float form unless all are integers.
    static_assert(std::is_same_v<decltype(Mathf::Max(1.5f, 0)), float>);
    // These checks run at compile time, so a changed overload breaks the build. Doubles narrow to
    // float, and the long and unsigned mix below gives int.
    static_assert(std::is_same_v<decltype(Mathf::Clamp(0.5, 0, 1)), float>);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(5, 0, 3)), int>);
    static_assert(std::is_same_v<decltype(Mathf::Min(5L, 3u)), int>);
    EXPECT_EQ(Mathf::Max(-1.5f, 0), 0.0f);
    EXPECT_EQ(Mathf::Clamp(2.5, 0, 1), 1.0f);
    // The magnitude of the smallest int does not fit in an int, so the result saturates at the
    // largest.
    EXPECT_EQ(Mathf::Abs(std::numeric_limits<int>::min()), std::numeric_limits<int>::max());
    // Ties go to the even neighbour: 2.5 to 2, 3.5 to 4 and -2.5 to -2.
    EXPECT_EQ(Mathf::Round(2.5f), 2);
    EXPECT_EQ(Mathf::Round(3.5f), 4);
    EXPECT_EQ(Mathf::RoundToInt(-2.5f), -2);
    // Casting NaN to int is undefined in C++, so a fixed result of 0 is required.
    EXPECT_EQ(Mathf::FloorToInt(kNaN), 0);
}

TEST(MathfTest, Approximately) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    // The tolerance grows with the operands: 0.5 is accepted at 1e6, while 0.0001 is too much at
    // 1.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // Next to zero the allowance is tiny, below even 1e-30.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_FALSE(Mathf::Approximately(kNaN, kNaN));
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    float velocity = 0;
    float value = 0;
    float previous = value;
    for (int i = 0; i < 200; ++i) {
        // velocity is updated in place and must be passed back in with the value. 200 steps of
        // 1/60 s are about 11 smoothing times, enough to settle within 1e-3.
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        // ASSERT ends the test at the first bad step, since later steps build on it.
        ASSERT_GE(value, previous) << "step " << i;
        ASSERT_LE(value, 10.0f) << "step " << i;
        previous = value;
    }
    EXPECT_NEAR(value, 10, 1e-3);
    // Speed limit: never faster than maxSpeed.
    velocity = 0;
    value = 0;
    for (int i = 0; i < 60; ++i) {
        float next = Mathf::SmoothDamp(value, 1000, velocity, 0.1f, 5.0f, 1.0f / 60.0f);
        // At speed 5 a frame may cover 5/60, about 0.083; the extra 1e-4 absorbs rounding.
        EXPECT_LE(next - value, 5.0f / 60.0f + 1e-4f);
        value = next;
    }
    // A zero frame changes nothing and makes no NaN.
    velocity = 3;
    // Velocity starts at 3 to show that a zero frame keeps the carried speed as well as the value.
    EXPECT_EQ(Mathf::SmoothDamp(4, 10, velocity, 0.3f, Mathf::Infinity, 0), 4);
    EXPECT_EQ(velocity, 3);
    // The angle form goes the short way round.
    velocity = 0;
    float a = Mathf::SmoothDampAngle(350, 10, velocity, 0.2f, Mathf::Infinity, 0.05f);
    // Read as plain numbers, 350 to 10 would go down; rising means the target was taken as 370.
    EXPECT_GT(a, 350);
}

TEST(MathfTest, GammaAndLinear) {
    EXPECT_FLOAT_EQ(Mathf::GammaToLinearSpace(0), 0);
    EXPECT_FLOAT_EQ(Mathf::GammaToLinearSpace(1), 1);
    EXPECT_NEAR(Mathf::GammaToLinearSpace(0.5f), 0.214041f, 1e-6);
    // Inputs this dark lie on the straight part of the sRGB curve, a plain division by 12.92.
    EXPECT_NEAR(Mathf::GammaToLinearSpace(0.02f), 0.02f / 12.92f, 1e-9);
    EXPECT_NEAR(Mathf::LinearToGammaSpace(0.214041f), 0.5f, 1e-6);
    // Repeated addition of 0.05f gathers rounding error, so the loop may not land exactly on 1;
    // that end is checked separately above.
    for (float v = 0; v <= 1.0f; v += 0.05f) {
        EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(v)), v, 1e-5) << v;
    }
}

}  // namespace
}  // namespace engine
