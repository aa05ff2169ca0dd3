#pragma once
// Operations on meshes (engine/assets/Mesh.h) beyond reading and setting their
// arrays: meshes made at run time, copies, per-submesh triangles, normals from the
// triangles, and combining several meshes into one.
//
//     engine::Mesh* joined = engine::CreateMesh("Joined");
//     engine::CombineMeshes(*joined, {{a}, {b}});          // identity transforms, one submesh
//     joined->RecalculateBounds();
//
// Meshes made here belong to the asset database of the current engine (they live as
// long as it does, like every asset).

#include <string>
#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/core/Matrix4x4.h"

namespace engine {

// A new empty mesh (no path).
Mesh* CreateMesh(std::string name = "");
// A new mesh holding a copy of every array of `source`; named `name`, or after the
// source with " Instance" when `name` is empty.
Mesh* CopyMesh(const Mesh& source, std::string name = "");
// Replaces every array of `to` with those of `from` (the name stays).
void CopyMeshData(const Mesh& from, Mesh& to);
// Removes vertices, their attributes and every submesh.
void ClearMesh(Mesh& mesh);

// Makes the mesh one submesh with these indices. Refused (logged, mesh unchanged) when
// the count is not a multiple of 3 or an index addresses no vertex.
bool SetTriangles(Mesh& mesh, std::vector<int> triangles);
// Replaces the indices of an existing submesh; refused as above, and for a bad submesh.
bool SetTriangles(Mesh& mesh, std::vector<int> triangles, int submesh);
// Adds empty submeshes or drops the last ones (negative counts read as 0).
void SetSubMeshCount(Mesh& mesh, int count);

// Each vertex's normal becomes the normalised sum of the normals of the triangles that
// use it, weighted by their areas (cross(b - a, c - a) for a triangle a, b, c). Vertices
// that no triangle uses get a zero normal.
void RecalculateNormals(Mesh& mesh);

struct CombineInstance {
    const Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4 transform = Matrix4x4::Identity();
};

// Replaces `target` with the meshes of `instances` one after the other: every vertex of
// each mesh (through its transform when useMatrices: points as points, normals by the
// inverse transpose, tangent directions by the matrix, all renormalised) and the indices
// of its chosen submesh. mergeSubMeshes makes one submesh of all indices, otherwise
// each instance gives one. An attribute (normals, tangents, uv) that only some meshes
// have is filled with zeros for the others. Entries without a mesh or with a bad submesh
// index are skipped (logged). The bounds are recalculated. `target` may be one of the
// sources.
void CombineMeshes(Mesh& target, const std::vector<CombineInstance>& instances, bool mergeSubMeshes = true,
                   bool useMatrices = true);

}  // namespace engine
