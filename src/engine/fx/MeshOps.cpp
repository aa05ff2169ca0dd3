/*
 * Edits meshes by assembling complete arrays first and handing them to the mesh's setters
 * afterwards. Index edits take a copy of the submesh lists, change it and store the whole set
 * again, with the two SetTriangles overloads checking their input before they touch anything.
 * CombineMeshes works in two passes, one that picks the usable entries and one that appends their
 * data to local arrays.
 */
#include "engine/fx/MeshOps.h"

#include <memory>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Indices are checked against the current vertex count, so vertices must be set before the
// triangles that use them. With 4 vertices, index 3 passes and index 4 is refused; an empty list
// passes.
bool CheckIndices(const Mesh& mesh, const std::vector<int>& triangles, std::string_view what) {
    if (triangles.size() % 3 != 0) {
        Log::Error("{0}: {1} indices for mesh '{2}' are not whole triangles", what, triangles.size(), mesh.Name());
        return false;
    }
    for (int i : triangles) {
        if (i < 0 || i >= mesh.VertexCount()) {
            Log::Error("{0}: index {1} addresses no vertex of mesh '{2}' ({3} vertices)", what, i, mesh.Name(),
                       mesh.VertexCount());
            return false;
        }
    }
    return true;
}

// Returns copies, so callers can change the lists freely and the mesh sees nothing until they are
// passed to SetSubMeshes.
std::vector<std::vector<int>> SubMeshesOf(const Mesh& mesh) {
    std::vector<std::vector<int>> subs;
    subs.reserve(static_cast<size_t>(mesh.SubMeshCount()));
    for (int s = 0; s < mesh.SubMeshCount(); ++s) subs.push_back(mesh.GetTriangles(s));
    return subs;
}

}  // namespace

Mesh* CreateMesh(std::string name) {
    return AssetDatabase::Current().Adopt(std::make_unique<Mesh>(std::string(), std::move(name)));
}

Mesh* CopyMesh(const Mesh& source, std::string name) {
    Mesh* copy = CreateMesh(name.empty() ? source.Name() + " Instance" : std::move(name));
    CopyMeshData(source, *copy);
    return copy;
}

void CopyMeshData(const Mesh& from, Mesh& to) {
    // Copying a mesh onto itself would hand the setters references to the very arrays they
    // replace.
    if (&from == &to) return;
    to.SetVertices(from.Vertices());
    to.SetNormals(from.Normals());
    to.SetTangents(from.Tangents());
    to.SetUv(from.Uv());
    to.SetSubMeshes(SubMeshesOf(from));
}

void ClearMesh(Mesh& mesh) {
    mesh.SetVertices({});
    mesh.SetNormals({});
    mesh.SetTangents({});
    mesh.SetUv({});
    mesh.SetSubMeshes({});
}

bool SetTriangles(Mesh& mesh, std::vector<int> triangles) {
    if (!CheckIndices(mesh, triangles, "SetTriangles")) return false;
    std::vector<std::vector<int>> subs;
    subs.push_back(std::move(triangles));
    mesh.SetSubMeshes(std::move(subs));
    return true;
}

bool SetTriangles(Mesh& mesh, std::vector<int> triangles, int submesh) {
    if (submesh < 0 || submesh >= mesh.SubMeshCount()) {
        Log::Error("SetTriangles: mesh '{0}' has no submesh {1} ({2} submeshes)", mesh.Name(), submesh,
                   mesh.SubMeshCount());
        return false;
    }
    if (!CheckIndices(mesh, triangles, "SetTriangles")) return false;
    std::vector<std::vector<int>> subs = SubMeshesOf(mesh);
    subs[static_cast<size_t>(submesh)] = std::move(triangles);
    mesh.SetSubMeshes(std::move(subs));
    return true;
}

void SetSubMeshCount(Mesh& mesh, int count) {
    std::vector<std::vector<int>> subs = SubMeshesOf(mesh);
    // With 3 submeshes, a count of 1 keeps only the first and a count of 5 appends two empty ones;
    // the vertices stay in either case.
    subs.resize(count > 0 ? static_cast<size_t>(count) : 0);
    mesh.SetSubMeshes(std::move(subs));
}

void RecalculateNormals(Mesh& mesh) {
    const std::vector<Vector3>& v = mesh.Vertices();
    std::vector<Vector3> normals(v.size(), Vector3::Zero());
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const std::vector<int>& t = mesh.GetTriangles(s);
        // Testing i + 2 rather than size() - 2 avoids unsigned wraparound on short lists. Leftover
        // indices are ignored: 7 indices give two triangles.
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const size_t a = static_cast<size_t>(t[i]), b = static_cast<size_t>(t[i + 1]),
                         c = static_cast<size_t>(t[i + 2]);
            // A negative index became a huge value in the cast to size_t, so the upper bound alone
            // rejects both kinds of bad index.
            if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
            // Left unnormalised on purpose: the length is twice the triangle's area, which gives
            // the weighting. Corners (0,0,0), (1,0,0), (0,1,0) add (0,0,1) to each of their
            // vertices.
            const Vector3 n = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vector3& n : normals) n = n.Normalized();
    mesh.SetNormals(std::move(normals));
}

void CombineMeshes(Mesh& target, const std::vector<CombineInstance>& instances, bool mergeSubMeshes,
                   bool useMatrices) {
    struct Part {
        const Mesh* mesh;
        int submesh;
        Matrix4x4 matrix;
    };
    std::vector<Part> parts;
    // The flags must be known before the first vertex is appended, so that each attribute array is
    // either empty or as long as the vertex array. Skipped entries do not count towards them.
    bool anyNormals = false, anyTangents = false, anyUv = false;
    for (size_t i = 0; i < instances.size(); ++i) {
        const CombineInstance& in = instances[i];
        if (in.mesh == nullptr) {
            Log::Warning("CombineMeshes: entry {0} has no mesh", i);
            continue;
        }
        if (in.subMeshIndex < 0 || in.subMeshIndex >= in.mesh->SubMeshCount()) {
            Log::Warning("CombineMeshes: entry {0} names submesh {1} of mesh '{2}' ({3} submeshes)", i,
                         in.subMeshIndex, in.mesh->Name(), in.mesh->SubMeshCount());
            continue;
        }
        parts.push_back({in.mesh, in.subMeshIndex, in.transform});
        anyNormals = anyNormals || !in.mesh->Normals().empty();
        anyTangents = anyTangents || !in.mesh->Tangents().empty();
        anyUv = anyUv || !in.mesh->Uv().empty();
    }

    std::vector<Vector3> vertices, normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<std::vector<int>> subs;
    // The merged case needs its one list up front, because the loop appends to subs.back(). With
    // no usable entry the target then gets one empty submesh.
    if (mergeSubMeshes) subs.emplace_back();
    for (const Part& p : parts) {
        const Mesh& m = *p.mesh;
        // Taken before this part's vertices are appended. If 4 vertices are already there, the
        // part's index 2 becomes 6.
        const int base = static_cast<int>(vertices.size());
        // Under a non-uniform scale the plain matrix would tilt normals off their surface.
        // Doubling x turns normal (1,1,0) into (0.5,1,0) before normalising, still perpendicular
        // to the stretched edge (2,-1,0).
        const Matrix4x4 normalMatrix = p.matrix.Inverse().Transpose();
        const size_t n = m.Vertices().size();
        for (size_t k = 0; k < n; ++k) {
            vertices.push_back(useMatrices ? p.matrix.MultiplyPoint3x4(m.Vertices()[k]) : m.Vertices()[k]);
            if (anyNormals) {
                // An attribute array whose length differs from the vertex count is treated as
                // absent, which keeps the index k in range.
                Vector3 nv = m.Normals().size() == n ? m.Normals()[k] : Vector3::Zero();
                normals.push_back(useMatrices ? normalMatrix.MultiplyVector(nv).Normalized() : nv);
            }
            if (anyTangents) {
                Vector4 tv = m.Tangents().size() == n ? m.Tangents()[k] : Vector4{};
                if (useMatrices) {
                    const Vector3 d = p.matrix.MultiplyVector({tv.x, tv.y, tv.z}).Normalized();
                    // Only the direction is transformed; w is carried over unchanged.
                    tv = {d.x, d.y, d.z, tv.w};
                }
                tangents.push_back(tv);
            }
            if (anyUv) uv.push_back(m.Uv().size() == n ? m.Uv()[k] : Vector2{});
        }
        if (!mergeSubMeshes) subs.emplace_back();
        for (int i : m.GetTriangles(p.submesh)) subs.back().push_back(base + i);
    }
    // The target is first written here, after the last read from the sources, since it may be one
    // of them.
    target.SetVertices(std::move(vertices));
    target.SetNormals(std::move(normals));
    target.SetTangents(std::move(tangents));
    target.SetUv(std::move(uv));
    target.SetSubMeshes(std::move(subs));
    target.RecalculateBounds();
}

}  // namespace engine
