/*
 * Gives the mesh tests a common fixture: an engine that is reset around every test, a way to run
 * frames, a ready-made cuttable cube, and geometry measures for checking pieces. The measures take
 * mesh data in local space and carry the positions through the object's transform, so their
 * results hold in world units whatever the pose or scale. Objects have to be created after SetUp,
 * once the component types are registered.
 */
#pragma once
// Shared pieces of the mesh tests: a fresh engine per test with the engine's and the mesh
// components registered, cuttable cubes, and measures of the pieces in world space.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/MeshFilter.h"
#include "engine/fx/Primitives.h"
#include "engine/physics/MeshCollider.h"
#include "engine/setup/EngineSetup.h"
#include "presentation/meshsplit/MeshSplitSetup.h"
#include "presentation/meshsplit/SplitObject.h"

namespace meshtest {

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterAllEngineComponents();
        ZanGame::RegisterMeshSplitComponents();
    }
    void TearDown() override {
        // The singletons go first, while the engine they may refer to is still in its used state.
        ZanGame::Singletons::DestroyAll();
        engine::Engine::Reset();
    }
    // The default step of 1/64 s is exact in binary, so frame times add up without rounding: 16
    // frames are exactly 0.25 s.
    static void Frames(int n, double delta = 1.0 / 64.0) {
        for (int i = 0; i < n; ++i) engine::Engine::Current().Frame(delta);
    }

    // A unit cube with a mesh collider and a SplitObject.
    static SplitMesh::SplitObject* SplitCube(engine::SceneObject* parent = nullptr, engine::Vector3 position = {},
                                             engine::Vector3 euler = {}, engine::Vector3 scale = {1, 1, 1}) {
        engine::SceneObject* cube = engine::CreatePrimitive("Cube", parent);
        engine::Transform* t = cube->GetTransform();
        t->SetLocalPosition(position);
        t->SetLocalEulerAngles(euler);
        t->SetLocalScale(scale);
        // The collider takes the filter's own shared mesh, so the collision shape and the drawn
        // shape start out the same.
        cube->AddComponent<engine::MeshCollider>()->SetSharedMesh(cube->GetComponent<engine::MeshFilter>()->SharedMesh());
        return cube->AddComponent<SplitMesh::SplitObject>();
    }

    // The object must have a MeshFilter with a mesh, as neither is checked; the reference is good
    // only while that mesh lives.
    static const engine::Mesh& MeshOf(const engine::SceneObject* o) {
        return *o->GetComponent<engine::MeshFilter>()->SharedMesh();
    }
    static std::vector<engine::Vector3> WorldVertices(const engine::SceneObject* o) {
        std::vector<engine::Vector3> out;
        for (const engine::Vector3& v : MeshOf(o).Vertices()) out.push_back(o->GetTransform()->TransformPoint(v));
        return out;
    }
    // Signed distances of the piece's vertices from the world plane: their minimum and
    // maximum.
    static std::pair<float, float> SideRange(const engine::SceneObject* o, engine::Vector3 normal, engine::Vector3 point) {
        // The limits start inverted, so a mesh without vertices returns {1e9, -1e9}; a unit cube
        // at the origin measured along up gives {-0.5, 0.5}.
        float lo = 1e9f;
        float hi = -1e9f;
        for (const engine::Vector3& v : WorldVertices(o)) {
            // Normalising here lets callers pass a normal of any length except zero and still get
            // distances in world units.
            const float s = engine::Vector3::Dot(v - point, normal.Normalized());
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
        return {lo, hi};
    }
    static float TriangleArea(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c) {
        return engine::Vector3::Cross(b - a, c - a).Magnitude() * 0.5f;
    }
    // World area of the triangles whose three normals are all `localNormal`.
    static float AreaWithNormal(const engine::SceneObject* o, engine::Vector3 localNormal, int* triangles = nullptr) {
        // Normals are compared in local space but areas are taken in world space: the top of a
        // cube scaled to 2 along x still matches {0, 1, 0} and counts as area 2.
        const engine::Mesh& mesh = MeshOf(o);
        const auto& v = mesh.Vertices();
        const auto& n = mesh.Normals();
        const std::vector<int> tris = mesh.Triangles();
        const engine::Transform* t = o->GetTransform();
        float area = 0.0f;
        int count = 0;
        auto same = [&](int i) { return (n[static_cast<size_t>(i)] - localNormal).SqrMagnitude() < 1e-6f; };
        for (size_t k = 0; k + 2 < tris.size(); k += 3) {
            // One corner with another normal rules the whole triangle out, so smoothly shaded
            // triangles across an edge are not counted.
            if (!same(tris[k]) || !same(tris[k + 1]) || !same(tris[k + 2])) continue;
            ++count;
            area += TriangleArea(t->TransformPoint(v[static_cast<size_t>(tris[k])]),
                                 t->TransformPoint(v[static_cast<size_t>(tris[k + 1])]),
                                 t->TransformPoint(v[static_cast<size_t>(tris[k + 2])]));
        }
        if (triangles != nullptr) *triangles = count;
        return area;
    }
};

}  // namespace meshtest
