// The aim rig: float parameters turn named nodes in the Animation phase.

#include <gtest/gtest.h>

#include <string>

#include "AnimTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

// Left at their defaults, the limits of -180 and 180 degrees do not touch the small angles used
// here, such as the 15 degrees of the Broken controller; an entry that tests clamping passes its
// own.
engine::AimRigBone Bone(const std::string& parameter, const std::string& node, Vector3 axis, float factor,
                        float min = -180.0f, float max = 180.0f) {
    engine::AimRigBone b;
    b.parameter = parameter;
    b.node = node;
    b.axis = axis;
    b.degreesPerUnit = factor;
    b.minDegrees = min;
    b.maxDegrees = max;
    return b;
}

::testing::AssertionResult SameRotation(Quaternion a, Quaternion b) {
    // Comparing one angle instead of four components gives a tolerance in degrees: 0.01 absorbs
    // the rounding of the quaternion products behind the expected values.
    const float angle = Quaternion::Angle(a, b);
    if (angle < 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

// Records the aim node's rotation as Update and LateUpdate see it.
class PhaseProbe : public engine::ScriptComponent {
public:
    // Must be set before the next frame runs, because both callbacks dereference it without a
    // check.
    engine::Transform* node = nullptr;
    // Overwritten every frame, as is inLateUpdate, so after several frames the two show only the
    // last one.
    Quaternion inUpdate;
    Quaternion inLateUpdate;
    void Update() override { inUpdate = node->LocalRotation(); }
    void LateUpdate() override { inLateUpdate = node->LocalRotation(); }
};

// Builds Rider / Model / AimMount / collimation with the animator on Rider, which is why the rig
// entries name their node by the path "Model/AimMount", relative to the animator's object.
class AimRigTest : public animtest::AnimTest {
protected:
    void SetUp() override {
        // Must come first: it resets the engine, and the objects below have to be created in the
        // fresh one.
        AnimTest::SetUp();
        rider = engine::SceneObject::Create("Rider");
        mount = engine::SceneObject::Create("AimMount", engine::SceneObject::Create("Model", rider));
        // A rest pitch of 10 degrees, set before the animator exists, makes the checks stricter: a
        // rig that replaced the node's rotation instead of turning from it would fail them.
        mount->GetTransform()->SetLocalRotation(rest);
        marker = engine::SceneObject::Create("collimation", mount);
        // One unit along the mount's +Z, so turning the mount moves the marker's position and not
        // just its rotation.
        marker->GetTransform()->SetLocalPosition({0.0f, 0.0f, 1.0f});
        auto up = Param("UpDown", engine::AnimatorParameterType::Float);
        auto side = Param("LeftRight", engine::AnimatorParameterType::Float);
        // Two entries drive the same node about different axes, so their turns have to combine.
        // UpDown has a factor of -1, which makes a value of 20 a pitch of -20 degrees. The Bool
        // parameter has no entry, and the idle clip has no curves that could move the mount.
        controller = Controller("Role", {up, side, Param("isUseScatter", engine::AnimatorParameterType::Bool)},
                                {Layer("Base Layer", {State("idle", Clip("idle", 1.0f))})},
                                {Bone("UpDown", "Model/AimMount", {1.0f, 0.0f, 0.0f}, -1.0f, -45.0f, 45.0f),
                                 Bone("LeftRight", "Model/AimMount", {0.0f, 1.0f, 0.0f}, 1.0f, -60.0f, 60.0f)});
        animator = rider->AddComponent<engine::Animator>();
        animator->SetController(controller);
    }

    Quaternion MountRotation() const { return mount->GetTransform()->LocalRotation(); }

    const Quaternion rest = Quaternion::Euler(10.0f, 0.0f, 0.0f);
    engine::SceneObject* rider = nullptr;
    engine::SceneObject* mount = nullptr;
    engine::SceneObject* marker = nullptr;
    engine::AnimatorController* controller = nullptr;
    engine::Animator* animator = nullptr;
};

// All cases run on one animator without a reset, so they also show that each turn starts from the
// rest rotation and does not build on the turn of the case before.
TEST_F(AimRigTest, ParametersTurnTheNodeFromItsRestRotation) {
    struct Case {
        float upDown;
        float leftRight;
        Vector3 euler;  // expected turn on top of the rest rotation
    };
    // In the last case 100 * -1 gives -100, which is held at the lower limit of -45, and 90 * 1 is
    // held at 60.
    const Case cases[] = {
        {0.0f, 0.0f, {0.0f, 0.0f, 0.0f}},
        {20.0f, 30.0f, {-20.0f, 30.0f, 0.0f}},
        {-10.0f, -15.0f, {10.0f, -15.0f, 0.0f}},
        {100.0f, 90.0f, {-45.0f, 60.0f, 0.0f}},  // clamped per entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.upDown << ", " << c.leftRight);
        animator->SetFloat("UpDown", c.upDown);
        animator->SetFloat("LeftRight", c.leftRight);
        Frames(1);
        // With the turn on the right of the product, it acts in the frame of the rest rotation;
        // the reverse order would give a different result once yaw is involved.
        EXPECT_TRUE(SameRotation(MountRotation(), rest * Quaternion::Euler(c.euler)));
    }
}

TEST_F(AimRigTest, TheMarkerUnderTheNodeFollowsTheAim) {
    const Vector3 before = marker->GetTransform()->Position();
    animator->SetFloat("LeftRight", 30.0f);
    Frames(1);
    const Vector3 after = marker->GetTransform()->Position();
    // The rest pitch is about X and leaves x at 0, so a yaw of 30 degrees moves x to sin 30 = 0.5;
    // the 0.4 leaves some margin.
    EXPECT_GT(after.x, before.x + 0.4f) << "a positive yaw turns +Z toward +X";
    const Vector3 expected = (rest * Quaternion::Euler(0.0f, 30.0f, 0.0f)) * Vector3{0.0f, 0.0f, 1.0f};
    EXPECT_NEAR(after.x, expected.x, 1e-5f);
    EXPECT_NEAR(after.y, expected.y, 1e-5f);
    EXPECT_NEAR(after.z, expected.z, 1e-5f);
}

TEST_F(AimRigTest, AppliedInTheAnimationPhaseBeforeLateUpdate) {
    auto* probe = rider->AddComponent<PhaseProbe>();
    probe->node = mount->GetTransform();
    // A frame with both parameters at 0 comes first, so the later reading in Update is of a rig
    // that has already run once.
    Frames(1);
    animator->SetFloat("LeftRight", 30.0f);
    EXPECT_TRUE(SameRotation(MountRotation(), rest)) << "nothing moves inside SetFloat";
    Frames(1);
    // Update still sees the rest although the parameter was set before the frame, and LateUpdate
    // of that same frame sees the turn, which places the rig between the two.
    EXPECT_TRUE(SameRotation(probe->inUpdate, rest));
    EXPECT_TRUE(SameRotation(probe->inLateUpdate, rest * Quaternion::Euler(0.0f, 30.0f, 0.0f)));
}

// Had the 40 degree pose been taken as the rest, the last check would find 80 degrees. The check
// in the middle shows that the parameter itself falls back to 0 on reactivation.
TEST_F(AimRigTest, ReactivationKeepsTheRestAndResetsTheAim) {
    animator->SetFloat("LeftRight", 40.0f);
    Frames(1);
    rider->SetActive(false);
    rider->SetActive(true);
    Frames(1);
    EXPECT_TRUE(SameRotation(MountRotation(), rest)) << "the rig's own pose is not taken as the new rest";
    animator->SetFloat("LeftRight", 40.0f);
    Frames(1);
    EXPECT_TRUE(SameRotation(MountRotation(), rest * Quaternion::Euler(0.0f, 40.0f, 0.0f)));
}

// The yaw of 40 is gone after reactivation, and the new pose serves as the base: UpDown 10 * -1
// adds a pitch of -10 degrees to the 25 degrees of roll.
TEST_F(AimRigTest, ARotationWrittenWhileInactiveIsTheNewRest) {
    animator->SetFloat("LeftRight", 40.0f);
    Frames(1);
    rider->SetActive(false);
    const Quaternion posed = Quaternion::Euler(0.0f, 0.0f, 25.0f);
    mount->GetTransform()->SetLocalRotation(posed);
    rider->SetActive(true);
    animator->SetFloat("UpDown", 10.0f);
    Frames(1);
    EXPECT_TRUE(SameRotation(MountRotation(), posed * Quaternion::Euler(-10.0f, 0.0f, 0.0f)));
}

// The animator is disabled before the first frame, so the value set is stored but not applied.
TEST_F(AimRigTest, NothingTurnsWhileTheAnimatorIsInactive) {
    animator->SetFloat("LeftRight", 30.0f);
    animator->SetEnabled(false);
    Frames(2);
    EXPECT_TRUE(SameRotation(MountRotation(), rest));
}

TEST_F(AimRigTest, ACopyTurnsItsOwnNodes) {
    engine::Handle<engine::SceneObject> copy = engine::Instantiate(*rider);
    ASSERT_TRUE(copy);
    auto* copyAnimator = copy->GetComponent<engine::Animator>();
    ASSERT_NE(copyAnimator, nullptr);
    // The controller asset is shared between source and copy, while parameter values and bound
    // nodes belong to each animator.
    EXPECT_EQ(copyAnimator->Controller(), controller);
    copyAnimator->SetFloat("LeftRight", 30.0f);
    Frames(1);
    EXPECT_TRUE(SameRotation(copy->Find("Model/AimMount")->GetTransform()->LocalRotation(),
                             rest * Quaternion::Euler(0.0f, 30.0f, 0.0f)));
    EXPECT_TRUE(SameRotation(MountRotation(), rest)) << "the source keeps its own aim";
}

TEST_F(AimRigTest, BadEntriesAreLoggedAndSkipped) {
    // Has to exist before SetController and the frames, so that the warnings are captured whenever
    // they are raised.
    engine::LogCapture log;
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    engine::SceneObject* head = engine::SceneObject::Create("Head", other);
    // Only the first entry is usable: "Missing" is no child of Other, "flag" is a Bool and "nope"
    // is not declared as a parameter.
    auto* c = Controller("Broken",
                         {Param("yaw", engine::AnimatorParameterType::Float),
                          Param("flag", engine::AnimatorParameterType::Bool)},
                         {Layer("Base Layer", {})},
                         {Bone("yaw", "Head", {0.0f, 1.0f, 0.0f}, 1.0f), Bone("yaw", "Missing", {0.0f, 1.0f, 0.0f}, 1.0f),
                          Bone("flag", "Head", {1.0f, 0.0f, 0.0f}, 1.0f), Bone("nope", "Head", {1.0f, 0.0f, 0.0f}, 1.0f)});
    auto* a = other->AddComponent<engine::Animator>();
    a->SetController(c);
    a->SetFloat("yaw", 15.0f);
    // More than one frame, so that a warning repeated per frame would push the count above 3.
    Frames(2);
    // The entries for "flag" and "nope" also aim at Head but about X, so a pure yaw of 15 degrees
    // shows that they added nothing.
    EXPECT_TRUE(SameRotation(head->GetTransform()->LocalRotation(), Quaternion::Euler(0.0f, 15.0f, 0.0f)));
    EXPECT_TRUE(log.Contains("'Missing'"));
    EXPECT_TRUE(log.Contains("'flag'"));
    EXPECT_TRUE(log.Contains("'nope'"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u) << "each once";
}

// Runs without the fixture, so it resets the engine itself at both ends.
TEST(AnimatorControllerFile, ReadsTheIkPassAndTheAimRig) {
    engine::Engine::Reset();
    // The first layer leaves out "ikPass", which must read as false, and the first rig entry
    // leaves out its limits.
    const std::string json = R"({
        "parameters": [ { "name": "UpDown", "type": "Float" }, { "name": "LeftRight", "type": "Float" } ],
        "layers": [ { "name": "Base Layer", "states": [ { "name": "idle" } ] },
                    { "name": "blendRoleWay", "weight": 0, "ikPass": true, "states": [ { "name": "aim" } ] } ],
        "aimRig": [ { "parameter": "UpDown", "node": "Model/AimMount", "axis": [1, 0, 0], "degreesPerUnit": -1 },
                    { "parameter": "LeftRight", "node": "Model/AimMount", "axis": [0, 1, 0], "degreesPerUnit": 1,
                      "min": -60, "max": 60 } ] })";
    engine::AssetSource source;
    // The JSON holds no name for the controller; "Role" comes from the file name in this path.
    source.path = "Assets/BundleResources/Anim/Role.controller";
    source.bytes = json;
    engine::LoadedAssets out;
    std::string error;
    ASSERT_TRUE(engine::AnimatorController::LoadFile(source, out, error)) << error;
    // The pointer is borrowed from out, which keeps the asset and must outlive its use; the cast
    // yields null if the loader produced another type.
    auto* c = dynamic_cast<engine::AnimatorController*>(out.main.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), "Role");
    ASSERT_EQ(c->Layers().size(), 2u);
    EXPECT_FALSE(c->Layers()[0].ikPass);
    EXPECT_TRUE(c->Layers()[1].ikPass);
    ASSERT_EQ(c->AimRig().size(), 2u);
    EXPECT_EQ(c->AimRig()[0].degreesPerUnit, -1.0f);
    EXPECT_EQ(c->AimRig()[1].maxDegrees, 60.0f);
    engine::Engine::Reset();
}

}  // namespace
