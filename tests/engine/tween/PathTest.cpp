// Catmull-Rom paths: the curve through its points, arc-length positions, and path
// tweens at constant speed with their orientation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/TransformTweens.h"

namespace {

using engine::CatmullRomPath;
using engine::Ease;
using engine::PathOptions;
using engine::Transform;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;

// Unevenly spaced points (segments from about 2 to 13 long) with bends: a plain walk
// of the curve's parameter runs several times faster on the long segments.
const std::vector<Vector3> kUneven = {{0, 0, 0}, {2, 0, 1}, {3, 1, 6}, {8, 2, 7}, {9, 0, 20}};

// Compares each axis by itself, so the distance between the points may be slightly more than the
// tolerance.
void ExpectNear(Vector3 a, Vector3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Largest relative deviation of the steps from their mean.
double Unevenness(const std::vector<double>& steps) {
    // Steps of 1 and 3 have the mean 2 and deviate by half of it, so the result is 0.5. The list
    // must not be empty and must contain some movement, or the mean could not be divided by.
    double mean = 0.0;
    for (double s : steps) mean += s;
    mean /= static_cast<double>(steps.size());
    double worst = 0.0;
    for (double s : steps) worst = std::max(worst, std::abs(s - mean) / mean);
    return worst;
}

TEST(CatmullRomPathTest, PassesThroughItsPoints) {
    CatmullRomPath path(kUneven);
    // Five points make four segments; the check comes first because the loop reads kUneven[i + 1].
    ASSERT_EQ(path.SegmentCount(), 4);
    for (int i = 0; i < path.SegmentCount(); ++i) {
        ExpectNear(path.Evaluate(i, 0.0f), kUneven[i], 1e-5f);
        ExpectNear(path.Evaluate(i, 1.0f), kUneven[i + 1], 1e-5f);
    }
    // PointAt takes a fraction of the whole length, while Evaluate above takes a segment and the
    // curve's own parameter within it.
    ExpectNear(path.PointAt(0.0f), kUneven.front(), 1e-5f);
    ExpectNear(path.PointAt(1.0f), kUneven.back(), 1e-4f);
    ExpectNear(path.PointAt(7.0f), kUneven.back(), 1e-4f);  // clamped
}

TEST(CatmullRomPathTest, EvenlySpacedPointsOnALineMakeThatLine) {
    // Three segments of length 2 make 6, so a quarter of the length lies at 1.5, inside the first
    // segment.
    CatmullRomPath path({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}});
    EXPECT_NEAR(path.Length(), 6.0f, 1e-5f);
    ExpectNear(path.PointAt(0.25f), {1.5f, 0, 0}, 1e-5f);
    // The tangent comes back with length 1, not with the speed of the curve.
    ExpectNear(path.TangentAt(0.6f), {1, 0, 0}, 1e-5f);
    // A two-point path is the straight segment.
    CatmullRomPath segment({{0, 0, 0}, {0, 0, 4}});
    EXPECT_NEAR(segment.Length(), 4.0f, 1e-5f);
    ExpectNear(segment.PointAt(0.5f), {0, 0, 2}, 1e-5f);
}

TEST(CatmullRomPathTest, DegeneratePaths) {
    // A path without points still answers: its length is zero and its position is the origin.
    CatmullRomPath empty;
    EXPECT_EQ(empty.Length(), 0.0f);
    EXPECT_EQ(empty.PointAt(0.5f), Vector3::Zero());
    // A single point is the position at any fraction, but it has no direction, so the tangent is
    // the zero vector.
    CatmullRomPath one({{3, 4, 5}});
    EXPECT_EQ(one.PointAt(0.5f), (Vector3{3, 4, 5}));
    EXPECT_EQ(one.TangentAt(0.5f), Vector3::Zero());
    // Two equal points give a path of length zero. Dividing by that length would produce NaN,
    // which fails the position check below.
    CatmullRomPath still({{1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(still.Length(), 0.0f);
    ExpectNear(still.PointAt(0.3f), {1, 1, 1}, 1e-6f);
}

TEST(CatmullRomPathTest, EqualFractionsAreEqualArcs) {
    CatmullRomPath path(kUneven);
    std::vector<double> byArc, byParameter;
    const int steps = 200;
    for (int i = 0; i < steps; ++i) {
        // Measures the straight distance between neighbouring fractions; with 200 steps it is
        // close to the arc between them.
        byArc.push_back(Vector3::Distance(path.PointAt(float(i) / steps), path.PointAt(float(i + 1) / steps)));
        // u counts in segments, so each of the four gets 50 steps: i = 75 gives u0 = 1.5, which is
        // the middle of segment 1.
        const float u0 = 4.0f * i / steps, u1 = 4.0f * (i + 1) / steps;
        // The last step ends at u1 = 4, one past the last segment. The min keeps it in segment 3,
        // where the local parameter then becomes 1.
        const int s0 = std::min(int(u0), 3), s1 = std::min(int(u1), 3);
        byParameter.push_back(Vector3::Distance(path.Evaluate(s0, u0 - s0), path.Evaluate(s1, u1 - s1)));
    }
    EXPECT_GT(Unevenness(byParameter), 0.5);  // the curve's own parameter is far from even
    EXPECT_LT(Unevenness(byArc), 0.03);
    // More samples per segment come closer still.
    CatmullRomPath fine(kUneven, 100);
    std::vector<double> byFineArc;
    for (int i = 0; i < steps; ++i) {
        byFineArc.push_back(Vector3::Distance(fine.PointAt(float(i) / steps), fine.PointAt(float(i + 1) / steps)));
    }
    EXPECT_LT(Unevenness(byFineArc), 0.002);
}

class PathTweenTest : public tweentest::TweenTest {
protected:
    // Every call makes a new object, so several movers can run side by side in one test.
    Transform* MakeTransform(Vector3 position = {}) {
        Transform* t = enginetest::MakeObject("Mover")->GetTransform();
        t->SetPosition(position);
        return t;
    }
};

TEST_F(PathTweenTest, MovesAtConstantSpeed) {
    Transform* t = MakeTransform();
    // The first point is left out because the tween adds the transform's own position, here the
    // origin, as the start. The curve is therefore the same as CatmullRomPath(kUneven), whose
    // length is used below.
    std::vector<Vector3> waypoints(kUneven.begin() + 1, kUneven.end());
    Tween tween = engine::TweenPath(t, waypoints, 1.0f);
    const double length = CatmullRomPath(kUneven).Length();
    std::vector<double> perFrame;
    double quarter = 0.0;
    std::vector<double> quarters;
    Vector3 previous = t->Position();
    // 1/64 is exact in binary, so 64 frames add up to exactly one second and the tween ends on the
    // last of them.
    for (int frame = 1; frame <= 64; ++frame) {
        Step(1.0 / 64.0);
        const double d = Vector3::Distance(previous, t->Position());
        perFrame.push_back(d);
        quarter += d;
        // Sixteen of the 64 frames are a quarter of the time and must cover a quarter of the
        // length.
        if (frame % 16 == 0) {
            quarters.push_back(quarter);
            quarter = 0.0;
        }
        previous = t->Position();
    }
    EXPECT_LT(Unevenness(perFrame), 0.01);  // equal arc per equal time
    for (double q : quarters) EXPECT_NEAR(q, length / 4.0, length * 0.002);
    ExpectNear(t->Position(), kUneven.back(), 1e-4f);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(PathTweenTest, StartsWhereTheTransformIsWhenItStarts) {
    Transform* t = MakeTransform({5, 0, 0});
    // The path is built when the delay is over, not when the tween is created; otherwise it would
    // begin at (5, 0, 0).
    engine::TweenPath(t, {{5, 0, 8}}, 1.0f).SetDelay(0.5f);
    t->SetPosition({0, 0, 0});  // moved during the delay: the path starts here
    // Uses up the delay exactly, so the tween has started but has not moved yet.
    Step(0.5);
    ExpectNear(t->Position(), {0, 0, 0}, 1e-5f);
    Step(0.5);
    // Halfway along the straight segment from (0,0,0) to (5,0,8).
    ExpectNear(t->Position(), {2.5f, 0, 4}, 1e-4f);
}

TEST_F(PathTweenTest, AFirstWaypointOnTheStartIsNotVisitedTwice) {
    const Vector3 start{0, 0, 0};
    Transform* listed = MakeTransform(start);
    Transform* implied = MakeTransform(start);
    // One list names the start and the other leaves it out. Were the start taken twice, the first
    // segment would have no length and the curve would bend differently, so the two movers would
    // part on the way.
    engine::TweenPath(listed, {start, {4, 0, 0}, {4, 0, 4}}, 1.0f);
    engine::TweenPath(implied, {{4, 0, 0}, {4, 0, 4}}, 1.0f);
    for (int i = 0; i < 4; ++i) {
        Step(0.25);
        ExpectNear(listed->Position(), implied->Position(), 1e-5f);
    }
}

TEST_F(PathTweenTest, LinearUnlessAnEaseIsGiven) {
    Transform* linear = MakeTransform();
    Transform* eased = MakeTransform();
    engine::TweenPath(linear, {{8, 0, 0}}, 1.0f);
    engine::TweenPath(eased, {{8, 0, 0}}, 1.0f).SetEase(Ease::InQuad);
    Transform* overshooting = MakeTransform();
    engine::TweenPath(overshooting, {{8, 0, 0}}, 1.0f).SetEase(Ease::OutBack);
    Step(0.5);
    ExpectNear(linear->Position(), {4, 0, 0}, 1e-5f);
    // InQuad turns half the time into a quarter of the length: 8 * 0.25 = 2.
    ExpectNear(eased->Position(), {2, 0, 0}, 1e-5f);
    // At 0.75 OutBack is above 1. A path has no points beyond its end, so the overshoot is lost,
    // unlike in a tween of a plain value.
    Step(0.25);
    ExpectNear(overshooting->Position(), {8, 0, 0}, 1e-4f);  // held at the path's end
}

TEST_F(PathTweenTest, LooksAlongThePathWithWorldUp) {
    Transform* t = MakeTransform();
    PathOptions look;
    look.lookAlongPath = true;
    engine::TweenPath(t, {{4, 0, 0}, {8, 3, 4}, {8, 6, 12}}, 1.0f, look);
    Vector3 previous = t->Position();
    for (int frame = 1; frame <= 32; ++frame) {
        Step(1.0 / 32.0);
        // The movement of one frame stands in for the direction of travel. Facing is taken at the
        // frame's end, so a small angle remains on bends; a dot product of 0.99 allows about 8
        // degrees.
        const Vector3 moved = t->Position() - previous;
        previous = t->Position();
        SCOPED_TRACE(frame);
        // Forward follows the direction of travel; no roll: right stays level.
        EXPECT_GT(Vector3::Dot(t->Forward(), moved.Normalized()), 0.99f);
        // A level right vector rules out roll, and an up vector pointing upwards rules out hanging
        // upside down.
        EXPECT_NEAR(t->Right().y, 0.0f, 1e-4f);
        EXPECT_GT(t->Up().y, 0.0f);
    }
    // Without the option the rotation is left alone.
    Transform* plain = MakeTransform();
    // A turn to the side that the path, which sets off along z, would overwrite if it steered this
    // object.
    plain->SetEulerAngles({0, 90, 0});
    const engine::Quaternion before = plain->Rotation();
    engine::TweenPath(plain, {{0, 0, 5}, {5, 0, 5}}, 1.0f);
    Step(0.5);
    // Exact equality: the rotation must not be written at all, not merely stay close.
    EXPECT_EQ(plain->Rotation(), before);
}

TEST_F(PathTweenTest, ABulletOnFivePointsEndsAtItsTargetOrGoesSilently) {
    // Five points with the start among them, 10 samples per segment, facing the path.
    const Vector3 p{0, 1, 0}, target{0, 1, 40};
    // The list begins with the mover's own position, which is merged with the implied start as for
    // any path.
    const std::vector<Vector3> points = {p, {-8, 1.2f, 10}, {-12, 0.8f, 20}, {-8, 1.1f, 30}, target};
    PathOptions options;
    options.samplesPerSegment = 10;
    options.lookAlongPath = true;

    Transform* flying = MakeTransform(p);
    int arrived = 0;
    engine::TweenPath(flying, points, 0.75f, options).OnComplete([&] { ++arrived; });
    Transform* torn = MakeTransform(p);
    int tornArrived = 0;
    Tween tornTween = engine::TweenPath(torn, points, 0.75f, options).OnComplete([&] { ++tornArrived; });
    Step(0.25);
    // Destroying the owner ends the tween at once, without waiting for the next frame.
    engine::Object::DestroyImmediate(torn->Owner());
    EXPECT_FALSE(tornTween.IsActive());
    // Two more frames bring the time to 0.75, the full duration.
    Step(0.25, 2);
    ExpectNear(flying->Position(), target, 1e-3f);
    // Arriving along the last chord (the end tangent of the curve).
    EXPECT_GT(Vector3::Dot(flying->Forward(), (target - points[3]).Normalized()), 0.999f);
    // The completion callback runs once for the mover that arrives and never for the one destroyed
    // on the way.
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(tornArrived, 0);
    EXPECT_EQ(Tweens::RunningCount(), 0);
}

}  // namespace
