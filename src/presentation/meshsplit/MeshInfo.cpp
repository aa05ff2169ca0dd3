/*
 * Turns a mesh into editable lists, reworks them and writes them out as a new mesh. The
 * constructor fills the lists and the bounds; Add, CombineVertices, Reverse and MapperCube change
 * them in place, and GetMesh copies them out. Vertices, uvs, normals and tangents are parallel
 * lists, so an entry added to or erased from one must be added to or erased from the other three.
 */
#include "presentation/meshsplit/MeshInfo.h"

#include <cmath>
#include <utility>

#include "engine/fx/MeshOps.h"

namespace SplitMesh {

MeshInfo::MeshInfo(const engine::Mesh& mesh)
    : vertices(mesh.Vertices()),
      triangles(mesh.Triangles()),
      uvs(mesh.Uv()),
      normals(mesh.Normals()),
      tangents(mesh.Tangents()),
      size(mesh.GetBounds().Size()),
      center(mesh.GetBounds().center) {}

void MeshInfo::Add(engine::Vector3 vert, engine::Vector2 uv, engine::Vector3 normal, engine::Vector4 tangent) {
    vertices.push_back(vert);
    uvs.push_back(uv);
    normals.push_back(normal);
    tangents.push_back(tangent);
}

engine::Mesh* MeshInfo::GetMesh() const {
    engine::Mesh* mesh = engine::CreateMesh("SplitMesh");
    mesh->SetVertices(vertices);
    mesh->SetUv(uvs);
    mesh->SetNormals(normals);
    mesh->SetTangents(tangents);
    // Drops a trailing partial triangle: the integer division turns 8 indices into 8 / 3 * 3 = 6.
    std::vector<int> whole(triangles.begin(), triangles.begin() + static_cast<long>(triangles.size() / 3 * 3));
    engine::SetTriangles(*mesh, std::move(whole));
    return mesh;
}

void MeshInfo::CombineVertices(float range) {
    const float range2 = range * range;
    for (int i = 0; i < VertexCount(); ++i) {
        int j = i + 1;
        while (j < VertexCount()) {
            const auto ui = static_cast<size_t>(i);
            const auto uj = static_cast<size_t>(j);
            const bool duplicate = (vertices[ui] - vertices[uj]).SqrMagnitude() < range2 &&
                                   (uvs[ui] - uvs[uj]).SqrMagnitude() < range2 &&
                                   engine::Vector3::Dot(normals[ui], normals[uj]) > 0.999f;
            if (!duplicate) {
                ++j;
                continue;
            }
            // Vertex j is about to go, so its users move to i and indices above it drop by one.
            // With i = 1 and j = 3, index 3 becomes 1, 4 becomes 3 and 5 becomes 4. After the
            // erase j stays put, because the next vertex now sits in its place.
            for (int& index : triangles) {
                if (index == j) {
                    index = i;
                } else if (index > j) {
                    --index;
                }
            }
            vertices.erase(vertices.begin() + j);
            normals.erase(normals.begin() + j);
            tangents.erase(tangents.begin() + j);
            uvs.erase(uvs.begin() + j);
        }
    }
}

void MeshInfo::Reverse() {
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) std::swap(triangles[t + 1], triangles[t + 2]);
    for (engine::Vector3& n : normals) n = n * -1.0f;
    for (engine::Vector4& t : tangents) t.w = -1.0f;
}

namespace {

// A box coordinate: 0..1 across the bounds. A flat axis (size 0) reads 0 there.
float BoxCoordinate(float v, float c, float s) { return s != 0.0f ? ((v - c) + s / 2.0f) / s : 0.0f; }

}  // namespace

void MeshInfo::MapperCube(engine::Rect range) {
    auto box = [this](engine::Vector3 v) {
        return engine::Vector3{BoxCoordinate(v.x, center.x, size.x), BoxCoordinate(v.y, center.y, size.y),
                               BoxCoordinate(v.z, center.z, size.z)};
    };
    const float xMin = range.x;
    const float yMin = range.y;
    const float xMax = range.x + range.width;
    const float yMax = range.y + range.height;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const size_t idx[3] = {static_cast<size_t>(triangles[t]), static_cast<size_t>(triangles[t + 1]),
                               static_cast<size_t>(triangles[t + 2])};
        const engine::Vector3 q[3] = {box(vertices[idx[0]]), box(vertices[idx[1]]), box(vertices[idx[2]])};
        // The face direction is measured in box coordinates, not real lengths. Where the bounds
        // are flat on y, every q.y is 0, so f has only a y part and the uvs come from x and z.
        const engine::Vector3 f = engine::Vector3::Cross(q[0] - q[1], q[2] - q[1]);
        const float fx = std::fabs(f.x);
        const float fy = std::fabs(f.y);
        const float fz = std::fabs(f.z);
        for (int k = 0; k < 3; ++k) {
            engine::Vector2& uv = uvs[idx[k]];
            if (fx > fy && fx > fz) {
                uv = {q[k].z, q[k].y};
            } else if (fy > fx && fy > fz) {
                uv = {q[k].x, q[k].z};
            } else if (fz > fx && fz > fy) {
                uv = {q[k].x, q[k].y};
            }
            // With range x 0.5 and width 0.25, a projected u of 0.4 becomes 0.5 + 0.25 * 0.4 =
            // 0.6.
            uv = {xMin + (xMax - xMin) * uv.x, yMin + (yMax - yMin) * uv.y};
        }
    }
}

engine::Vector4 MeshInfo::CalculateTangent(engine::Vector3 normal) {
    engine::Vector3 a = engine::Vector3::Cross(normal, engine::Vector3::Up());
    // A normal along up gives a zero cross product, so forward takes its place.
    if (a.SqrMagnitude() < 1e-10f) a = engine::Vector3::Cross(normal, engine::Vector3::Forward());
    // For a unit normal this is up less its part along the normal: (0.6, 0.8, 0) gives (-0.48,
    // 0.36, 0), whose length is 0.6, not 1.
    const engine::Vector3 t = engine::Vector3::Cross(a, normal);
    return {t.x, t.y, t.z, 1.0f};
}

}  // namespace SplitMesh
