// Transform: world pose through nested parents, re-parenting, LookAt, Translate.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/core/Transform.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

class TransformTest : public enginetest::EngineTest {
protected:
    // Builds an object from a local pose. A null parent makes a root, for which the local values
    // are also the world values.
    Transform* Make(const std::string& name, Transform* parent, Vector3 pos, Vector3 euler, Vector3 scale) {
        SceneObject* o = SceneObject::Create(name, parent ? parent->Owner() : nullptr);
        Transform* t = o->GetTransform();
        t->SetLocalPosition(pos);
        t->SetLocalEulerAngles(euler);
        t->SetLocalScale(scale);
        return t;
    }
};

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
    // The tolerance is a distance between the two points, not a limit per axis.
    if (Vector3::Distance(a, b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.ToString() << " vs " << b.ToString();
}

::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tolDegrees = 0.01f) {
    float angle = Quaternion::Angle(a, b);
    if (angle <= tolDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.ToString() << " vs " << b.ToString() << " (" << angle << " deg)";
}

TEST_F(TransformTest, ANewObjectIsAtTheOriginWithIdentityAndLayerZero) {
    SceneObject* o = SceneObject::Create("O");
    Transform* t = o->GetTransform();
    EXPECT_EQ(t->Position(), Vector3::Zero());
    EXPECT_EQ(t->Rotation(), Quaternion::Identity());
    EXPECT_EQ(t->LocalScale(), Vector3::One());
    EXPECT_EQ(o->Layer(), 0);
    EXPECT_EQ(o->Tag(), "");
    // The Transform takes slot 0, ahead of components added later.
    EXPECT_EQ(o->GetComponentAt(0), t);
    EXPECT_EQ(o->GetComponent<Transform>(), t);
}

TEST_F(TransformTest, TransformPointKnownValues) {
    struct Case {
        Vector3 parentPos, parentEuler, parentScale;
        Vector3 localPoint;
        Vector3 world;
    };
    // In the first case the yaw turns (0, 0, 1) into (1, 0, 0), and the parent position makes it
    // (11, 0, 0). In the fifth, x is first scaled to 2 and then turned to -Z; rotating first would
    // leave the scale on the wrong axis and give (0, 0, -1).
    const Case cases[] = {
        {{10, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {11, 0, 0}},   // yaw +90 turns +Z to +X
        {{0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, -1, 0}},    // pitch +90 turns +Z to -Y
        {{0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},     // roll +90 turns +X to +Y
        {{1, 2, 3}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {3, 5, 7}},      // scale, then translate
        {{0, 0, 0}, {0, 90, 0}, {2, 1, 1}, {1, 0, 0}, {0, 0, -2}},    // scale before rotation
        {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}, {3, 1, 0}, {-3, 1, 0}},    // negative scale mirrors
    };
    for (const Case& c : cases) {
        // Starts each case with a fresh engine, so objects from the previous round are not carried
        // over and their pointers must not be reused.
        engine::Engine::Reset();
        Transform* p = Make("P", nullptr, c.parentPos, c.parentEuler, c.parentScale);
        EXPECT_TRUE(Near(p->TransformPoint(c.localPoint), c.world));
        EXPECT_TRUE(Near(p->InverseTransformPoint(c.world), c.localPoint));
        // A child placed at the same local point must land on the same world point, which ties
        // Position to TransformPoint.
        Transform* child = Make("C", p, c.localPoint, {}, {1, 1, 1});
        EXPECT_TRUE(Near(child->Position(), c.world));
    }
}

TEST_F(TransformTest, TransformPointOverNestedParentsMatchesTheMatrixProduct) {
    Transform* g = Make("G", nullptr, {0, 1, 0}, {0, 90, 0}, {2, 2, 2});
    // The uneven scale here combined with the roll of the child below skews the total transform.
    // It cannot be expressed as one position, rotation and scale, so points have to pass through
    // the levels one by one or through the full matrix.
    Transform* p = Make("P", g, {1, 0, 0}, {30, 0, 0}, {1, 2, 1});
    Transform* c = Make("C", p, {0, 0, 1}, {0, 0, 45}, {1, 1, 3});
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-2.5f, 3, 0.25f}};
    engine::Matrix4x4 m = c->LocalToWorldMatrix();
    engine::Matrix4x4 inv = c->WorldToLocalMatrix();
    for (Vector3 pt : points) {
        Vector3 world = c->TransformPoint(pt);
        EXPECT_TRUE(Near(world, m.MultiplyPoint3x4(pt)));
        EXPECT_TRUE(Near(c->InverseTransformPoint(world), pt));
        EXPECT_TRUE(Near(inv.MultiplyPoint3x4(world), pt, 1e-3f));
        EXPECT_TRUE(Near(c->InverseTransformVector(c->TransformVector(pt)), pt));
    }
    EXPECT_TRUE(Near(c->Position(), c->TransformPoint(Vector3::Zero())));
    // Rotations multiply from the outermost parent inward; another order would give a different
    // result.
    EXPECT_TRUE(SameRotation(c->Rotation(), g->Rotation() * p->LocalRotation() * c->LocalRotation()));
    // The lossy scale is the product of the local scales per axis: 2*1*1, 2*2*1 and 2*1*3.
    // Rotations between the levels do not enter into it.
    EXPECT_TRUE(Near(c->LossyScale(), {2, 4, 6}));
}

TEST_F(TransformTest, DirectionsRotateOnlyVectorsAlsoScale) {
    // The position is not zero so that a direction or vector wrongly treated as a point would show
    // up as an offset of 5.
    Transform* t = Make("T", nullptr, {5, 5, 5}, {0, 90, 0}, {2, 2, 2});
    EXPECT_TRUE(Near(t->TransformDirection({0, 0, 1}), {1, 0, 0}));
    // The same input as above comes out with length 2, because vectors take the scale and
    // directions do not.
    EXPECT_TRUE(Near(t->TransformVector({0, 0, 1}), {2, 0, 0}));
    EXPECT_TRUE(Near(t->InverseTransformDirection({1, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(Near(t->Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t->Right(), {0, 0, -1}));
    EXPECT_TRUE(Near(t->Up(), {0, 1, 0}));
}

TEST_F(TransformTest, SetParentKeepingTheWorldPoseUnderARotatedScaledParent) {
    Transform* parent = Make("P", nullptr, {1, 2, 3}, {0, 90, 0}, {2, 2, 2});
    Transform* child = Make("C", nullptr, {5, 0, 0}, {0, 45, 0}, {1, 1, 1});
    // Saved before the move, as the reference for both re-parentings.
    Quaternion worldRot = child->Rotation();
    ASSERT_TRUE(child->Owner()->SetParent(parent->Owner(), true));
    EXPECT_TRUE(Near(child->Position(), {5, 0, 0}));
    EXPECT_TRUE(SameRotation(child->Rotation(), worldRot));
    // The offset from the parent is (4, -2, -3). Undoing the yaw of 90 gives (3, -2, 4), and
    // dividing by the scale of 2 gives (1.5, -1, 2).
    EXPECT_TRUE(Near(child->LocalPosition(), {1.5f, -1, 2}));
    EXPECT_TRUE(Near(child->LocalScale(), {0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(Near(child->LossyScale(), {1, 1, 1}));
    // The world yaw of 45 less the parent's 90 leaves -45.
    EXPECT_TRUE(SameRotation(child->LocalRotation(), Quaternion::Euler(0, -45, 0)));

    // Back to the root: still the same world pose.
    ASSERT_TRUE(child->Owner()->SetParent(nullptr, true));
    // Without a parent the local pose equals the world pose, so the original values must come
    // back.
    EXPECT_TRUE(Near(child->LocalPosition(), {5, 0, 0}));
    EXPECT_TRUE(SameRotation(child->LocalRotation(), worldRot));
    EXPECT_TRUE(Near(child->LocalScale(), {1, 1, 1}));
}

TEST_F(TransformTest, SetParentCompensatesScalePerAxis) {
    Transform* parent = Make("P", nullptr, {}, {}, {2, 1, 0.5f});
    Transform* child = Make("C", nullptr, {}, {}, {1, 3, 1});
    // Leaving out the second argument keeps the world pose, so the local scale is divided by the
    // parent's: 1/2, 3/1 and 1/0.5.
    child->Owner()->SetParent(parent->Owner());
    EXPECT_TRUE(Near(child->LocalScale(), {0.5f, 3, 2}));
    EXPECT_TRUE(Near(child->LossyScale(), {1, 3, 1}));
}

TEST_F(TransformTest, SetParentWithoutWorldPositionStaysKeepsTheLocalPose) {
    Transform* parent = Make("P", nullptr, {10, 0, 0}, {0, 90, 0}, {2, 2, 2});
    Transform* child = Make("C", nullptr, {0, 0, 1}, {0, 10, 0}, {1, 1, 1});
    ASSERT_TRUE(child->Owner()->SetParent(parent->Owner(), false));
    // Compared exactly, since the stored local position should not be recomputed in this mode.
    EXPECT_EQ(child->LocalPosition(), Vector3(0, 0, 1));
    // The world position changes instead: (0, 0, 1) is scaled to 2, turned to +X and moved by 10,
    // giving 12.
    EXPECT_TRUE(Near(child->Position(), {12, 0, 0}));
    EXPECT_TRUE(SameRotation(child->Rotation(), Quaternion::Euler(0, 100, 0)));
    EXPECT_TRUE(Near(child->LocalScale(), {1, 1, 1}));
}

TEST_F(TransformTest, WorldSettersGoThroughTheParent) {
    Transform* parent = Make("P", nullptr, {0, 0, 5}, {0, 180, 0}, {1, 1, 1});
    Transform* child = Make("C", parent, {}, {}, {1, 1, 1});
    child->SetPosition({1, 0, 0});
    EXPECT_TRUE(Near(child->Position(), {1, 0, 0}));
    // The offset from the parent is (1, 0, -5), and undoing its half turn flips x and z to give
    // (-1, 0, 5).
    EXPECT_TRUE(Near(child->LocalPosition(), {-1, 0, 5}));
    child->SetRotation(Quaternion::Identity());
    // To face along the world axes the child has to cancel the parent's half turn, which takes
    // another half turn.
    EXPECT_TRUE(SameRotation(child->LocalRotation(), Quaternion::Euler(0, 180, 0)));
    child->SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(child->EulerAngles(), {0, 90, 0}, 1e-3f));
}

TEST_F(TransformTest, LookAtTurnsForwardTowardTheTarget) {
    struct Case {
        Vector3 target;
        Vector3 euler;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 90, 0}},
        {{0, 0, -1}, {0, 180, 0}},
        {{0, 1, 1}, {315, 0, 0}},  // looking up is a negative pitch, read back in [0, 360)
        {{-1, 0, 0}, {0, 270, 0}},
    };
    for (const Case& c : cases) {
        engine::Engine::Reset();
        Transform* t = Make("T", nullptr, {}, {}, {1, 1, 1});
        t->LookAt(c.target);
        EXPECT_TRUE(Near(t->Forward(), c.target.Normalized()));
        EXPECT_TRUE(Near(t->EulerAngles(), c.euler, 1e-2f)) << c.target.ToString();
    }
    // Under a rotated parent the world forward still points at the target.
    engine::Engine::Reset();
    // The tilt and uneven scale of the parent make sure that LookAt works out a world rotation and
    // converts it to a local one.
    Transform* parent = Make("P", nullptr, {3, 0, 0}, {0, 37, 20}, {1, 2, 1});
    Transform* child = Make("C", parent, {0, 1, 0}, {}, {1, 1, 1});
    Vector3 target{-4, 2, 9};
    child->LookAt(target);
    EXPECT_TRUE(Near(child->Forward(), (target - child->Position()).Normalized()));
    Quaternion before = child->Rotation();
    // Looking at its own position gives no direction, so the rotation must stay exactly as it was.
    child->LookAt(child->Position());
    EXPECT_EQ(child->Rotation(), before);
}

TEST_F(TransformTest, TranslateAlongOwnOrWorldAxes) {
    Transform* t = Make("T", nullptr, {1, 0, 0}, {0, 90, 0}, {3, 3, 3});
    // By default the move follows the object's own axes: +Z points along world +X, so x goes from
    // 1 to 3. The scale of 3 does not lengthen the step.
    t->Translate({0, 0, 2});
    EXPECT_TRUE(Near(t->Position(), {3, 0, 0}));
    t->Translate({0, 0, 2}, Transform::Space::World);
    EXPECT_TRUE(Near(t->Position(), {3, 0, 2}));
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    // A pitch of -90 lines up the yaw and roll axes, so several angle triples describe this
    // rotation. The expected reading puts the whole turn into yaw and leaves roll at 0.
    Transform* t = Make("T", nullptr, {}, {-90, -30, 0}, {1, 1, 1});
    EXPECT_TRUE(Near(t->LocalEulerAngles(), {270, 330, 0}, 1e-3f));
}

TEST_F(TransformTest, WriteStampsShowAncestorMoves) {
    Transform* parent = Make("P", nullptr, {}, {}, {1, 1, 1});
    Transform* child = Make("C", parent, {}, {}, {1, 1, 1});
    uint64_t seen = child->HierarchyWriteStamp();
    // Creating the child was the last write so far, so its stamp equals the global one.
    EXPECT_EQ(seen, engine::Transform::GlobalWriteStamp());
    parent->SetLocalPosition({1, 0, 0});
    // Moving the parent raises the child's hierarchy stamp but not its own, so a check for world
    // pose changes has to use the hierarchy stamp.
    EXPECT_GT(child->HierarchyWriteStamp(), seen);
    EXPECT_LT(child->WriteStamp(), child->HierarchyWriteStamp());
}

TEST_F(TransformTest, ATransformCannotBeAddedDisabledOrDestroyed) {
    engine::LogCapture capture;
    SceneObject* o = SceneObject::Create("O");
    Transform* t = o->GetTransform();
    EXPECT_EQ(o->AddComponent<Transform>(), nullptr);
    t->SetEnabled(false);
    EXPECT_TRUE(t->Enabled());
    engine::Object::DestroyImmediate(t);
    engine::Object::Destroy(t);
    // Runs a frame so that a destruction queued by Destroy would have taken effect before the
    // checks.
    E().Frame();
    EXPECT_EQ(o->GetTransform(), t);
    EXPECT_TRUE(engine::Handle<Transform>(t));
    EXPECT_GE(capture.Count(engine::LogLevel::Error), 3u);
}

}  // namespace
