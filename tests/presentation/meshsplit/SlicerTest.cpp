// The plane slicer: halves on both sides with their submeshes, caps and materials, the
// generated physics objects at the source's world pose, and the cuts that change
// nothing.

#include "MeshSplitTestSupport.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RuntimeMaterial.h"
#include "engine/render/Shader.h"
#include "presentation/meshsplit/Slicer.h"

namespace {

using meshtest::MeshTest;
using ZanGame::Slicer;

// Cuts cubes with Slicer::Cut and inspects what comes back: an empty result when nothing was cut,
// or two new objects with the left half first. The source is watched through a handle, since a
// successful cut removes it and a failed one must leave it alone. Slicer::currentlyCutting is
// static state shared by all the tests, so it has to be false again whenever one ends.
class SlicerTest : public MeshTest {
protected:
    // A cube with one material, or two submeshes with two materials.
    engine::SceneObject* Box(bool twoSubmeshes = false) {
        engine::SceneObject* o = engine::CreatePrimitive("Cube");
        auto* renderer = o->GetComponent<engine::MeshRenderer>();
        // Both materials use the same shader and are told apart only by address; the second is put
        // to use only for the cube with two submeshes.
        first_ = engine::RuntimeMaterial::New(engine::Shader::Find(engine::Shader::kStandard));
        second_ = engine::RuntimeMaterial::New(engine::Shader::Find(engine::Shader::kStandard));
        if (twoSubmeshes) {
            engine::Mesh* mesh = o->GetComponent<engine::MeshFilter>()->GetMesh();
            std::vector<int> all = mesh->Triangles();
            // The index list is divided at 18, a multiple of three, so the first submesh gets six
            // whole triangles and none is split between the two.
            const std::vector<int> a(all.begin(), all.begin() + 18);
            const std::vector<int> b(all.begin() + 18, all.end());
            mesh->SetSubMeshes({a, b});
            renderer->SetSharedMaterials({first_, second_});
        } else {
            renderer->SetSharedMaterials({first_});
        }
        return o;
    }
    static const engine::Mesh& Mesh(const engine::SceneObject* o) { return MeshOf(o); }

    engine::Material* first_ = nullptr;
    engine::Material* second_ = nullptr;
};

TEST_F(SlicerTest, ALevelCutMakesTwoCappedPhysicsHalves) {
    engine::SceneObject* box = Box();
    engine::Handle<engine::SceneObject> source(box);
    const auto halves = Slicer::Cut(box, {0, 0, 0}, {0, -1, 0});
    ASSERT_EQ(halves.size(), 2u);
    // The flag must be down again after a completed cut, or the next one would return at once.
    EXPECT_FALSE(Slicer::currentlyCutting);
    Frames(1);
    EXPECT_FALSE(source);

    // The plane's normal points against the direction: the left half is above.
    const auto [leftLo, leftHi] = SideRange(halves[0], engine::Vector3::Up(), {});
    // Left and right are measured against the same upward normal, so the upper half spans about 0
    // to 0.5 and the lower one about -0.5 to 0.
    const auto [rightLo, rightHi] = SideRange(halves[1], engine::Vector3::Up(), {});
    EXPECT_GE(leftLo, -1e-5f);
    EXPECT_NEAR(leftHi, 0.5f, 1e-5f);
    EXPECT_LE(rightHi, 1e-5f);
    EXPECT_NEAR(rightLo, -0.5f, 1e-5f);

    for (engine::SceneObject* half : halves) {
        EXPECT_EQ(half->Name(), "Generated Slice");
        EXPECT_EQ(half->Parent(), nullptr);
        const engine::Mesh& mesh = Mesh(half);
        ASSERT_EQ(mesh.SubMeshCount(), 3) << "the source's submesh, an empty one, the cap";
        EXPECT_TRUE(mesh.GetTriangles(1).empty());
        EXPECT_EQ(mesh.VertexCount() % 3, 0) << "no shared corners";
        // As many vertices as indices means that each triangle corner has a vertex of its own,
        // which lets the cap and the sides meet at an edge with different normals.
        EXPECT_EQ(mesh.VertexCount(), static_cast<int>(mesh.Triangles().size()));
        EXPECT_EQ(half->GetComponent<engine::MeshRenderer>()->SharedMaterials(),
                  (std::vector<engine::Material*>{first_, first_, first_}))
            << "the cap is drawn with the first material";
        auto* collider = half->GetComponent<engine::MeshCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->Convex());
        // The addresses are compared, so collider and renderer must share one mesh and not merely
        // hold equal ones.
        EXPECT_EQ(collider->SharedMesh().Get(), &mesh);
        EXPECT_NE(half->GetComponent<engine::Rigidbody>(), nullptr);
    }
    // Each cap is a fan around the outline's centre over the whole cross-section, facing
    // away from its half.
    for (int h = 0; h < 2; ++h) {
        // The cap is the last of the three submeshes, hence index 2 here.
        const engine::Mesh& mesh = Mesh(halves[static_cast<size_t>(h)]);
        const std::vector<int>& cap = mesh.GetTriangles(2);
        ASSERT_FALSE(cap.empty());
        float area = 0.0f;
        for (size_t k = 0; k + 2 < cap.size(); k += 3) {
            const auto& v = mesh.Vertices();
            const engine::Vector3 a = v[static_cast<size_t>(cap[k])];
            const engine::Vector3 b = v[static_cast<size_t>(cap[k + 1])];
            const engine::Vector3 c = v[static_cast<size_t>(cap[k + 2])];
            area += TriangleArea(a, b, c);
            const engine::Vector3 n = mesh.Normals()[static_cast<size_t>(cap[k])];
            // The upper half, index 0, is closed from below, so its cap faces down with y at -1;
            // the lower half's cap faces up with y at 1.
            EXPECT_FLOAT_EQ(n.y, h == 0 ? -1.0f : 1.0f);
            // Zero is accepted too, because a fan triangle with no area has no winding to check.
            EXPECT_GE(engine::Vector3::Dot(engine::Vector3::Cross(b - a, c - a), n), 0.0f) << "wound to its normal";
        }
        // A level cut through a unit cube has a cross-section of 1 by 1, so fan triangles that
        // overlap or leave a gap would move the sum away from 1.
        EXPECT_NEAR(area, 1.0f, 1e-4f);
    }

    // The halves move apart.
    Frames(3);
    // Only the signs are tested, so the strength of the push can change without breaking this.
    EXPECT_GT(halves[0]->GetComponent<engine::Rigidbody>()->Velocity().y, 0.0f);
    EXPECT_LT(halves[1]->GetComponent<engine::Rigidbody>()->Velocity().y, 0.0f);
}

TEST_F(SlicerTest, TheHalvesKeepTheSourcesWorldPoseAndEverySubmesh) {
    engine::SceneObject* box = Box(true);
    engine::Transform* t = box->GetTransform();
    t->SetPosition({1, 2, 3});
    t->SetEulerAngles({0, 0, 40});
    // The uneven scale together with the turn makes a half that lost either one stand out in the
    // checks below.
    t->SetLocalScale({2, 1, 1});
    // A world-level cut through the turned box's centre.
    const auto halves = Slicer::Cut(box, {1, 2.1f, 3}, {0, -1, 0});
    ASSERT_EQ(halves.size(), 2u);
    for (engine::SceneObject* half : halves) {
        EXPECT_LT((half->GetTransform()->Position() - engine::Vector3{1, 2, 3}).Magnitude(), 1e-5f);
        EXPECT_LT(engine::Quaternion::Angle(half->GetTransform()->Rotation(), t->Rotation()), 1e-3f);
        EXPECT_LT((half->GetTransform()->LocalScale() - engine::Vector3{2, 1, 1}).Magnitude(), 1e-5f);
        // Two source submeshes, the empty one and the cap make four; the last two are paired with
        // the first material.
        ASSERT_EQ(Mesh(half).SubMeshCount(), 4);
        EXPECT_EQ(half->GetComponent<engine::MeshRenderer>()->SharedMaterials(),
                  (std::vector<engine::Material*>{first_, second_, first_, first_}));
    }
    // In the world the halves lie on their sides of the level plane.
    EXPECT_GE(SideRange(halves[0], engine::Vector3::Up(), {0, 2.1f, 0}).first, -1e-4f);
    // With an upward normal only the height of the reference point counts, so x and z can stay 0
    // although the cut was made at {1, 2.1, 3}.
    EXPECT_LE(SideRange(halves[1], engine::Vector3::Up(), {0, 2.1f, 0}).second, 1e-4f);
}

TEST_F(SlicerTest, CutsThatMissOrTouchOnlyCornersChangeNothing) {
    struct Case {
        const char* name;
        engine::Vector3 point;
        engine::Vector3 direction;
    };
    // The first plane lies at y 3 and the third at x 2, both clear of a cube that ends at 0.5. The
    // second lies exactly in the top face, where the corners at distance 0 count as right like all
    // the others, which leaves the left half empty.
    const Case cases[] = {
        {"above the box", {0, 3, 0}, {0, -1, 0}},
        {"on the top face: its corners count as right", {0, 0.5f, 0}, {0, -1, 0}},
        {"beside the box", {2, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        engine::SceneObject* box = Box();
        engine::Handle<engine::SceneObject> source(box);
        EXPECT_TRUE(Slicer::Cut(box, c.point, c.direction).empty()) << c.name;
        Frames(1);
        EXPECT_TRUE(source) << c.name;
        // The search by name catches half-built objects that a refused cut might have left in the
        // scene.
        EXPECT_EQ(engine::SceneObject::FindByName("Generated Slice"), nullptr) << c.name;
        EXPECT_FALSE(Slicer::currentlyCutting);
        engine::Object::DestroyImmediate(box);
    }

    // While a cut runs, another returns at once.
    engine::SceneObject* box = Box();
    // Setting the flag by hand imitates a cut in progress; the refused call must leave it set,
    // because it belongs to the cut that is still running.
    Slicer::currentlyCutting = true;
    EXPECT_TRUE(Slicer::Cut(box, {}, {0, -1, 0}).empty());
    EXPECT_TRUE(Slicer::currentlyCutting);
    // Nothing else lowers the flag here, and left up it would refuse the cut below before the uvs
    // are looked at.
    Slicer::currentlyCutting = false;

    // A mesh without uvs is refused and the slicer stays usable.
    box->GetComponent<engine::MeshFilter>()->GetMesh()->SetUv({});
    engine::LogCapture log;
    EXPECT_TRUE(Slicer::Cut(box, {}, {0, -1, 0}).empty());
    EXPECT_TRUE(log.Contains("lacks normals or uvs", engine::LogLevel::Error));
    // The error path has to lower the flag as well, or one bad mesh would block every later cut.
    EXPECT_FALSE(Slicer::currentlyCutting);
}

}  // namespace
