#pragma once
// MeshInfo: a growable mesh (positions, triangle indices, one uv set, normals, tangents)
// with the bounds of the mesh it came from, the working data of the plane split
// (SplitObject). uvs, normals and tangents hold one entry per vertex.
//
//     SplitMesh::MeshInfo info(*filter->SharedMesh());
//     info.CombineVertices(0.001f);
//     engine::Mesh* mesh = info.GetMesh();

#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace SplitMesh {

class MeshInfo {
public:
    std::vector<engine::Vector3> vertices;
    std::vector<int> triangles;
    std::vector<engine::Vector2> uvs;
    std::vector<engine::Vector3> normals;
    std::vector<engine::Vector4> tangents;
    // Extent and centre of the source mesh's bounding box.
    engine::Vector3 size;
    engine::Vector3 center;

    MeshInfo() = default;
    // Every vertex attribute, all submeshes' indices as one list, and the bounds.
    explicit MeshInfo(const engine::Mesh& mesh);

    // One vertex with its attributes (no index).
    void Add(engine::Vector3 vert, engine::Vector2 uv, engine::Vector3 normal, engine::Vector4 tangent);
    // A new mesh of the lists (one submesh).
    engine::Mesh* GetMesh() const;
    // Merges vertices closer than `range` in position and uv whose normals agree (dot
    // above 0.999), rewriting the indices.
    void CombineVertices(float range);
    // Inside out: second and third index of each triangle swapped, normals negated,
    // tangents' w set to -1.
    void Reverse();
    // Box-projects each triangle's uvs from its dominant axis in the bounds (center,
    // size) and maps them into `range`.
    void MapperCube(engine::Rect range);
    // A tangent across `normal`: cross(cross(normal, up or forward), normal), w 1.
    static engine::Vector4 CalculateTangent(engine::Vector3 normal);

    int VertexCount() const { return static_cast<int>(vertices.size()); }
};

}  // namespace SplitMesh
