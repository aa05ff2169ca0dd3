// Mesh colliders: replacing the mesh, convex and non-convex meshes on bodies, contacts
// with triangle surfaces, bad input.

#include <memory>

#include "engine/assets/Asset.h"
#include "engine/assets/Mesh.h"
#include "engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

using engine::ColliderMesh;
using engine::MeshCollider;
using engine::Physics;
using engine::RaycastHit;
using engine::SceneObject;

std::shared_ptr<ColliderMesh> Floor(float half) {  // a square in the local XZ plane
    auto mesh = std::make_shared<ColliderMesh>();
    mesh->vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    // The two triangles share the diagonal from vertex 0 to vertex 2 and have the same winding, so
    // both normals point up (+y), toward the rays cast from above.
    mesh->triangles = {0, 2, 1, 0, 3, 2};
    return mesh;
}

// Bits 0, 1 and 2 of the index choose the sign of x, y and z: i = 5 gives (half, -half, half). No
// triangles are filled in, so the result is meant for a convex collider, which needs just the
// points.
std::shared_ptr<ColliderMesh> Cube(float half) {
    auto mesh = std::make_shared<ColliderMesh>();
    for (int i = 0; i < 8; ++i) {
        mesh->vertices.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    }
    return mesh;
}

class MeshColliderTest : public PhysicsTest {};

TEST_F(MeshColliderTest, ReplacingTheMeshRebuildsTheShape) {
    auto* mesh = Object("Ground")->AddComponent<MeshCollider>();
    EXPECT_FALSE(Physics::Raycast({3, 5, 0}, Vector3::Down()));  // no mesh, no shape
    mesh->SetMesh(Floor(1));
    EXPECT_FALSE(Physics::Raycast({3, 5, 0}, Vector3::Down()));
    EXPECT_TRUE(Physics::Raycast({0.5f, 5, 0}, Vector3::Down()));
    // The ray at x = 3 misses the square of half size 1 and hits the one of half size 4, so a hit
    // shows that the old shape was replaced.
    mesh->SetMesh(Floor(4));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, Vector3::Down(), &hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_EQ(hit.GetCollider(), mesh);
    mesh->SetMesh(nullptr);
    EXPECT_FALSE(Physics::Raycast({0.5f, 5, 0}, Vector3::Down()));
}

TEST_F(MeshColliderTest, AMeshAssetStandsInForPlainData) {
    engine::Mesh* asset = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Mesh>("", "Floor"));
    asset->SetVertices({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}});
    asset->SetSubMeshes({{0, 2, 1}, {0, 3, 2}});  // one triangle per submesh: both count

    auto* mesh = Object("Ground")->AddComponent<MeshCollider>();
    mesh->SetSharedMesh(asset);
    EXPECT_EQ(mesh->SharedMesh().Get(), asset);
    EXPECT_TRUE(Physics::Raycast({1.5f, 5, 1.5f}, Vector3::Down()));
    EXPECT_TRUE(Physics::Raycast({-1.5f, 5, -1.5f}, Vector3::Down()));
    EXPECT_FALSE(Physics::Raycast({3, 5, 0}, Vector3::Down()));

    mesh->SetMesh(Floor(4));  // plain data takes precedence
    EXPECT_TRUE(Physics::Raycast({3, 5, 0}, Vector3::Down()));
    // Clearing the asset also ends the use of the plain data set just before: not even a ray
    // through the middle hits.
    mesh->SetSharedMesh(nullptr);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::Down()));
}

TEST_F(MeshColliderTest, ABoxLandsOnATriangleFloorAndNamesIt) {
    std::vector<std::string> log;
    SceneObject* ground = Object("Ground", {0, 0, 0});
    ground->AddComponent<MeshCollider>()->SetMesh(Floor(5));
    engine::Rigidbody* crate = BodyBox("Crate", {0, 1, 0});
    crate->Owner()->AddComponent<ContactLog>(&log, "crate");
    // The crate starts with its underside 0.5 above the floor. The steps cover both the fall and
    // the rest, and the zero exits below rule out bouncing or flickering contact.
    Step(80);
    EXPECT_EQ(Count(log, "crate.CollisionEnter(Ground)"), 1);
    EXPECT_EQ(Count(log, "CollisionExit"), 0);
    EXPECT_NEAR(crate->GetTransform()->Position().y, 0.5f, 0.03f);
}

TEST_F(MeshColliderTest, AConvexMeshOnADynamicBodyFallsAndRests) {
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject* slice = Object("Generated Slice", {0, 2, 0});
    auto* mesh = slice->AddComponent<MeshCollider>();
    mesh->SetMesh(Cube(0.5f));
    mesh->SetConvex(true);
    auto* body = slice->AddComponent<engine::Rigidbody>();
    // The blast is centred on the slice itself, so there is no distance to derive a direction
    // from. A NaN from that would fail the height check at the end.
    body->AddExplosionForce(100, {0, 2, 0}, 10);
    Step(150);
    EXPECT_NEAR(slice->GetTransform()->Position().y, 0.5f, 0.05f);
}

TEST_F(MeshColliderTest, ANonConvexMeshTakesNoPartInADynamicBody) {
    // The capture has to exist before the body is added, or the warning could be logged unseen.
    engine::LogCapture capture;
    SceneObject* o = Object("Wall", {0, 0, 5});
    auto* mesh = o->AddComponent<MeshCollider>();
    mesh->SetMesh(Floor(1));
    o->GetTransform()->SetEulerAngles({90, 0, 0});  // standing across the ray
    auto* body = o->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(capture.Contains("non-convex", engine::LogLevel::Warning));
    // The same mesh takes part again once the body is kinematic, without being set anew.
    body->SetIsKinematic(true);  // allowed on a kinematic body
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.GetRigidbody(), body);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
}

TEST_F(MeshColliderTest, BadTrianglesAreLeftOut) {
    engine::LogCapture capture;
    auto mesh = Floor(1);
    // The square has four vertices, so index 99 is past the end and -1 is below the start. Both
    // added triangles are dropped with a warning, while the two good ones still stop the ray.
    mesh->triangles.insert(mesh->triangles.end(), {0, 1, 99, -1, 2, 3});
    Object("Ground")->AddComponent<MeshCollider>()->SetMesh(mesh);
    EXPECT_TRUE(Physics::Raycast({0.5f, 5, 0.5f}, Vector3::Down()));
    EXPECT_TRUE(capture.Contains("bad indices", engine::LogLevel::Warning));
}

TEST_F(MeshColliderTest, AMeshFollowsItsObjectsScaleWithMirroring) {
    auto mesh = std::make_shared<ColliderMesh>();
    mesh->vertices = {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}};  // a square off the origin
    mesh->triangles = {0, 2, 1, 0, 3, 2};
    SceneObject* o = Object("Mirrored");
    o->AddComponent<MeshCollider>()->SetMesh(mesh);
    EXPECT_TRUE(Physics::Raycast({1.5f, 5, 0.5f}, Vector3::Down()));
    // Mirroring moves the square from x = 1..2 to x = -2..-1 and also reverses the winding of its
    // triangles. The ray from above must still hit it there.
    o->GetTransform()->SetLocalScale({-1, 1, 1});
    EXPECT_FALSE(Physics::Raycast({1.5f, 5, 0.5f}, Vector3::Down()));
    EXPECT_TRUE(Physics::Raycast({-1.5f, 5, 0.5f}, Vector3::Down()));
}

}  // namespace
}  // namespace physicstest
