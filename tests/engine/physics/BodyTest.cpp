// Rigid bodies: velocities, forces and their modes, kinematic bodies, activity,
// teleports, nesting, centre of mass, constraints, drag and gravity.

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/physics/PhysicsTestSupport.h"
#include "engine/physics/PhysicsWorld.h"

namespace physicstest {
namespace {

using engine::ForceMode;
using engine::Quaternion;
using engine::Rigidbody;
using engine::RigidbodyConstraints;

// Compares each component on its own, so the tolerance is an absolute limit per axis and not a
// distance.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x of " << actual.ToString();
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y of " << actual.ToString();
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z of " << actual.ToString();
}

class BodyTest : public PhysicsTest {};

// A written velocity must be readable at once, before any step, and a second write replaces the
// first without touching the spin. The step then separates the two kinds: the dynamic body gains
// gravity and moves, the kinematic one does neither.
TEST_F(BodyTest, WrittenVelocitiesReadBackUntilTheStepOnEveryKind) {
    for (bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        ResetAll();
        Rigidbody* body = BodyBox("Body", {0, 5, 0}, {1, 1, 1}, kinematic, /*gravity=*/true);
        body->SetVelocity({3, 0, 0});
        body->SetAngularVelocity({0, 1, 0});
        EXPECT_EQ(body->Velocity(), Vector3(3, 0, 0));
        body->SetVelocity({4, 0, 0});
        EXPECT_EQ(body->Velocity(), Vector3(4, 0, 0));
        EXPECT_EQ(body->AngularVelocity(), Vector3(0, 1, 0));
        Step();
        if (kinematic) {
            // Nothing moves a kinematic body's velocity; its pose follows the transform.
            EXPECT_EQ(body->Velocity(), Vector3(4, 0, 0));
            EXPECT_EQ(body->GetTransform()->Position(), Vector3(0, 5, 0));
        } else {
            // One step lasts 0.02 s, so gravity adds -9.81 * 0.02 = -0.196 to y, and x advances by
            // 4 * 0.02 = 0.08.
            ExpectNear(body->Velocity(), {4, -9.81f * 0.02f, 0}, 1e-3f);
            EXPECT_NEAR(body->GetTransform()->Position().x, 4 * 0.02f, 1e-3f);
        }
    }
}

// The velocity is stored while the door is kinematic but moves it only after the switch. One
// dynamic step gives 3 * 0.02 = 0.06; had the two kinematic steps counted as well, x would be
// 0.18.
TEST_F(BodyTest, SwitchingFromKinematicToDynamicKeepsTheWrittenVelocity) {
    Rigidbody* door = BodyBox("Door", {0, 0, 0}, {1, 1, 1}, /*kinematic=*/true, /*gravity=*/false);
    door->SetVelocity({3, 0, 0});
    Step(2);
    EXPECT_EQ(door->GetTransform()->Position(), Vector3(0, 0, 0));
    door->SetIsKinematic(false);
    EXPECT_EQ(door->Velocity(), Vector3(3, 0, 0));
    Step();
    ExpectNear(door->Velocity(), {3, 0, 0}, 1e-4f);
    EXPECT_NEAR(door->GetTransform()->Position().x, 0.06f, 1e-4f);
}

// Pushes wait in a separate sum until the step, so reading the velocity and writing it back
// neither loses them nor counts them twice. The body is not rotated, so the relative push equals a
// world one and y becomes -5 - 1 = -6.
TEST_F(BodyTest, ForcesAccumulateUntilTheStepAndSurviveAVelocityRewrite) {
    Rigidbody* body = BodyBox("Bike", {0, 10, 0}, {1, 1, 1}, false, /*gravity=*/false);
    body->AddRelativeForce({0, -5, 0}, ForceMode::VelocityChange);
    body->AddForce({0, -1, 0}, ForceMode::VelocityChange);
    EXPECT_EQ(body->Velocity(), Vector3(0, 0, 0));  // not visible before the step
    Vector3 v = body->Velocity();
    body->SetVelocity({v.x, v.y, 10});
    Step();
    ExpectNear(body->Velocity(), {0, -6, 10}, 1e-4f);
    // Nothing carries over to the next step.
    Step();
    // A push applied again would give -12 here.
    ExpectNear(body->Velocity(), {0, -6, 10}, 1e-4f);
}

struct ModeCase {
    ForceMode mode;
    float linear;   // Δv for a push of 10 on mass 2 over 0.02 s
    float angular;  // Δω for a torque of 1 on a sphere of mass 2, radius 0.5 (I = 0.2)
};

TEST_F(BodyTest, EachForceModeChangesVelocityByItsRule) {
    // In order, the expected linear changes are 0.1, 0.2, 5 and 10, and the angular ones 0.1,
    // 0.02, 5 and 1. Force and Acceleration scale with the step time; Force and Impulse divide by
    // mass or inertia.
    const ModeCase cases[] = {
        {ForceMode::Force, 10 * 0.02f / 2, 1 * 0.02f / 0.2f},
        {ForceMode::Acceleration, 10 * 0.02f, 1 * 0.02f},
        {ForceMode::Impulse, 10.0f / 2, 1 / 0.2f},
        {ForceMode::VelocityChange, 10.0f, 1.0f},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ResetAll();
        engine::SceneObject* o = Object("Ball", {0, 0, 0});
        o->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        auto* body = o->AddComponent<Rigidbody>();
        body->SetMass(2);
        body->SetUseGravity(false);
        // Damping would take part of the spin away and miss the narrow tolerance below.
        body->SetAngularDrag(0);
        body->AddForce({10, 0, 0}, c.mode);
        body->AddTorque({0, 1, 0}, c.mode);
        Step();
        // The tolerance is a thousandth of the expected value, so that small results such as 0.02
        // are checked as strictly as 10.
        ExpectNear(body->Velocity(), {c.linear, 0, 0}, c.linear * 1e-3f);
        ExpectNear(body->AngularVelocity(), {0, c.angular, 0}, c.angular * 1e-3f);
    }
}

TEST_F(BodyTest, RelativeForcesUseTheBodysRotation) {
    Rigidbody* body = BodyBox("Body", {}, {1, 1, 1}, false, false);
    body->GetTransform()->SetEulerAngles({0, 90, 0});  // +Z turns toward +X
    // The turn maps the local push (0, 0, 2) to (2, 0, 0) in the world; without it the speed would
    // appear on z.
    body->AddRelativeForce({0, 0, 2}, ForceMode::VelocityChange);
    Step();
    ExpectNear(body->Velocity(), {2, 0, 0}, 1e-4f);
}

TEST_F(BodyTest, PositiveYawRateTurnsForwardTowardRight) {
    Rigidbody* body = BodyBox("Body", {}, {1, 1, 1}, false, false);
    body->SetAngularDrag(0);
    body->SetAngularVelocity({0, 0.5f, 0});
    Step(50);  // one second
    const Vector3 forward = body->GetTransform()->Forward();
    EXPECT_NEAR(forward.x, std::sin(0.5f), 1e-2f);
    EXPECT_NEAR(forward.z, std::cos(0.5f), 1e-2f);
}

TEST_F(BodyTest, KinematicBodiesIgnoreForces) {
    Rigidbody* body = BodyBox("Body", {1, 2, 3}, {1, 1, 1}, /*kinematic=*/true);
    body->AddForce({0, 100, 0}, ForceMode::VelocityChange);
    body->AddTorque({0, 100, 0}, ForceMode::VelocityChange);
    // The centre lies one unit below the body and well within the radius of 5, so a dynamic body
    // would be thrown upward.
    body->AddExplosionForce(100, {1, 1, 3}, 5);
    Step(3);
    EXPECT_EQ(body->Velocity(), Vector3(0, 0, 0));
    EXPECT_EQ(body->AngularVelocity(), Vector3(0, 0, 0));
    EXPECT_EQ(body->GetTransform()->Position(), Vector3(1, 2, 3));
}

// Leaving the simulation freezes the velocity without clearing it. The push made meanwhile is
// dropped, not queued: after reactivation y stays at 7 and x advances by a single step, 0.02.
TEST_F(BodyTest, InactiveBodyLeavesTheSimulationAndKeepsItsVelocity) {
    Rigidbody* body = BodyBox("Body", {0, 0, 0}, {1, 1, 1}, false, /*gravity=*/false);
    body->SetVelocity({1, 0, 0});
    body->Owner()->SetActive(false);
    EXPECT_FALSE(body->IsSimulated());
    body->AddForce({0, 50, 0}, ForceMode::VelocityChange);  // ignored while out
    Step(5);
    EXPECT_EQ(body->GetTransform()->Position(), Vector3(0, 0, 0));
    EXPECT_EQ(body->Velocity(), Vector3(1, 0, 0));
    body->GetTransform()->SetPosition({0, 7, 0});
    body->Owner()->SetActive(true);
    Step();
    ExpectNear(body->GetTransform()->Position(), {0.02f, 7, 0}, 1e-4f);
    ExpectNear(body->Velocity(), {1, 0, 0}, 1e-4f);
}

TEST_F(BodyTest, WritingAnAncestorOrReparentingTeleportsTheBodyAndKeepsItsVelocity) {
    engine::SceneObject* holder = Object("Holder", {0, 0, 0});
    Rigidbody* body = BodyBox("Body", {0, 0, 0}, {1, 1, 1}, false, false, holder);
    body->SetVelocity({1, 0, 0});
    Step();
    holder->GetTransform()->SetPosition({0, 10, 0});
    Step();
    ExpectNear(body->GetTransform()->Position(), {0.04f, 10, 0}, 1e-4f);
    ExpectNear(body->Velocity(), {1, 0, 0}, 1e-4f);

    // Moved one level up keeping its world pose: no jump.
    body->Owner()->SetParent(nullptr, true);
    Step();
    ExpectNear(body->GetTransform()->Position(), {0.06f, 10, 0}, 1e-4f);
    // Re-parented keeping the local pose: it jumps with the new parent.
    engine::SceneObject* other = Object("Other", {100, 0, 0});
    body->Owner()->SetParent(other, false);
    Step();
    ExpectNear(body->GetTransform()->Position(), {100.08f, 10, 0}, 1e-3f);
}

TEST_F(BodyTest, NestedBodiesSimulateOnTheirOwn) {
    Rigidbody* door = BodyBox("Door", {0, 0, 0}, {4, 4, 0.2f}, /*kinematic=*/true);
    Rigidbody* piece = BodyBox("Piece", {0, 0, 5}, {0.5f, 0.5f, 0.5f}, false, /*gravity=*/true, door->Owner());
    Step(10);
    EXPECT_EQ(door->GetTransform()->Position(), Vector3(0, 0, 0));
    // Ten steps of free fall cover about 0.2, so -0.1 leaves a margin while still proving that the
    // piece falls although its parent stands still.
    EXPECT_LT(piece->GetTransform()->Position().y, -0.1f);
    // Each collider belongs to the nearest body.
    EXPECT_EQ(piece->GetComponent<engine::BoxCollider>()->AttachedRigidbody(), piece);
    EXPECT_EQ(door->GetComponent<engine::BoxCollider>()->AttachedRigidbody(), door);
    engine::RaycastHit hit;
    // At z = 5 the ray passes far from the door, which is 0.2 thick around z = 0, so the piece is
    // what it can hit.
    ASSERT_TRUE(engine::Physics::Raycast({0, 10, 5}, Vector3::Down(), &hit));
    EXPECT_EQ(hit.GetRigidbody(), piece);
}

// The parent travels -10 * 0.1 s = -1 on z. If the child simply followed its parent's transform,
// it would end at 4 instead of 5.
TEST_F(BodyTest, MovingADynamicParentDoesNotDragItsChildBody) {
    Rigidbody* parent = BodyBox("Parent", {0, 0, 0}, {1, 1, 1}, false, false);
    Rigidbody* child = BodyBox("Child", {0, 0, 5}, {1, 1, 1}, false, false, parent->Owner());
    parent->SetVelocity({0, 0, -10});
    Step(5);
    ExpectNear(parent->GetTransform()->Position(), {0, 0, -1}, 1e-3f);
    ExpectNear(child->GetTransform()->Position(), {0, 0, 5}, 1e-3f);
}

TEST_F(BodyTest, RemovingABodyLeavesItsCollidersStatic) {
    Rigidbody* body = BodyBox("Crate", {0, 3, 0});
    Step(5);
    // Kept for an exact comparison later. `body` must not be used once destroyed, which is why the
    // crate is then looked up by name.
    const float y = body->GetTransform()->Position().y;
    EXPECT_LT(y, 3.0f);
    engine::Object::DestroyImmediate(body);
    Step(5);
    engine::SceneObject* crate = engine::SceneObject::FindByName("Crate");
    EXPECT_EQ(crate->GetTransform()->Position().y, y);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 10, 0}, Vector3::Down(), &hit));
    EXPECT_EQ(hit.GetRigidbody(), nullptr);
    // The collider is still hit at the crate's top face, half a unit above its centre, but no
    // longer reports a body.
    EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
}

TEST_F(BodyTest, CentreOfMassIsAutomaticUntilWrittenAndThenStays) {
    engine::SceneObject* o = Object("Bike", {0, 0, 0});
    Box(o, {1, 1, 1}, {0, 1, 0});
    auto* body = o->AddComponent<Rigidbody>();
    ExpectNear(body->CenterOfMass(), {0, 1, 0}, 1e-5f);
    engine::SceneObject* tail = Object("Tail", {0, 0, 0}, o);
    Box(tail, {1, 1, 1}, {0, -1, 0});
    // Two equal boxes centred at y = 1 and y = -1 balance at 0, so a collider on a child object
    // counts and the centre is worked out again when one is added.
    ExpectNear(body->CenterOfMass(), {0, 0, 0}, 1e-5f);

    body->SetCenterOfMass({0, -0.3f, 0.5f});
    // Another collider high above would pull an automatic centre upward; the written one must
    // ignore it.
    Box(Object("More", {0, 3, 0}, o));
    Step();
    EXPECT_EQ(body->CenterOfMass(), Vector3(0, -0.3f, 0.5f));
    o->GetTransform()->SetEulerAngles({0, 90, 0});
    // The quarter turn carries the local z offset of 0.5 to world x. The current position is added
    // because the step may have moved the bike.
    ExpectNear(body->WorldCenterOfMass(), o->GetTransform()->Position() + Vector3(0.5f, -0.3f, 0), 1e-4f);
}

// The push is 100 * (1 - distance / 10): 50 at distance 5, 20 at 8 and none at 11. Distance is
// measured to the body's position; measured to the near face of the unit box, the case at 5 would
// give 55. At the centre there is no outward direction, so up is used.
TEST_F(BodyTest, ExplosionFallsOffLinearlyToTheRadius) {
    struct Case {
        Vector3 position;
        Vector3 expected;  // Δv for an impulse of 100 on mass 1, radius 10, centred at the origin
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 100, 0}},    // at the centre: straight up
        {{5, 0, 0}, {50, 0, 0}},     // half way: half the force, outward
        {{0, 0, -8}, {0, 0, -20}},
        {{11, 0, 0}, {0, 0, 0}},     // beyond the radius
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.ToString());
        ResetAll();
        Rigidbody* body = BodyBox("Piece", c.position, {1, 1, 1}, false, false);
        body->AddExplosionForce(100, {0, 0, 0}, 10, ForceMode::Impulse);
        Step();
        ExpectNear(body->Velocity(), c.expected, 1e-3f);
    }
}

// The freeze must hold against a written velocity of 3 and gravity on y, and against a direct push
// on the spin. The free x axis still moves 1 * 0.2 s = 0.2.
TEST_F(BodyTest, ConstraintsFreezeWorldAxes) {
    Rigidbody* body = BodyBox("Body", {0, 5, 0}, {1, 1, 1}, false, /*gravity=*/true);
    body->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    body->SetVelocity({1, 3, 0});
    body->AddTorque({5, 5, 5}, ForceMode::VelocityChange);
    Step(10);
    ExpectNear(body->GetTransform()->Position(), {0.2f, 5, 0}, 1e-3f);
    ExpectNear(body->AngularVelocity(), {0, 0, 0}, 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(body->GetTransform()->Rotation(), Quaternion::Identity()), 0.0f, 1e-2f);
}

TEST_F(BodyTest, DragDividesTheVelocityEachStep) {
    Rigidbody* body = BodyBox("Body", {}, {1, 1, 1}, false, false);
    body->SetDrag(1);
    body->SetVelocity({10, 0, 0});
    Step();
    // Drag divides by 1 + drag * step time, giving 9.804. Multiplying by 1 - 0.02 would give 9.8,
    // which the tolerance of 0.001 tells apart.
    EXPECT_NEAR(body->Velocity().x, 10 / 1.02f, 1e-3f);
}

// Both the global gravity and the body's flag may change after the body exists, and the next step
// must use the new values: -20 * 0.02 = -0.4 first, then 10 * 0.02 = 0.2 along z for the body that
// had been floating.
TEST_F(BodyTest, GravityComesFromTheSettingsAndTheBodysFlag) {
    engine::PhysicsSettings::SetGravity({0, -20, 0});
    Rigidbody* falling = BodyBox("Falling", {0, 0, 0});
    Rigidbody* floating = BodyBox("Floating", {10, 0, 0}, {1, 1, 1}, false, /*gravity=*/false);
    Step();
    ExpectNear(falling->Velocity(), {0, -0.4f, 0}, 1e-4f);
    ExpectNear(floating->Velocity(), {0, 0, 0}, 1e-6f);
    floating->SetUseGravity(true);
    engine::PhysicsSettings::SetGravity({0, 0, 10});
    Step();
    ExpectNear(floating->Velocity(), {0, 0, 0.2f}, 1e-4f);
}

// Bullet by default puts bodies at rest to sleep, and a sleeping body could ignore the push.
// Without friction the crate would move 3 * 0.02 = 0.06 in the step; the limit of 0.03 leaves room
// for what friction takes.
TEST_F(BodyTest, BodiesNeverSleep) {
    engine::SceneObject* ground = StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    (void)ground;
    Rigidbody* body = BodyBox("Crate", {0, 0.5f, 0});
    Step(200);  // long at rest
    body->AddForce({0, 0, 3}, ForceMode::VelocityChange);
    Step();
    EXPECT_GT(body->GetTransform()->Position().z, 0.03f);
}

// The second attempt returns null and leaves the first body in place as the only one.
TEST_F(BodyTest, ASecondBodyOnOneObjectIsRefused) {
    engine::LogCapture capture;
    engine::SceneObject* o = Object("Twice");
    EXPECT_NE(o->AddComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(o->AddComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(o->GetComponents<Rigidbody>().size(), 1u);
}

// A refused write leaves the earlier value as it was.
TEST_F(BodyTest, InvalidValuesAreRefused) {
    engine::LogCapture capture;
    Rigidbody* body = BodyBox("Body", {});
    body->SetMass(-1);
    // NaN compares false with everything, so a plain check for a negative mass would let it
    // through.
    body->SetMass(std::nanf(""));
    body->SetDrag(-2);
    body->SetVelocity({std::nanf(""), 0, 0});
    body->AddForce({INFINITY, 0, 0});
    EXPECT_EQ(body->Mass(), 1.0f);
    EXPECT_EQ(body->Drag(), 0.0f);
    EXPECT_EQ(body->Velocity(), Vector3(0, 0, 0));
    // A bad force would show only when the step applies it, so the position is checked afterwards.
    Step();
    EXPECT_TRUE(std::isfinite(body->GetTransform()->Position().x));
    EXPECT_TRUE(capture.Contains("mass", engine::LogLevel::Error));
}

TEST_F(PhysicsTest, BodyParametersReachBulletOnlyWhenTheyChange) {
    StaticBox("Ground", {0, -0.5f, 0}, {100, 1, 100});
    Rigidbody* body = BodyBox("Crate", {0, 0.5f, 0});
    Step();
    // The const is cast away so that the test can plant its mark in Bullet's body. The same
    // pointer is read to the end, so it also relies on the Bullet body staying in place through
    // the changes below.
    auto* bt = const_cast<btRigidBody*>(engine::detail::PhysicsWorld::Current().BulletBodyOf(body));
    ASSERT_NE(bt, nullptr);
    // A mark on Bullet's own state that a re-application of the parameters would undo.
    bt->setLinearFactor(btVector3(1, 0.5f, 1));
    body->GetTransform()->SetPosition({0, 0.6f, 0});  // teleports, a query syncs it
    engine::Physics::Raycast({0, 5, 0}, {0, -1, 0});
    Step(3);
    EXPECT_FLOAT_EQ(bt->getLinearFactor().y(), 0.5f);
    EXPECT_FLOAT_EQ(bt->getInvMass(), 1.0f);

    body->SetMass(4.0f);  // a change: everything is handed over again
    Step();
    EXPECT_FLOAT_EQ(bt->getLinearFactor().y(), 1.0f);
    // Bullet stores the inverse: a mass of 4 becomes 0.25.
    EXPECT_FLOAT_EQ(bt->getInvMass(), 0.25f);
    body->SetConstraints(RigidbodyConstraints::FreezePositionY);
    engine::Physics::Raycast({0, 5, 0}, {0, -1, 0});
    // No step has run since the constraint was set, so the query itself must hand the change over.
    EXPECT_FLOAT_EQ(bt->getLinearFactor().y(), 0.0f);
    engine::PhysicsSettings::SetGravity({0, -1, 0});
    Step();
    // Bullet reports gravity as an acceleration, so the mass of 4 does not scale it.
    EXPECT_FLOAT_EQ(bt->getGravity().y(), -1.0f);
}

}  // namespace
}  // namespace physicstest
