// Ray casts: nearest and all hits, masks, triggers, origins inside colliders, edge
// arguments, inactive and disabled colliders, compound children, and syncing.

#include <cmath>
#include <memory>

#include "engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::SceneObject;

// Casts rays at scenes whose geometry is simple enough to work out each hit by hand, then compares
// names, distances and points with those numbers. The fixture rebuilds a row of seven differently
// shaped colliders before each of its tests, and the tests change that row, the settings or the
// poses and cast again. Names reduces a hit list to owner names in the order returned, so one
// comparison checks both which colliders were hit and that the nearest comes first. Several tests
// cast right after a change with no Step between, because queries must see the change at once.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.GetCollider()->Owner()->Name());
    return out;
}

// Fills in vertices but no triangles, so it serves as input for a convex collider, not as a
// surface mesh.
std::shared_ptr<engine::ColliderMesh> CubeMesh(float half) {
    auto mesh = std::make_shared<engine::ColliderMesh>();
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign of x, y and z, which yields each corner once. For i =
        // 5 (binary 101) the corner is (half, -half, half).
        mesh->vertices.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    }
    return mesh;
}

// Two triangles share the diagonal from vertex 0 to vertex 2 and have the same winding, so the
// whole quad faces one way. That gives the case that hits it from behind a definite back side.
std::shared_ptr<engine::ColliderMesh> Quad(float half) {  // in the local XY plane
    auto mesh = std::make_shared<engine::ColliderMesh>();
    mesh->vertices = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// A row of colliders along +Z: a box, a trigger box, a box on layer 1, a sphere, a
// capsule, a non-convex quad and a convex cube.
class RaycastTest : public PhysicsTest {
protected:
    // The base SetUp has to run first, since it resets the engine and would discard objects
    // created before it. Centres are 5 apart and no shape reaches more than 1 from its centre
    // along z, so the gaps leave room for rays that start or end between two neighbours.
    void SetUp() override {
        PhysicsTest::SetUp();
        StaticBox("A", {0, 0, 5}, {1, 1, 1});
        StaticBox("B", {0, 0, 10}, {1, 1, 1})->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
        StaticBox("C", {0, 0, 15}, {1, 1, 1})->SetLayer(1);
        Object("Sphere", {0, 0, 20})->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        auto* capsule = Object("Capsule", {0, 0, 25})->AddComponent<engine::CapsuleCollider>();
        // Direction 2 lays the capsule along z. Its height of 2 includes the round ends, so it
        // spans z = 24 to 26 and the ray enters at 24.
        capsule->SetDirection(2);
        capsule->SetHeight(2);
        capsule->SetRadius(0.5f);
        Object("Quad", {0, 0, 30})->AddComponent<engine::MeshCollider>()->SetMesh(Quad(1));
        auto* hull = Object("Hull", {0, 0, 35})->AddComponent<engine::MeshCollider>();
        hull->SetMesh(CubeMesh(0.5f));
        hull->SetConvex(true);
    }
};

// One call's arguments with the owner names it should return, nearest first. An empty list means
// that the single-hit query must report a miss as well.
struct RayCase {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    float maxDistance;
    engine::LayerMask mask;
    QueryTriggerInteraction triggers;
    std::vector<std::string> expected;
};

// The limits follow from the front faces: A starts at 5 - 0.5 = 4.5, so a reach of 4.4 finds
// nothing, while 12 takes in B at 9.5 but not C at 14.5. A solid shape that contains the origin is
// left out: from z = 20.2 the sphere, which ends at 20.5, is skipped and the capsule at 24 is the
// first hit.
TEST_F(RaycastTest, AllHitsTable) {
    const float inf = engine::Mathf::Infinity;
    const engine::LayerMask all = engine::Layers::AllLayers;
    const auto global = QueryTriggerInteraction::UseGlobal;
    const std::vector<std::string> everything = {"A", "B", "C", "Sphere", "Capsule", "Quad", "Hull"};
    const RayCase cases[] = {
        {"everything, nearest first", {0, 0, 0}, {0, 0, 1}, inf, all, global, everything},
        {"direction is normalised", {0, 0, 0}, {0, 0, 7}, inf, all, global, everything},
        {"limited distance", {0, 0, 0}, {0, 0, 1}, 12, all, global, {"A", "B"}},
        {"distance short of the first", {0, 0, 0}, {0, 0, 1}, 4.4f, all, global, {}},
        {"mask of layer 1 only", {0, 0, 0}, {0, 0, 1}, inf, engine::Layers::MaskOf(1), global, {"C"}},
        {"triggers ignored", {0, 0, 0}, {0, 0, 1}, 16, all, QueryTriggerInteraction::Ignore, {"A", "C"}},
        {"triggers collide", {0, 0, 0}, {0, 0, 1}, 16, all, QueryTriggerInteraction::Collide, {"A", "B", "C"}},
        {"origin inside a box", {0, 0, 5}, {0, 0, 1}, 10, all, global, {"B", "C"}},
        {"origin inside a sphere", {0, 0, 20.2f}, {0, 0, 1}, 6, all, global, {"Capsule"}},
        {"origin inside a capsule", {0, 0, 25.7f}, {0, 0, 1}, 6, all, global, {"Quad"}},
        {"origin inside a convex mesh", {0, 0, 35}, {0, 0, 1}, 6, all, global, {}},
        {"a mesh surface is hit from behind", {0, 0, 33}, {0, 0, -1}, 4, all, global, {"Quad"}},
        {"backwards", {0, 0, 12}, {0, 0, -1}, inf, all, global, {"B", "A"}},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, inf, all, global, {}},
        {"zero distance", {0, 0, 0}, {0, 0, 1}, 0, all, global, {}},
        {"negative distance", {0, 0, 0}, {0, 0, 1}, -5, all, global, {}},
        {"NaN distance", {0, 0, 0}, {0, 0, 1}, std::nanf(""), all, global, {}},
        {"missing sideways", {3, 0, 0}, {0, 0, 1}, inf, all, global, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(Physics::RaycastAll(c.origin, c.direction, c.maxDistance, c.mask, c.triggers)), c.expected);
        RaycastHit hit;
        // The single-hit query gets the same arguments, so it must agree with the list on whether
        // there is a hit and on which collider is nearest.
        const bool any = Physics::Raycast(c.origin, c.direction, &hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(any, !c.expected.empty());
        if (any) {
            EXPECT_EQ(hit.GetCollider()->Owner()->Name(), c.expected.front());
        }
    }
}

TEST_F(RaycastTest, HitsCarryPointNormalDistanceAndTheirEntry) {
    struct Entry {
        const char* name;
        float distance;
    };
    // With the origin at zero and a unit direction along z, a hit's distance equals its point's z,
    // so one number serves both checks. Sphere gives 20 - 0.5 = 19.5, and Quad has no thickness
    // and gives its own 30.
    const Entry entries[] = {{"A", 4.5f},        {"B", 9.5f},     {"C", 14.5f}, {"Sphere", 19.5f},
                             {"Capsule", 24.0f}, {"Quad", 30.0f}, {"Hull", 34.5f}};
    const auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    // A fatal check, because the loop indexes entries by the number of hits and would read past
    // the array if there were more.
    ASSERT_EQ(hits.size(), std::size(entries));
    for (size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_NEAR(hits[i].distance, entries[i].distance, 2e-3f);
        EXPECT_NEAR(hits[i].point.z, entries[i].distance, 2e-3f);
        // Only the axis is checked for the whole row; the sign is checked below for the box alone.
        EXPECT_NEAR(std::fabs(hits[i].normal.z), 1.0f, 1e-3f);
        EXPECT_EQ(hits[i].GetTransform(), hits[i].GetCollider()->GetTransform());
        EXPECT_EQ(hits[i].GetRigidbody(), nullptr);
    }
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);  // facing the ray
}

TEST_F(RaycastTest, ADownRayFindsTheGroundFromAbove) {
    // The centre at y = -0.5 and a height of 1 put the top face at y = 0, so a ray from y = 3
    // travels exactly 3 and one limited to 2.9 stops short. At z = 50 the road lies clear of the
    // fixture's row.
    StaticBox("Road", {0, -0.5f, 50}, {10, 1, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 3, 50}, Vector3::Down(), &hit, 10));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({1, 3, 50}, Vector3::Down(), nullptr, 2.9f));
}

// Both queries leave out the mask and the trigger mode, so the settings alone decide. A reach of
// 16 covers A, B and C: turning trigger hits off drops B, and ignoring layer 1 drops C.
TEST_F(RaycastTest, TheSettingsDecideDefaultTriggerHitsAndDefaultMask) {
    engine::PhysicsSettings::SetQueriesHitTriggers(false);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 16)), (std::vector<std::string>{"A", "C"}));
    engine::PhysicsSettings::SetQueriesHitTriggers(true);
    engine::PhysicsSettings::SetRaycastIgnored(1, true);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 16)), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(engine::Layers::Includes(Physics::DefaultRaycastLayers(), 1));
    EXPECT_TRUE(engine::Layers::Includes(Physics::DefaultRaycastLayers(), 0));
}

// Covers three ways for a collider to leave queries: a deactivated object, a disabled component
// and a destroyed component.
TEST_F(RaycastTest, InactiveAndDisabledCollidersAreNeverHit) {
    SceneObject::FindByName("A")->SetActive(false);
    SceneObject::FindByName("B")->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 16)), (std::vector<std::string>{"C"}));
    SceneObject::FindByName("C")->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    engine::Object::DestroyImmediate(SceneObject::FindByName("Sphere")->GetComponent<engine::SphereCollider>());
    // A reach of 21 passes the sphere's former front at 19.5 but ends before the capsule at 24, so
    // an empty result shows that the sphere is gone.
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 21)), (std::vector<std::string>{}));
}

// The changes build on one another, so each expected distance includes the earlier ones. The first
// is 2 - 0.5 = 1.5.
TEST_F(RaycastTest, ChangesApplyToTheNextQueryWithoutAStep) {
    SceneObject* a = SceneObject::FindByName("A");
    a->GetTransform()->SetPosition({0, 0, 2});  // a teleport
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    // Half of the new depth is 1.5, which brings the front face to 2 - 1.5 = 0.5.
    a->GetComponent<engine::BoxCollider>()->SetSize({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
    // The scale halves the depth of 3 to 1.5, so the front face moves back to 2 - 0.75 = 1.25.
    a->GetTransform()->SetLocalScale({1, 1, 0.5f});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 1.25f, 1e-3f);
    // The scaled centre lies at 2 + 0.5 = 2.5, and 2.5 - 0.75 = 1.75.
    a->GetComponent<engine::BoxCollider>()->SetCenter({0, 0, 1});  // half a unit in world
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 1.75f, 1e-3f);
    // A is still the nearest collider, but a mask of layer 0 no longer includes it, so the ray
    // goes on to B.
    a->SetLayer(3);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 20, engine::Layers::MaskOf(0)));
    EXPECT_EQ(hit.GetCollider()->Owner()->Name(), "B");
    // B was hit as a trigger just before. Ignoring triggers now finds it only if the query sees
    // the cleared flag.
    SceneObject::FindByName("B")->GetComponent<engine::BoxCollider>()->SetIsTrigger(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 20, engine::Layers::MaskOf(0),
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.GetCollider()->Owner()->Name(), "B");
}

// The ray comes from z = 45 towards -z. Head's near face is at 41 + 0.25 = 41.25 and Monster's at
// 40.5, and the reach of 6 ends at z = 39, before the row's Hull. Both hits name the parent's
// body, while each keeps the transform of its own collider.
TEST_F(RaycastTest, CompoundChildrenAreReportedOneByOne) {
    SceneObject* monster = Object("Monster", {0, 0, 40});
    Box(monster, {1, 2, 1});
    SceneObject* head = Object("Head", {0, 0, 1}, monster);
    Box(head, {0.5f, 0.5f, 0.5f})->SetIsTrigger(true);
    auto* body = monster->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    const auto hits = Physics::RaycastAll({0, 0, 45}, {0, 0, -1}, 6);
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"Head", "Monster"}));
    EXPECT_EQ(hits[0].GetRigidbody(), body);
    EXPECT_EQ(hits[1].GetRigidbody(), body);
    EXPECT_EQ(hits[0].GetTransform(), head->GetTransform());
    EXPECT_NEAR(hits[0].distance, 45 - 41.25f, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 4.5f, 1e-3f);
}

// Expected distances come from the scaled shape. The sphere's radius becomes 0.5 * 3 = 1.5, so
// from x = 90 it is hit at 98.5 - 90 = 8.5. A capsule scaled by 2 along y is 4 high with its top
// at y = 2, hit from y = 10 after 8. A mirrored box centre moves from x = 102 to 98, under a ray
// that otherwise misses.
TEST_F(RaycastTest, ShapesFollowNonUniformAndNegativeScale) {
    struct Case {
        const char* name;
        Vector3 scale;
        Vector3 origin;
        Vector3 direction;
        float distance;  // expected, or -1 for a miss
    };
    // Each shape sits alone at x = 100 (the row above stays out of the way).
    const Case cases[] = {
        {"box stretched along x", {3, 1, 1}, {90, 0, 0}, {1, 0, 0}, 8.5f},
        {"box centre mirrored", {-1, 1, 1}, {100 - 2, 5, 0}, {0, -1, 0}, 4.5f},
        {"box centre not mirrored", {1, 1, 1}, {100 - 2, 5, 0}, {0, -1, 0}, -1},
        {"sphere takes the largest axis", {1, 3, 1}, {90, 0, 0}, {1, 0, 0}, 8.5f},
        {"capsule radius from the cross axes", {2, 1, 1}, {90, 0, 0}, {1, 0, 0}, 9.0f},
        {"capsule height from its own axis", {1, 2, 1}, {100, 10, 0}, {0, -1, 0}, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases all build at the same place, so each needs a fresh engine or the previous
        // shape would be hit too. This also removes the fixture's row.
        ResetAll();
        SceneObject* o = Object("Shape", {100, 0, 0});
        const std::string name = c.name;
        // The case name selects the shape by its prefix, and "centre" in it selects the offset
        // box, so renaming a case can change what is built.
        if (name.rfind("box", 0) == 0) {
            Box(o, {1, 1, 1}, {2, 0, 0});
            o->GetComponent<engine::BoxCollider>()->SetCenter(name.find("centre") != std::string::npos
                                                                  ? Vector3(2, 0, 0)
                                                                  : Vector3(0, 0, 0));
        } else if (name.rfind("sphere", 0) == 0) {
            o->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        } else {
            auto* capsule = o->AddComponent<engine::CapsuleCollider>();
            capsule->SetRadius(0.5f);
            capsule->SetHeight(2);  // along y
        }
        o->GetTransform()->SetLocalScale(c.scale);
        RaycastHit hit;
        const bool any = Physics::Raycast(c.origin, c.direction, &hit, 50);
        if (c.distance < 0) {
            EXPECT_FALSE(any);
        } else {
            ASSERT_TRUE(any);
            EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
        }
    }
}

// Moves a body in FixedUpdate, then casts down onto it from just above its new place.
class Prober : public engine::ScriptComponent {
public:
    explicit Prober(engine::Rigidbody* body) : body_(body) {}
    std::vector<bool> hits;
    // The number of results so far doubles as the step index, giving x = 0, 10, 20 and so on. The
    // places are far enough apart that a query still using the previous pose would miss.
    void FixedUpdate() override {
        const Vector3 place{hits.size() * 10.0f, 0, 60};
        body_->GetTransform()->SetPosition(place);
        // The box is 0.5 high, so its top lies 0.35 - 0.25 = 0.1 below the origin, which is the
        // full length of the ray. Changing the box size or the offset means changing the reach
        // too. The mask requires the body to be on layer 1.
        hits.push_back(Physics::Raycast(place + Vector3(0, 0.35f, 0), Vector3::Down(), nullptr, 0.1f,
                                        engine::Layers::MaskOf(1)));
    }

private:
    engine::Rigidbody* body_;
};

TEST_F(RaycastTest, ATeleportInAFixedStepIsSeenByAQueryInTheSameStep) {
    // Neither kinematic nor affected by gravity: a dynamic body that starts far from the probed
    // places, so a hit has to come from the teleport.
    engine::Rigidbody* body = BodyBox("Monster", {0, 50, 0}, {0.5f, 0.5f, 0.5f}, false, false);
    body->Owner()->SetLayer(1);
    auto* prober = Object("Prober")->AddComponent<Prober>(body);
    Step(4);  // fixed updates begin after Start
    EXPECT_EQ(prober->hits, (std::vector<bool>{true, true, true}));
}

// Uses the plain PhysicsTest fixture, so the row of shapes is absent and Ground lies under every
// ray cast here.
TEST_F(PhysicsTest, ARayCastAfterMovingOneOfManyObjectsSeesItsNewPose) {
    StaticBox("Ground", {0, -0.5f, 0}, {400, 1, 400});
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < 40; ++i) {
        // Body i stands at x = 3i with its top at y = 1, so a ray down at x = 30 meets Body10.
        // Being kinematic, the bodies do not fall during the step.
        bodies.push_back(BodyBox("Body" + std::to_string(i), {i * 3.0f, 0.5f, 0}, {1, 1, 1}, /*kinematic=*/true));
    }
    // A road segment: a root without colliders and static pieces below it.
    SceneObject* segment = Object("Segment", {0, 0, 50});
    for (int i = 0; i < 5; ++i) StaticBox("Piece" + std::to_string(i), {i * 2.0f, 0.5f, 0}, {1, 1, 1}, segment);
    // One step runs before the first query, so the later moves change objects the simulation has
    // already stepped with.
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({30, 5, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.GetCollider()->Owner()->Name(), "Body10");

    // Each step-less write is seen by the very next query, before and after others.
    bodies[10]->GetTransform()->SetPosition({30, 0.5f, 20});
    // Both ends of the move are checked: the old place must be empty down to Ground, and the new
    // one must hold the body.
    ASSERT_TRUE(Physics::Raycast({30, 5, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.GetCollider()->Owner()->Name(), "Ground");
    ASSERT_TRUE(Physics::Raycast({30, 5, 20}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.GetCollider()->Owner()->Name(), "Body10");
    bodies[11]->GetTransform()->SetPosition({30, 2.5f, 20});  // now on top of it
    // Body11 now spans y = 2 to 3, above Body10's top at 1, so it is the nearer hit from y = 5.
    ASSERT_TRUE(Physics::Raycast({30, 5, 20}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.GetCollider()->Owner()->Name(), "Body11");

    // Moving the segment's root moves its static pieces.
    segment->GetTransform()->SetPosition({0, 0, 80});
    // Piece2 has local x = 2 * 2 = 4, so this ray passes through its old place and the next one
    // through its new place, 30 further along z.
    ASSERT_TRUE(Physics::Raycast({4, 5, 50}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.GetCollider()->Owner()->Name(), "Ground");
    ASSERT_TRUE(Physics::Raycast({4, 5, 80}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.GetCollider()->Owner()->Name(), "Piece2");
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);

    // A collider destroyed between two queries is gone from the second.
    engine::Object::DestroyImmediate(bodies[11]->Owner());
    // Body10 was hidden under Body11 and becomes the nearest hit again, with no step in between.
    ASSERT_TRUE(Physics::Raycast({30, 5, 20}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.GetCollider()->Owner()->Name(), "Body10");
}

}  // namespace
}  // namespace physicstest
