// Easing curves: key points of every family, overshoot and monotony, the integer
// values scripts use, and the same curves driving tweens over time.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "TweenTestSupport.h"
#include "engine/core/Log.h"
#include "engine/tween/Ease.h"

namespace {

using engine::Ease;
using engine::EaseValue;

// One row of expectations per ease, shared by the key point, range and tween tests, so a new ease
// needs only a new row to be covered by all three.
struct EaseCase {
    Ease ease;
    const char* name;
    double atHalf;    // value at t = 0.5
    bool overshoots;  // leaves [0, 1] somewhere in between
    bool monotone;    // never goes back
};

// An in-curve and its out-curve mirror each other, so their values at half add up to 1: InCubic
// gives 0.5^3 = 0.125 and OutCubic 0.875. InSine is 1 - cos(45 degrees) = 0.29289, and InCirc is 1
// - sqrt(1 - 0.25) = 0.13397. In-out curves pass through 0.5 by symmetry.
const EaseCase kCases[] = {
    {Ease::Linear, "Linear", 0.5, false, true},
    {Ease::InSine, "InSine", 0.29289321881345, false, true},
    {Ease::OutSine, "OutSine", 0.70710678118655, false, true},
    {Ease::InOutSine, "InOutSine", 0.5, false, true},
    {Ease::InQuad, "InQuad", 0.25, false, true},
    {Ease::OutQuad, "OutQuad", 0.75, false, true},
    {Ease::InOutQuad, "InOutQuad", 0.5, false, true},
    {Ease::InCubic, "InCubic", 0.125, false, true},
    {Ease::OutCubic, "OutCubic", 0.875, false, true},
    {Ease::InOutCubic, "InOutCubic", 0.5, false, true},
    {Ease::InQuart, "InQuart", 0.0625, false, true},
    {Ease::OutQuart, "OutQuart", 0.9375, false, true},
    {Ease::InOutQuart, "InOutQuart", 0.5, false, true},
    {Ease::InQuint, "InQuint", 0.03125, false, true},
    {Ease::OutQuint, "OutQuint", 0.96875, false, true},
    {Ease::InOutQuint, "InOutQuint", 0.5, false, true},
    {Ease::InExpo, "InExpo", 0.03125, false, true},
    {Ease::OutExpo, "OutExpo", 0.96875, false, true},
    {Ease::InOutExpo, "InOutExpo", 0.5, false, true},
    {Ease::InCirc, "InCirc", 0.13397459621556, false, true},
    {Ease::OutCirc, "OutCirc", 0.86602540378444, false, true},
    {Ease::InOutCirc, "InOutCirc", 0.5, false, true},
    {Ease::InElastic, "InElastic", -0.015625, true, false},
    {Ease::OutElastic, "OutElastic", 1.015625, true, false},
    {Ease::InOutElastic, "InOutElastic", 0.5, true, false},
    {Ease::InBack, "InBack", -0.0876975, true, false},
    {Ease::OutBack, "OutBack", 1.0876975, true, false},
    {Ease::InOutBack, "InOutBack", 0.5, true, false},
    {Ease::InBounce, "InBounce", 0.234375, false, false},
    {Ease::OutBounce, "OutBounce", 0.765625, false, false},
    {Ease::InOutBounce, "InOutBounce", 0.5, false, false},
};

TEST(EaseTest, EveryFamilyAtItsKeyPoints) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The ends are compared exactly, since a tween has to land on its end value; only the
        // middle gets a tolerance.
        EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.atHalf, 1e-6);
        EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f);
    }
}

TEST(EaseTest, OvershootAndMonotonyPerFamily) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The range starts as [0, 1], so lo and hi move only when the curve really leaves it.
        float lo = 0.0f, hi = 1.0f, previous = 0.0f;
        bool backwards = false;
        for (int i = 0; i <= 1000; ++i) {
            const float v = EaseValue(c.ease, i / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // The slack of 1e-6 keeps float rounding on flat stretches from counting as a step
            // back.
            if (v < previous - 1e-6f) backwards = true;
            previous = v;
        }
        // A curve must leave the range by more than 1e-4 to count as overshooting. The bounce
        // eases show why two flags are needed: they go back but stay inside.
        EXPECT_EQ(lo < -1e-4f || hi > 1.0f + 1e-4f, c.overshoots) << "range [" << lo << ", " << hi << "]";
        EXPECT_EQ(!backwards, c.monotone);
    }
    // The overshooting families leave on the side their name says.
    EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(EaseTest, InOutHalvesAtAQuarter) {
    // The in-out forms run their in-curve at double speed over the first half.
    EXPECT_NEAR(EaseValue(Ease::InOutQuad, 0.25f), 0.125, 1e-6);
    // InCubic at 0.5 is 0.125, and the first half covers half the height, which makes 0.0625.
    EXPECT_NEAR(EaseValue(Ease::InOutCubic, 0.25f), 0.0625, 1e-6);
    // One minus OutBounce at 0.5 is the in-bounce value 0.234375; halved, it is 0.1171875.
    EXPECT_NEAR(EaseValue(Ease::InOutBounce, 0.25f), (1.0 - 0.765625) / 2.0, 1e-6);
    // The second half mirrors the first: 1 - 0.125 = 0.875.
    EXPECT_NEAR(EaseValue(Ease::InOutQuad, 0.75f), 0.875, 1e-6);
}

TEST(EaseTest, UnsetIsOutQuadAndProgressIsClamped) {
    for (float t : {0.1f, 0.5f, 0.9f}) EXPECT_EQ(EaseValue(Ease::Unset, t), EaseValue(Ease::OutQuad, t));
    // Progress outside 0 to 1 gives the nearest end value, even for a curve that overshoots in
    // between.
    EXPECT_EQ(EaseValue(Ease::OutBack, -1.0f), 0.0f);
    EXPECT_EQ(EaseValue(Ease::OutBack, 2.0f), 1.0f);
    // NaN fails every ordered comparison, so a plain range check could let it through; it has to
    // count as the start.
    EXPECT_EQ(EaseValue(Ease::Linear, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(EaseTest, IntegerValuesForScripts) {
    // Scripts pass these numbers, so they are pinned in both directions: reordering the enum would
    // silently give scripts another curve.
    struct {
        int value;
        Ease ease;
    } const table[] = {{0, Ease::Unset},      {1, Ease::Linear},      {6, Ease::OutQuad},
                       {12, Ease::OutQuart},  {23, Ease::InElastic},  {27, Ease::OutBack},
                       {31, Ease::InOutBounce}};
    for (const auto& row : table) {
        EXPECT_EQ(engine::EaseFromInt(row.value), row.ease) << row.value;
        EXPECT_EQ(static_cast<int>(row.ease), row.value);
    }
    engine::LogCapture capture;
    // An unknown number falls back to Unset, which plays as OutQuad, and leaves a warning instead
    // of stopping the script.
    EXPECT_EQ(engine::EaseFromInt(32), Ease::Unset);
    EXPECT_EQ(engine::EaseFromInt(-1), Ease::Unset);
    EXPECT_TRUE(capture.Contains("Unknown ease 32", engine::LogLevel::Warning));
}

class EaseOverTimeTest : public tweentest::TweenTest {};

// Runs each ease from 2 to 6 over one second, so half time must show 2 + 4 * atHalf. InBack, for
// example, gives 2 - 0.35079 = 1.64921, below the start value, which proves the tween does not
// clamp overshoots.
TEST_F(EaseOverTimeTest, EveryFamilyDrivesATweenThroughItsKeyPoints) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        tweentest::Gauge* g = MakeGauge(c.name);
        g->value = 2.0f;
        engine::Tween t = tweentest::TweenGauge(g, 6.0f, 1.0f, c.ease);
        Step(0.0);  // starts: the start value is read and written back
        EXPECT_FLOAT_EQ(g->value, 2.0f);
        Step(0.5);
        EXPECT_NEAR(g->value, 2.0 + 4.0 * c.atHalf, 1e-5);  // overshoots included
        EXPECT_TRUE(t.IsActive());
        Step(0.5);
        // The end value must be met exactly, whatever the curve did before.
        EXPECT_EQ(g->value, 6.0f);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(EaseOverTimeTest, DefaultEaseIsOutQuadratic) {
    tweentest::Gauge* g = MakeGauge();
    tweentest::TweenGauge(g, 10.0f, 1.0f);
    // OutQuad is 1 - (1 - t)^2: a quarter of the way in time gives 1 - 0.5625 = 0.4375, hence
    // 4.375 of 10.
    const float expected[] = {4.375f, 7.5f, 9.375f, 10.0f};
    for (float e : expected) {
        Step(0.25);
        EXPECT_FLOAT_EQ(g->value, e);
    }
}

}  // namespace
