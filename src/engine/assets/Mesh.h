#pragma once
// Meshes: vertices, triangles in submeshes, normals, tangents and one uv set. Mesh
// filters and mesh colliders use them; the engine offers built-in primitives
// (BuiltinResources.h: "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad").
//
// The mesh file (".mesh", JSON; flat number arrays):
//
//     { "vertices": [x, y, z, ...],
//       "normals":  [x, y, z, ...],          optional; one per vertex
//       "tangents": [x, y, z, w, ...],       optional; one per vertex
//       "uv":       [u, v, ...],             optional; one per vertex
//       "submeshes": [ [i0, i1, i2, ...], ... ] }   triangles (index triples) per submesh
//
// "triangles": [ ... ] may stand for a single submesh instead of "submeshes". Indices
// must address vertices; optional arrays are empty or have one entry per vertex.

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Bounds.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

class Mesh final : public Asset {
public:
    Mesh(std::string path, std::string name);

    std::string_view TypeName() const override { return "Mesh"; }

    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<Vector3>& Normals() const { return normals_; }
    const std::vector<Vector4>& Tangents() const { return tangents_; }
    const std::vector<Vector2>& Uv() const { return uv_; }
    int VertexCount() const { return static_cast<int>(vertices_.size()); }
    int SubMeshCount() const { return static_cast<int>(submeshes_.size()); }
    // A submesh's indices (empty for a bad index).
    const std::vector<int>& GetTriangles(int submesh) const;
    // Every submesh's indices in submesh order.
    std::vector<int> Triangles() const;
    // The box around the vertices (zero for none).
    const Bounds& GetBounds() const { return bounds_; }

    void SetVertices(std::vector<Vector3> vertices);
    void SetNormals(std::vector<Vector3> normals) { normals_ = std::move(normals); }
    void SetTangents(std::vector<Vector4> tangents) { tangents_ = std::move(tangents); }
    void SetUv(std::vector<Vector2> uv) { uv_ = std::move(uv); }
    void SetSubMeshes(std::vector<std::vector<int>> submeshes) { submeshes_ = std::move(submeshes); }
    void RecalculateBounds();

    // Checks the counts and indices; false with the reason when they do not fit.
    bool Validate(std::string& error) const;

    static bool LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error);

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    std::vector<Vector2> uv_;
    std::vector<std::vector<int>> submeshes_;
    Bounds bounds_;
};

}  // namespace engine
