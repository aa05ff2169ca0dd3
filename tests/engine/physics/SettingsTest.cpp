// Physics settings and the components' field tables (what templates and scripts see).

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

using engine::PhysicsSettings;

class SettingsTest : public PhysicsTest {};

// A pair of layers has one answer whichever way it is asked: the pair is cleared as (3, 7) and
// read back as (7, 3). The mask of layer 3 must then be every layer minus the single bit of 7, so
// clearing a pair may not disturb other bits of the row.
TEST_F(SettingsTest, TheCollisionMatrixIsSymmetric) {
    EXPECT_TRUE(PhysicsSettings::LayersCollide(3, 7));
    PhysicsSettings::SetLayersCollide(3, 7, false);
    EXPECT_FALSE(PhysicsSettings::LayersCollide(7, 3));
    EXPECT_EQ(PhysicsSettings::CollisionMask(3), engine::Layers::AllLayers & ~engine::Layers::MaskOf(7));

    std::array<engine::LayerMask, engine::Layers::Count> rows;
    rows.fill(engine::Layers::AllLayers);
    // Row 2 still allows layer 1, so the two rows disagree. A pair collides only when both rows
    // allow it, which is why both query orders below must say no. Installing the whole table also
    // replaces the earlier 3/7 exclusion.
    rows[1] &= ~engine::Layers::MaskOf(2);  // only one row says no
    PhysicsSettings::SetCollisionMatrix(rows);
    EXPECT_FALSE(PhysicsSettings::LayersCollide(1, 2));
    EXPECT_FALSE(PhysicsSettings::LayersCollide(2, 1));
    EXPECT_TRUE(PhysicsSettings::LayersCollide(3, 7));

    engine::LogCapture capture;
    PhysicsSettings::SetLayersCollide(-1, 40, false);
    EXPECT_FALSE(PhysicsSettings::LayersCollide(-1, 0));
    EXPECT_TRUE(capture.Contains("0..31", engine::LogLevel::Error));
    PhysicsSettings::Reset();
    EXPECT_TRUE(PhysicsSettings::LayersCollide(1, 2));
    EXPECT_EQ(PhysicsSettings::Gravity(), Vector3(0, -9.81f, 0));
}

TEST_F(SettingsTest, PhysicsComponentsAreKnownByName) {
    engine::RegisterPhysicsComponents();
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"}) {
        SCOPED_TRACE(name);
        const engine::ComponentType* type = engine::ComponentRegistry::Find(name);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->CanCreate());
    }
    // AddComponent by name returns a general component pointer, so the cast proves that the
    // registered name builds a real BoxCollider.
    engine::SceneObject* o = Object("ByName");
    EXPECT_NE(dynamic_cast<engine::BoxCollider*>(o->AddComponent("BoxCollider")), nullptr);
}

TEST_F(SettingsTest, FieldTableWritesOfAHeldTreeApplyWhenItIsReleased) {
    // Nothing in the held tree is live yet, so the field writes below go in before the release and
    // must be picked up by it.
    engine::HeldTree tree("Crate");
    auto* box = tree.Root()->AddComponent<engine::BoxCollider>();
    auto* body = tree.Root()->AddComponent<engine::Rigidbody>();
    const engine::TypeInfo& boxInfo = engine::TypeInfoOf<engine::BoxCollider>();
    const engine::TypeInfo& bodyInfo = engine::TypeInfoOf<engine::Rigidbody>();
    ASSERT_NE(boxInfo.Find("size"), nullptr);
    ASSERT_NE(boxInfo.Find("isTrigger"), nullptr);  // from the Collider table
    *boxInfo.Find("size")->As<Vector3>(box) = {1, 4, 1};
    ASSERT_TRUE(boxInfo.Find("isTrigger")->Set(box, true));
    ASSERT_TRUE(bodyInfo.Find("useGravity")->Set(body, false));
    ASSERT_TRUE(bodyInfo.Find("mass")->Set(body, 3.0));
    ASSERT_TRUE(bodyInfo.Find("isKinematic")->Set(body, true));
    for (const char* f : {"drag", "angularDrag", "constraints", "centerOfMass", "automaticCenterOfMass"}) {
        EXPECT_NE(bodyInfo.Find(f), nullptr) << f;
    }
    tree.Release();

    EXPECT_TRUE(box->IsTrigger());
    EXPECT_EQ(body->Mass(), 3.0f);
    engine::RaycastHit hit;
    // The box is 4 high and centred on the origin, so its top is at y = 2 and a ray from y = 5
    // travels 3.
    ASSERT_TRUE(engine::Physics::Raycast({0, 5, 0}, Vector3::Down(), &hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);  // the 4-high box
    // The same ray misses once triggers are ignored, which shows that the isTrigger write reached
    // the physics shape and not just the component's field.
    EXPECT_FALSE(engine::Physics::Raycast({0, 5, 0}, Vector3::Down(), nullptr, 10, engine::Layers::AllLayers,
                                          engine::QueryTriggerInteraction::Ignore));
    Step(5);
    EXPECT_EQ(tree.Root()->GetTransform()->Position(), Vector3(0, 0, 0));  // kinematic

    // A write to a live component through the table applies by the next step.
    *boxInfo.Find("size")->As<Vector3>(box) = {1, 8, 1};
    // The write goes straight through a pointer with no setter to notice it, so a step has to run
    // before the query. The top is now at y = 4 and the distance is 5 - 4 = 1.
    Step();
    ASSERT_TRUE(engine::Physics::Raycast({0, 5, 0}, Vector3::Down(), &hit));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace physicstest
