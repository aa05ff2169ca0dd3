/*
 * Holds triangle geometry and builds it from a JSON document. LoadFile reads flat number lists
 * through the two file-local readers, groups them into vectors, hands them to the setters and then
 * asks Validate whether the parts fit together. The setters check nothing themselves, so code that
 * fills a mesh by hand has to call Validate after the last one. The bounds are derived from the
 * vertices and are refreshed whenever SetVertices runs.
 */
#include "engine/assets/Mesh.h"

#include <cmath>

#include "engine/assets/AssetTypesJson.h"

namespace engine {

Mesh::Mesh(std::string path, std::string name) : Asset(std::move(path), std::move(name)) {}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    // The result is a reference, so a bad index needs an empty list that outlives the call; this
    // one is shared by every mesh.
    static const std::vector<int> none;
    if (submesh < 0 || submesh >= SubMeshCount()) return none;
    return submeshes_[static_cast<size_t>(submesh)];
}

// Builds a new list on each call. Indices are joined without an offset because all submeshes
// address the same vertex array.
std::vector<int> Mesh::Triangles() const {
    std::vector<int> all;
    for (const auto& s : submeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
}

// Grows a box from the first vertex rather than from zero, so the origin is not drawn in: a single
// vertex at (5, 5, 5) gives a box with both corners there.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    Vector3 lo = vertices_.front();
    Vector3 hi = lo;
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

// Stops at the first mismatch and reports only that one. An empty normals, tangents or uv list
// passes, and so does a mesh without submeshes.
bool Mesh::Validate(std::string& error) const {
    const size_t n = vertices_.size();
    if (!normals_.empty() && normals_.size() != n) {
        error = "normals: " + std::to_string(normals_.size()) + " for " + std::to_string(n) + " vertices";
        return false;
    }
    if (!tangents_.empty() && tangents_.size() != n) {
        error = "tangents: " + std::to_string(tangents_.size()) + " for " + std::to_string(n) + " vertices";
        return false;
    }
    if (!uv_.empty() && uv_.size() != n) {
        error = "uv: " + std::to_string(uv_.size()) + " for " + std::to_string(n) + " vertices";
        return false;
    }
    for (size_t s = 0; s < submeshes_.size(); ++s) {
        if (submeshes_[s].size() % 3 != 0) {
            error = "submesh " + std::to_string(s) + ": index count is not a multiple of 3";
            return false;
        }
        for (int i : submeshes_[s]) {
            // With 4 vertices the indices 0 to 3 pass, while 4 or -1 fails. Without vertices no
            // index can pass.
            if (i < 0 || static_cast<size_t>(i) >= n) {
                error = "submesh " + std::to_string(s) + ": index " + std::to_string(i) + " addresses no vertex";
                return false;
            }
        }
    }
    return true;
}

namespace {

// Appends the numbers of a flat array to the output. An absent member counts as success and leaves
// the output empty; after a failure the output may be partly filled, so callers drop it.
bool ReadNumbers(const json::Tree& doc, std::string_view name, size_t group, std::vector<float>& out,
                 std::string& error) {
    const json::Tree* a = nullptr;
    if (!assetjson::OptionalArray(doc, name, a, error)) return false;
    if (!a) return true;
    // Checked up front so that the grouping loops in LoadFile leave no numbers over: 10 values in
    // groups of 3 are refused, 9 make three vectors.
    if (a->Size() % group != 0) {
        error = "\"" + std::string(name) + "\" length is not a multiple of " + std::to_string(group);
        return false;
    }
    out.reserve(a->Size());
    for (const json::Tree& v : a->GetElements()) {
        if (!v.IsNumber() || !std::isfinite(v.AsDouble())) {
            error = "\"" + std::string(name) + "\" holds a value that is not a finite number";
            return false;
        }
        out.push_back(static_cast<float>(v.AsDouble()));
    }
    return true;
}

bool ReadIndices(const json::Tree& list, std::vector<int>& out, std::string& error) {
    if (!list.IsArray()) {
        error = "triangles are not an array";
        return false;
    }
    for (const json::Tree& v : list.GetElements()) {
        // The upper limit is the largest 32-bit int, which keeps the cast below from changing the
        // value. Whether the index addresses a vertex is left to Validate.
        if (!v.IsInteger() || v.AsInt64(-1) < 0 || v.AsInt64(-1) > 0x7FFFFFFF) {
            error = "a triangle index is not a whole number from 0";
            return false;
        }
        out.push_back(static_cast<int>(v.AsInt64()));
    }
    return true;
}

}  // namespace

// The mesh reaches the output only after every check has passed; each earlier return leaves
// out.main as it was.
bool Mesh::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error) {
    json::Tree doc;
    if (!assetjson::ParseObject(source.bytes, doc, error)) return false;
    std::vector<float> v, n, t, uv;
    if (!ReadNumbers(doc, "vertices", 3, v, error) || !ReadNumbers(doc, "normals", 3, n, error) ||
        !ReadNumbers(doc, "tangents", 4, t, error) || !ReadNumbers(doc, "uv", 2, uv, error)) {
        return false;
    }
    auto mesh = std::make_unique<Mesh>(source.path, AssetNameOfPath(source.path));
    std::vector<Vector3> vertices, normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uvs;
    // Each pass takes one whole group: six numbers give vertices from i = 0 and i = 3.
    for (size_t i = 0; i + 2 < v.size(); i += 3) vertices.push_back({v[i], v[i + 1], v[i + 2]});
    for (size_t i = 0; i + 2 < n.size(); i += 3) normals.push_back({n[i], n[i + 1], n[i + 2]});
    for (size_t i = 0; i + 3 < t.size(); i += 4) tangents.push_back({t[i], t[i + 1], t[i + 2], t[i + 3]});
    for (size_t i = 0; i + 1 < uv.size(); i += 2) uvs.push_back({uv[i], uv[i + 1]});
    std::vector<std::vector<int>> submeshes;
    const json::Tree* subs = doc.Find("submeshes");
    const json::Tree* tris = doc.Find("triangles");
    // "submeshes" wins when both members are present; "triangles" is read only if "submeshes" is
    // absent or null. With neither, the mesh has no submeshes.
    if (subs && !subs->IsNull()) {
        if (!subs->IsArray()) {
            error = "\"submeshes\" is not an array";
            return false;
        }
        for (const json::Tree& s : subs->GetElements()) {
            submeshes.emplace_back();
            if (!ReadIndices(s, submeshes.back(), error)) return false;
        }
    } else if (tris && !tris->IsNull()) {
        submeshes.emplace_back();
        if (!ReadIndices(*tris, submeshes.back(), error)) return false;
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetNormals(std::move(normals));
    mesh->SetTangents(std::move(tangents));
    mesh->SetUv(std::move(uvs));
    mesh->SetSubMeshes(std::move(submeshes));
    if (!mesh->Validate(error)) return false;
    out.main = std::move(mesh);
    return true;
}

}  // namespace engine
