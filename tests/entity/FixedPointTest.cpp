// Fixed-point conversions, the scene-object extensions and the entity view.

#include "entity/FixedPoint.h"

#include <cmath>
#include <limits>

#include "EntityTestSupport.h"
#include "engine/core/Layers.h"
#include "engine/fx/ParticleSystem.h"
#include "entity/EntityView.h"
#include "entity/ObjectExtension.h"

namespace {

using ZanGame::EntityView;
using ZanGame::FPExtension;
using ZanGame::ObjectExtension;

// Checks the conversions between floats and raw integers in which 65536 stands for 1.0, then the
// scene-object helpers that take such raw values, then the entity view. The view's setters store a
// target, and the transform moves when Frames runs the engine, so those tests set first, step next
// and read the pose last. Their fixture builds the object and steps one frame before each test
// body.
constexpr std::int64_t kOne = 65536;

// The value is multiplied by 65536 and cut towards zero: 1.5 gives 98304, and -0.00001 gives
// -0.65536 and so 0, where rounding down would give -1. NaN and values beyond 64 bits need answers
// of their own, because casting them to an integer is undefined in C++.
TEST(FixedPoint, FloatToRawTruncatesAndSaturates) {
    struct Case {
        float value;
        std::int64_t raw;
    };
    const Case cases[] = {
        {1.5f, 98304},
        {-1.5f, -98304},
        {-0.00001f, 0},
        {0.00001f, 0},
        {256.0f, 256 * kOne},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e30f, std::numeric_limits<std::int64_t>::max()},
        {-1e30f, std::numeric_limits<std::int64_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FPExtension::FromFloat_UNSAFE(c.value), c.raw);
    }
}

TEST(FixedPoint, RawToFloatRoundsTheIntegerFirst) {
    EXPECT_EQ(FPExtension::AsFloat(98304), 1.5f);
    EXPECT_EQ(FPExtension::AsFloat(-kOne), -1.0f);
    // A float has 24 significant bits, so 16777217 becomes 16777216 before the scaling and both
    // sides give 256.0.
    EXPECT_EQ(FPExtension::AsFloat((1 << 24) + 1), FPExtension::AsFloat(1 << 24)) << "beyond 2^24 low bits go";
    EXPECT_EQ(FPExtension::AsVector3(kOne, 2 * kOne, -3 * kOne), engine::Vector3(1.0f, 2.0f, -3.0f));
    EXPECT_EQ(FPExtension::AsVector2(kOne / 2, kOne / 4), engine::Vector2(0.5f, 0.25f));
}

// Below 256 the raw value stays under 2^24 and converts back to float exactly, so the loss is the
// part cut off on the way in, which is less than one step.
TEST(FixedPoint, VectorsBelow256RoundTripWithinOneStep) {
    const float step = 1.0f / 65536.0f;
    for (const engine::Vector3& v : {engine::Vector3(1.25f, -7.3f, 255.9f), engine::Vector3(-0.001f, 0.0f, 100.123f)}) {
        const engine::Vector3 back = FPExtension::ToVector3(FPExtension::ToFPVector(v));
        EXPECT_NEAR(back.x, v.x, step);
        EXPECT_NEAR(back.y, v.y, step);
        EXPECT_NEAR(back.z, v.z, step);
    }
    const engine::Quaternion q(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    const engine::Quaternion qb = FPExtension::ToQuaternion(FPExtension::ToFPQuaternion(q));
    EXPECT_NEAR(qb.y, q.y, step);
    EXPECT_NEAR(qb.w, q.w, step);
    // The four raw numbers are the centre's x and y followed by the extents' x and y.
    const ZanGame::FPBounds2 area(kOne, 2 * kOne, 3 * kOne, 4 * kOne);
    EXPECT_EQ(area.center, ZanGame::FPVector2(kOne, 2 * kOne));
    EXPECT_EQ(area.extends, ZanGame::FPVector2(3 * kOne, 4 * kOne));
}

class ObjectExtensionTest : public entitytest::EntityTest {};

TEST_F(ObjectExtensionTest, RotationsAreNormalisedBeforeUse) {
    engine::SceneObject* o = engine::SceneObject::Create("O");
    engine::Transform* t = o->GetTransform();
    // The raw values mean (0, 2, 0, 2), which has length 2.828. Dividing by it gives 0.7071 for y
    // and w, a quarter turn about the y axis.
    ObjectExtension::SetFPRotation(t, 0, 2 * kOne, 0, 2 * kOne);
    EXPECT_NEAR(t->Rotation().y, 0.70710677f, 1e-5f);
    EXPECT_NEAR(t->Rotation().w, 0.70710677f, 1e-5f);
    // A zero quaternion has no length to divide by, so it needs a result of its own.
    ObjectExtension::SetFPLocalRotation(t, 0, 0, 0, 0);
    EXPECT_EQ(t->LocalRotation(), engine::Quaternion::Identity()) << "a zero quaternion gives the identity";
    ObjectExtension::SetFPPosition(t, kOne, 0, -kOne / 2);
    EXPECT_EQ(t->Position(), engine::Vector3(1.0f, 0.0f, -0.5f));
    ObjectExtension::SetScale(t, 2.0f);
    EXPECT_EQ(t->LocalScale(), engine::Vector3(2.0f, 2.0f, 2.0f));
    ObjectExtension::SetFPPosition(nullptr, 1, 2, 3);  // nothing to move: no crash
}

// The tree is three levels deep so that a helper that stops at direct children would fail on the
// grandchild.
TEST_F(ObjectExtensionTest, LayersReachEveryDescendant) {
    engine::Layers::SetName(9, "Monster");
    engine::SceneObject* root = engine::SceneObject::Create("Root");
    engine::SceneObject* child = engine::SceneObject::Create("Child", root);
    engine::SceneObject* grandchild = engine::SceneObject::Create("Grandchild", child);
    ObjectExtension::SetLayerRecursively(root, 4);
    EXPECT_EQ(grandchild->Layer(), 4);
    ObjectExtension::SetLayerRecursivelyByName(root, "Monster");
    EXPECT_EQ(root->Layer(), 9);
    EXPECT_EQ(grandchild->Layer(), 9);
    // Starts capturing just before the unknown name is used, so the count covers that call. It
    // logs one error and leaves the layers at 9.
    engine::LogCapture log;
    ObjectExtension::SetLayerRecursivelyByName(root, "NoSuchLayer");
    EXPECT_EQ(child->Layer(), 9);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    // Layer names are shared by the whole process, so the name given to layer 9 must not reach
    // later tests.
    engine::Layers::Reset();
}

class EntityViewTest : public entitytest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        object = engine::SceneObject::Create("View");
        // The position is set before the view is added, because the view takes its first target
        // from the pose it finds.
        object->GetTransform()->SetPosition(engine::Vector3(5.0f, 0.0f, 0.0f));
        view = object->AddComponent<EntityView>();
        Frames(1);
    }
    engine::Vector3 Position() const { return object->GetTransform()->Position(); }
    engine::SceneObject* object = nullptr;
    EntityView* view = nullptr;
};

TEST_F(EntityViewTest, InterpolationReachesTheTargetAfterItsDurationAndStays) {
    EXPECT_EQ(view->targetPosition, engine::Vector3(5.0f, 0.0f, 0.0f)) << "the pose at creation";
    // Sets x and z and leaves the target's y at its former 0.
    view->SetFPPositionXZ(kOne, 2 * kOne);
    EXPECT_EQ(view->targetPosition, engine::Vector3(1.0f, 0.0f, 2.0f));
    // One frame is 1/64 s, so the duration falls between four frames (0.0625 s) and five (0.078
    // s).
    Frames(4);  // 0.0625 s
    EXPECT_NE(Position(), engine::Vector3(1.0f, 0.0f, 2.0f));
    Frames(1);  // 0.078 s
    EXPECT_EQ(Position(), engine::Vector3(1.0f, 0.0f, 2.0f));
    Frames(10);
    EXPECT_EQ(Position(), engine::Vector3(1.0f, 0.0f, 2.0f));
}

TEST_F(EntityViewTest, TeleportOnceJumpsAtTheNextFrameThenInterpolatesAgain) {
    view->SetFPPosition(0, 0, 10 * kOne);
    // The jump serves one frame, after which the view goes back to interpolating by itself. The
    // next target, 20, is then approached from 10, so one frame later z lies strictly between
    // them.
    view->SetTeleportOnce();
    Frames(1);
    EXPECT_EQ(Position(), engine::Vector3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(view->interpolationType, ZanGame::InterpolateType::Interpolation);
    view->SetFPPosition(0, 0, 20 * kOne);
    Frames(1);
    EXPECT_GT(Position().z, 10.0f);
    EXPECT_LT(Position().z, 20.0f) << "from the jumped-to pose, smoothly";
}

// Dividing the elapsed time by a duration of zero would give no usable fraction, hence the check
// that the position is not NaN.
TEST_F(EntityViewTest, ADurationOfZeroReachesTheTargetAtOnce) {
    view->interpolateDuration = 0.0f;
    view->SetFPPosition(kOne, kOne, kOne);
    // The angle is in degrees, as a raw value: 90 * 65536.
    view->SetFPRotationY(90 * kOne);
    Frames(1);
    EXPECT_EQ(Position(), engine::Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_NEAR(object->GetTransform()->EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_FALSE(std::isnan(Position().x));
}

TEST_F(EntityViewTest, PauseTwiceThenResumeOnceRunsAgain) {
    auto* animator = object->AddComponent<engine::Animator>();
    view->Awake();  // takes the animator now on the object
    engine::SceneObject* fx = engine::SceneObject::Create("Fx", object);
    auto* ps = fx->AddComponent<engine::ParticleSystem>();
    ps->Play();
    view->Pause();
    // A second pause must not take the stopped speed 0 for the one to restore, or Resume would
    // leave the animator standing still. Pauses are not counted either: one Resume ends both.
    view->Pause();
    EXPECT_TRUE(view->IsPaused());
    EXPECT_EQ(animator->Speed(), 0.0f);
    EXPECT_TRUE(ps->IsPaused());
    view->Resume();
    EXPECT_FALSE(view->IsPaused());
    EXPECT_EQ(animator->Speed(), 1.0f);
    EXPECT_FALSE(ps->IsPaused());
    EXPECT_EQ(view->GetAnimatorSpeed(), 1.0f);
}

TEST_F(EntityViewTest, DestroyDelayOfZeroDestroysAtTheNextFrame) {
    // The handle turns false once the object is gone, whereas the fixture's plain pointers cannot
    // tell and must not be used after that frame.
    engine::Handle<engine::SceneObject> handle(object);
    view->DestroyDelay(0.0f);
    Frames(1);
    EXPECT_FALSE(handle);
}

TEST_F(EntityViewTest, ChildrenAreFoundByNameAndPath) {
    engine::SceneObject* body = engine::SceneObject::Create("Body", object);
    engine::SceneObject* gun = engine::SceneObject::Create("Gun", body);
    engine::SceneObject::Create("Gun", object);  // found later: depth first, parents before children
    EXPECT_EQ(view->FindTransform(""), object->GetTransform());
    // The search goes down into Body before it reaches the second child of the root, so the nested
    // Gun wins over the one directly under the view.
    EXPECT_EQ(view->FindTransform("Gun"), gun->GetTransform());
    EXPECT_EQ(view->FindTransform("Missing"), nullptr);
    view->SetChildActive("Body/Gun", false);
    EXPECT_FALSE(view->GetChildActive("Body/Gun"));
    EXPECT_TRUE(view->GetChildActive("Body"));
    // A missing child reads as inactive, so HasChild is needed to tell it from one that is
    // switched off, such as Body/Gun here.
    EXPECT_FALSE(view->GetChildActive("Nope"));
    EXPECT_TRUE(view->HasChild("Body/Gun"));
    EXPECT_FALSE(view->HasChild("Body/Nope"));
    EXPECT_EQ(view->GetAnimatorSpeed(), 1.0f) << "without an animator";
}

}  // namespace
