// Mesh operations (combine, triangles, submeshes, normals, copies), the mesh filter's
// own copy, renderer bounds and primitive objects.

#include "engine/fx/MeshOps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FxTestSupport.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/fx/MeshFilter.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/Primitives.h"

namespace fxtest {
namespace {

using engine::Bounds;
using engine::CombineInstance;
using engine::Matrix4x4;
using engine::Mesh;
using engine::Quaternion;
using engine::Vector3;

// Compares one axis at a time, so a failure shows which component is off. The 1e-4 tolerance
// absorbs the rounding of rotations and normalising.
void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class MeshTest : public FxTest {
protected:
    // The cast gives null both for a missing asset and for one that is not a mesh. The result is
    // the database's own object, so tests that change vertices work on a copy.
    static Mesh* Builtin(const char* name) {
        return dynamic_cast<Mesh*>(engine::AssetDatabase::Current().FindBuiltinAsset(name));
    }
    // One triangle in the XY plane, facing -Z, without normals or tangents.
    static Mesh* Triangle() {
        Mesh* m = engine::CreateMesh("Tri");
        // Vertices go in before the triangles because SetTriangles rejects indices past the vertex
        // count. The order 0, 1, 2 gives (0,1,0) x (1,0,0) = (0,0,-1), which is the facing
        // promised above.
        m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
        m->SetUv({{0, 0}, {0, 1}, {1, 0}});
        engine::SetTriangles(*m, {0, 1, 2});
        return m;
    }
};

TEST_F(MeshTest, CombineAppendsVerticesOffsetsIndicesAndRecalculatesBounds) {
    Mesh* cube = Builtin("Cube");
    ASSERT_NE(cube, nullptr);
    const int n = cube->VertexCount();
    const size_t indices = cube->Triangles().size();

    Mesh* joined = engine::CreateMesh("Joined");
    // An entry with only a mesh means submesh 0 and no transform, so the first cube stays at the
    // origin and the second moves 2 along x.
    engine::CombineMeshes(*joined, {{cube}, {cube, 0, Matrix4x4::Translate({2, 0, 0})}});
    EXPECT_EQ(joined->VertexCount(), 2 * n);
    ASSERT_EQ(joined->SubMeshCount(), 1);
    const std::vector<int>& t = joined->GetTriangles(0);
    ASSERT_EQ(t.size(), 2 * indices);
    // The second cube's indices start right after the first cube's. Each must be raised by n, or
    // it would point back into the first cube's vertices.
    EXPECT_EQ(t[indices], cube->GetTriangles(0)[0] + n);
    EXPECT_EQ(joined->Normals().size(), static_cast<size_t>(2 * n));
    EXPECT_EQ(joined->Uv().size(), static_cast<size_t>(2 * n));
    // The cube reaches 0.5 each way from its centre, so the shifted one covers x from 1.5 to 2.5
    // and the union runs from -0.5 to 2.5.
    ExpectNear(joined->GetBounds().Min(), {-0.5f, -0.5f, -0.5f}, "min");
    ExpectNear(joined->GetBounds().Max(), {2.5f, 0.5f, 0.5f}, "max");

    // With false as third argument each entry keeps a submesh of its own. The call also replaces
    // what joined held before: the size is back to 1, not 3.
    engine::CombineMeshes(*joined, {{cube}, {cube}}, false);
    ASSERT_EQ(joined->SubMeshCount(), 2);
    EXPECT_EQ(joined->GetTriangles(1)[0], cube->GetTriangles(0)[0] + n);
    ExpectNear(joined->GetBounds().Size(), {1, 1, 1}, "identity size");
}

TEST_F(MeshTest, CombineCarriesNormalsThroughTheMatrix) {
    Mesh* quad = Builtin("Quad");  // faces -Z
    ASSERT_NE(quad, nullptr);
    Mesh* out = engine::CreateMesh();
    // The scale applies before the rotation. The unit quad becomes 3 wide in x, then the yaw lays
    // that width along z, hence the size (0, 1, 3) below.
    const Matrix4x4 turnAndStretch = Matrix4x4::TRS({0, 0, 0}, Quaternion::Euler(0, 90, 0), {3, 1, 1});
    engine::CombineMeshes(*out, {{quad, 0, turnAndStretch}});
    ASSERT_FALSE(out->Normals().empty());
    // A yaw of +90 turns -Z to -X; the stretch along the local x axis does not tilt it.
    ExpectNear(out->Normals()[0], {-1, 0, 0}, "normal");
    ExpectNear(out->GetBounds().Size(), {0, 1, 3}, "size");

    // With false as fourth argument the matrices are ignored, so the normal keeps the quad's own
    // direction.
    engine::CombineMeshes(*out, {{quad, 0, turnAndStretch}}, true, false);
    ExpectNear(out->Normals()[0], {0, 0, -1}, "without matrices");
}

TEST_F(MeshTest, CombineFillsMissingAttributesAndSkipsBadEntries) {
    Mesh* cube = Builtin("Cube");
    Mesh* tri = Triangle();
    Mesh* out = engine::CreateMesh();
    engine::LogCapture logs;
    // Two entries are unusable, the null mesh and submesh 3 of a mesh that has one. Each costs one
    // warning and adds no vertices, while the entries around them are still combined.
    engine::CombineMeshes(*out, {{cube}, {nullptr}, {tri, 3}, {tri}});
    EXPECT_EQ(logs.Count(engine::LogLevel::Warning), 2u);
    const size_t n = static_cast<size_t>(cube->VertexCount()) + 3;
    ASSERT_EQ(out->VertexCount(), static_cast<int>(n));
    ASSERT_EQ(out->Normals().size(), n);
    ASSERT_EQ(out->Tangents().size(), n);
    // The triangle comes last and has no normals, so its three vertices are padded with zero to
    // keep the array as long as the vertices. Index n - 2 is its second vertex, whose uv is (0,
    // 1).
    EXPECT_EQ(out->Normals()[n - 1], Vector3::Zero());
    EXPECT_EQ(out->Uv()[n - 2], (engine::Vector2{0, 1}));
    std::string error;
    EXPECT_TRUE(out->Validate(error)) << error;
}

TEST_F(MeshTest, CombineIntoOneOfItsSources) {
    Mesh* tri = Triangle();
    // The target is also both sources, so the input has to be read in full before the result is
    // written. Otherwise the second entry would see an already changed mesh.
    engine::CombineMeshes(*tri, {{tri}, {tri, 0, Matrix4x4::Translate({0, 0, 1})}});
    EXPECT_EQ(tri->VertexCount(), 6);
    EXPECT_EQ(tri->GetTriangles(0), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ExpectNear(tri->GetBounds().Max(), {1, 1, 1}, "max");
}

TEST_F(MeshTest, TrianglesAndSubmeshes) {
    Mesh* m = Triangle();
    struct Bad {
        const char* name;
        std::vector<int> indices;
        int submesh;
    };
    // Each row breaks one rule for a mesh with three vertices and one submesh, where the valid
    // indices are 0 to 2 and the only valid submesh is 0.
    const Bad bad[] = {
        {"not whole triangles", {0, 1}, 0},
        {"an index past the vertices", {0, 1, 3}, 0},
        {"a negative index", {0, -1, 2}, 0},
        {"no such submesh", {0, 1, 2}, 1},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        engine::LogCapture logs;
        // A rejected call must leave the old triangles in place and log one error. The capture is
        // made anew per row, so counts do not add up.
        EXPECT_FALSE(engine::SetTriangles(*m, b.indices, b.submesh));
        EXPECT_EQ(m->GetTriangles(0), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(logs.Count(engine::LogLevel::Error), 1u);
    }

    // The new submeshes start empty. Filling only the last one makes the flat list the triangles
    // of 0 followed by those of 2, and shrinking to 1 then drops the latter.
    engine::SetSubMeshCount(*m, 3);
    EXPECT_EQ(m->SubMeshCount(), 3);
    EXPECT_TRUE(engine::SetTriangles(*m, {2, 1, 0}, 2));
    EXPECT_EQ(m->Triangles(), (std::vector<int>{0, 1, 2, 2, 1, 0}));
    engine::SetSubMeshCount(*m, 1);
    EXPECT_EQ(m->Triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(engine::SetTriangles(*m, {0, 2, 1}));  // one submesh again
    EXPECT_EQ(m->SubMeshCount(), 1);
    EXPECT_EQ(m->GetTriangles(0), (std::vector<int>{0, 2, 1}));
}

TEST_F(MeshTest, RecalculatedNormalsMatchTheBuiltinWinding) {
    for (const char* name : {"Cube", "Quad", "Plane"}) {
        SCOPED_TRACE(name);
        Mesh* source = Builtin(name);
        ASSERT_NE(source, nullptr);
        Mesh* copy = engine::CopyMesh(*source);
        // Clearing the copied normals first makes sure the comparison sees recalculated values,
        // not ones carried over by the copy.
        copy->SetNormals({});
        engine::RecalculateNormals(*copy);
        ASSERT_EQ(copy->Normals().size(), source->Normals().size());
        for (size_t i = 0; i < copy->Normals().size(); ++i) {
            ExpectNear(copy->Normals()[i], source->Normals()[i], "vertex " + std::to_string(i));
        }
    }
    // Shared vertices get the area-weighted mean; unused ones zero.
    Mesh* m = engine::CreateMesh();
    m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}});
    // The first triangle faces (0,0,-1), the second (0,0,1) x (0,1,0) = (-1,0,0). Their areas are
    // equal, so vertex 0 gets the normalised sum (-1,0,-1). Vertex 2 belongs to the first only,
    // and vertex 4 to neither.
    engine::SetTriangles(*m, {0, 1, 2, 0, 3, 1});
    engine::RecalculateNormals(*m);
    ExpectNear(m->Normals()[0], Vector3(-1, 0, -1).Normalized(), "shared");
    ExpectNear(m->Normals()[2], {0, 0, -1}, "front only");
    EXPECT_EQ(m->Normals()[4], Vector3::Zero());
}

TEST_F(MeshTest, CopiesAreIndependent) {
    Mesh* cube = Builtin("Cube");
    Mesh* copy = engine::CopyMesh(*cube);
    EXPECT_EQ(copy->Name(), "Cube Instance");
    EXPECT_EQ(copy->Vertices(), cube->Vertices());
    EXPECT_EQ(copy->Triangles(), cube->Triangles());
    EXPECT_EQ(copy->GetBounds(), cube->GetBounds());
    // Clearing removes the submeshes as well as the vertices. The cube must keep its 24 vertices,
    // four for each of six faces.
    engine::ClearMesh(*copy);
    EXPECT_EQ(copy->VertexCount(), 0);
    EXPECT_EQ(copy->SubMeshCount(), 0);
    EXPECT_EQ(cube->VertexCount(), 24);
}

TEST_F(MeshTest, FilterMakesItsOwnCopyOnFirstAccess) {
    Mesh* cube = Builtin("Cube");
    auto* filter = engine::SceneObject::Create("Box")->AddComponent<engine::MeshFilter>();
    filter->SetSharedMesh(cube);
    EXPECT_FALSE(filter->HasOwnMesh());
    // The first GetMesh replaces the shared mesh by a copy, which SharedMesh then returns too.
    // Later calls hand back that same copy.
    Mesh* own = filter->GetMesh();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, cube);
    EXPECT_TRUE(filter->HasOwnMesh());
    EXPECT_EQ(filter->GetMesh(), own);
    EXPECT_EQ(filter->SharedMesh(), own);
    own->SetVertices({{0, 0, 0}});
    EXPECT_EQ(cube->VertexCount(), 24);

    // The handle turns false once its mesh is destroyed, which a raw pointer could not tell.
    engine::Handle<Mesh> ownHandle(own);
    Mesh* quad = Builtin("Quad");
    filter->SetSharedMesh(quad);
    EXPECT_FALSE(filter->HasOwnMesh());
    Mesh* second = filter->GetMesh();
    EXPECT_EQ(second->VertexCount(), quad->VertexCount());
    EXPECT_FALSE(ownHandle);  // the first copy went with the second

    auto* empty = engine::SceneObject::Create("Empty")->AddComponent<engine::MeshFilter>();
    // A filter that was given no mesh creates an empty one instead of returning null.
    ASSERT_NE(empty->GetMesh(), nullptr);
    EXPECT_EQ(empty->GetMesh()->VertexCount(), 0);

    engine::Handle<Mesh> secondHandle(second);
    engine::Object::DestroyImmediate(filter->Owner());
    EXPECT_FALSE(secondHandle);  // a filter's copy goes with it
}

TEST_F(MeshTest, MeshRendererBoundsFollowTheFilterAndTheObject) {
    engine::SceneObject* o = engine::SceneObject::Create("Box");
    o->GetTransform()->SetPosition({0, 1, 0});
    o->GetTransform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // The stretch acts on the local x axis, which the yaw turns onto world z, so the unit cube's
    // box becomes (1, 1, 2) around the object's position.
    o->GetTransform()->SetLocalScale({2, 1, 1});
    auto* r = o->AddComponent<engine::MeshRenderer>();
    ExpectNear(r->WorldBounds().Size(), Vector3::Zero(), "without a filter");
    // The filter is added after the renderer, so the renderer has to find it when the bounds are
    // asked for.
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(Builtin("Cube"));
    const Bounds b = r->WorldBounds();
    ExpectNear(b.center, {0, 1, 0}, "centre");
    ExpectNear(b.Size(), {1, 1, 2}, "size");
}

TEST_F(MeshTest, PrimitivesCarryAFilterAndARenderer) {
    engine::SceneObject* parent = engine::SceneObject::Create("Registry");
    engine::SceneObject* cube = engine::CreatePrimitive("Cube", parent);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->Parent(), parent);
    EXPECT_EQ(cube->Name(), "Cube");
    ASSERT_NE(cube->GetComponent<engine::MeshFilter>(), nullptr);
    // A primitive refers to the built-in mesh itself; a copy is made only when GetMesh is called
    // on the filter.
    EXPECT_EQ(cube->GetComponent<engine::MeshFilter>()->SharedMesh(), Builtin("Cube"));
    EXPECT_NE(cube->GetComponent<engine::MeshRenderer>(), nullptr);
    engine::LogCapture logs;
    // An unknown name yields null and an error that contains the name.
    EXPECT_EQ(engine::CreatePrimitive("Teapot"), nullptr);
    EXPECT_TRUE(logs.Contains("Teapot", engine::LogLevel::Error));
}

}  // namespace
}  // namespace fxtest
