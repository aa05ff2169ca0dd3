// Transform shortcuts: world and local moves, scale, rotation the short way round,
// and a shortcut of another kind of value built the same way.

#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "engine/core/Color.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"

namespace {

using engine::Ease;
using engine::Transform;
using engine::Tweens;
using engine::Vector3;

// Runs the move, scale and rotate tweens over a child whose parent stands at x = 10, so world and
// local results differ. SetUp rebuilds that pair for each test; a test starts a tween, advances
// time with Step and reads the transform back. The last test repeats the pattern with Tint, whose
// colour is tweened through getter and setter functions handed to Tweens::To.
class TransformTweensTest : public tweentest::TweenTest {
protected:
    void SetUp() override {
        // Must run first: it raises the frame cap to one second, which Step(1.0) needs.
        TweenTest::SetUp();
        parent = enginetest::MakeObject("Parent");
        parent->GetTransform()->SetPosition({10, 0, 0});
        child = enginetest::MakeObject("Child", parent)->GetTransform();
    }
    engine::SceneObject* parent = nullptr;
    Transform* child = nullptr;
};

TEST_F(TransformTweensTest, MoveInWorldOrLocalSpace) {
    engine::TweenMove(child, {20, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Step(0.5);
    EXPECT_FLOAT_EQ(child->Position().x, 15.0f);
    Step(0.5);
    EXPECT_FLOAT_EQ(child->Position().x, 20.0f);
    // World 20 minus the parent's 10.
    EXPECT_FLOAT_EQ(child->LocalPosition().x, 10.0f);

    engine::TweenLocalMove(child, {0, 4, 0}, 1.0f).SetEase(Ease::Linear);
    Step(1.0);
    EXPECT_EQ(child->LocalPosition(), (Vector3{0, 4, 0}));
    EXPECT_EQ(child->Position(), (Vector3{10, 4, 0}));
}

TEST_F(TransformTweensTest, ScaleAllAxesOrEach) {
    engine::TweenScale(child, 2.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.5);
    EXPECT_EQ(child->LocalScale(), (Vector3{1.5f, 1.5f, 1.5f}));
    Step(0.5);
    engine::TweenScale(child, Vector3{2, 4, 6}, 1.0f).SetEase(Ease::Linear);
    Step(0.5);
    // Starts from the 2, 2, 2 the first tween left, so halfway to 2, 4, 6 is 2, 3, 4.
    EXPECT_EQ(child->LocalScale(), (Vector3{2, 3, 4}));
}

TEST_F(TransformTweensTest, RotateTakesTheShortWayRound) {
    child->SetEulerAngles({0, 350, 0});
    engine::TweenRotate(child, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    Step(0.5);
    const float yaw = child->EulerAngles().y;
    // The yaw may read just under 360, so 359.9999 is folded to -0.0001 before comparing.
    EXPECT_NEAR(yaw > 180.0f ? yaw - 360.0f : yaw, 0.0f, 1e-3f);  // through 0, not through 180
    Step(0.5);
    EXPECT_NEAR(child->EulerAngles().y, 10.0f, 1e-3f);
}

// Another area adds its own shortcut the same way: a free function over Tweens::To.
class Tint : public engine::Component {
public:
    engine::Color color = engine::Color::White();
};

engine::Tween TweenTintAlpha(Tint* tint, float alpha, float duration) {
    return Tweens::To(
        tint, [](Tint& t) { return t.color.a; }, [](Tint& t, float a) { t.color.a = a; }, alpha, duration);
}

TEST_F(TransformTweensTest, ShortcutsOfOtherAreasFollowTheSameRules) {
    Tint* tint = child->Owner()->AddComponent<Tint>();
    int returned = 0;
    TweenTintAlpha(tint, 0.0f, 0.5f).SetDelay(0.25f).OnComplete([&] { ++returned; });  // default ease
    engine::Tween fade = Tweens::To(
        tint, [](Tint& t) { return t.color; }, [](Tint& t, engine::Color c) { t.color.r = c.r; },
        engine::Color::Black(), 0.5f);
    Step(0.5);
    // 0.25 s into a 0.5 s tween eases to 1 - 0.5 * 0.5 = 0.75, taking alpha from 1 to 0.25.
    EXPECT_FLOAT_EQ(tint->color.a, 0.25f);  // out-quadratic, halfway after the delay
    EXPECT_FLOAT_EQ(tint->color.r, 0.0f);
    EXPECT_FALSE(fade.IsActive());
    // Both tweens target tint, but the fade has already finished, so one is counted.
    EXPECT_EQ(Tweens::Kill(tint, true), 1);
    EXPECT_FLOAT_EQ(tint->color.a, 0.0f);
    EXPECT_EQ(returned, 1);
}

}  // namespace
