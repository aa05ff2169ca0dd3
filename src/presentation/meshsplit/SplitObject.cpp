/*
 * Cuts a mesh along a plane and closes the opening. Split works in the object's local space: it
 * sorts the vertices by side, copies or cuts the triangles, and collects the cut segments, from
 * which FastFillCutEdges builds the cap. UpdateMesh then gives each copy of the object its piece
 * and reads the merged mesh back into MeshInfo, the geometry that the next Split starts from.
 * Split needs MeshInfo to be filled first, by Awake or by UpdateMesh.
 */
#include "presentation/meshsplit/SplitObject.h"

#include <algorithm>
#include <utility>

#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/fx/MeshFilter.h"
#include "engine/fx/MeshOps.h"
#include "engine/physics/MeshCollider.h"

namespace SplitMesh {

namespace {

constexpr float kCombineRange = 0.001f;
// A squared distance: segment ends less than 0.001 apart count as one point. Neighbouring
// triangles compute their shared cut point separately, so rounding can leave the two slightly
// different.
constexpr double kChainDistance2 = 1e-6;

// Maps source vertices to the pieces: vertex i sits at newIndex[i] in the piece that positive[i]
// selects, so an index means nothing without its side.
struct Sides {
    std::vector<bool> positive;  // per source vertex
    std::vector<int> newIndex;   // index in its piece
};

// Splits one triangle with the lone vertex u (on the side of `lone`) and the others d0,
// d1 (on the side of `other`); returns the two cut points.
std::pair<engine::Vector3, engine::Vector3> SplitTriangle(const MeshInfo& m, const Sides& sides, int u, int d0,
                                                          int d1, engine::Vector3 p, engine::Vector3 n,
                                                          MeshInfo& lone, MeshInfo& other) {
    const auto su = static_cast<size_t>(u);
    const auto s0 = static_cast<size_t>(d0);
    const auto s1 = static_cast<size_t>(d1);
    auto cut = [&](size_t far) {
        // How far along the edge from u to the far vertex the plane lies. With u at height 1 above
        // the plane and the far vertex at -3, t = -1 / -4 = 0.25. The clamp keeps rounding from
        // putting the point beyond the edge.
        const float t = engine::Mathf::Clamp01(engine::Vector3::Dot(p - m.vertices[su], n) /
                                               engine::Vector3::Dot(m.vertices[far] - m.vertices[su], n));
        struct Cut {
            engine::Vector3 position;
            engine::Vector2 uv;
            engine::Vector3 normal;
            engine::Vector4 tangent;
        } c;
        c.position = m.vertices[su] + (m.vertices[far] - m.vertices[su]) * t;
        c.uv = m.uvs[su] + (m.uvs[far] - m.uvs[su]) * t;
        c.normal = engine::Vector3::LerpUnclamped(m.normals[su], m.normals[far], t).Normalized();
        c.tangent = engine::Vector4::LerpUnclamped(m.tangents[su], m.tangents[far], t).Normalized();
        // By convention w is a handedness sign, 1 or -1, so it is taken whole from one vertex and
        // not blended.
        c.tangent.w = m.tangents[far].w;
        return c;
    };
    const auto c0 = cut(s0);
    const auto c1 = cut(s1);

    const int a = lone.VertexCount();
    lone.Add(c0.position, c0.uv, c0.normal, c0.tangent);
    const int b = lone.VertexCount();
    lone.Add(c1.position, c1.uv, c1.normal, c1.tangent);
    lone.triangles.insert(lone.triangles.end(), {sides.newIndex[su], a, b});

    const int c = other.VertexCount();
    other.Add(c0.position, c0.uv, c0.normal, c0.tangent);
    const int e = other.VertexCount();
    other.Add(c1.position, c1.uv, c1.normal, c1.tangent);
    const int n0 = sides.newIndex[s0];
    const int n1 = sides.newIndex[s1];
    // What remains of the triangle is the quad d0, d1, c1, c0, divided along d0-c1. Both halves
    // keep the winding of (u, d0, d1).
    other.triangles.insert(other.triangles.end(), {n0, n1, e, n0, e, c});
    return {c0.position, c1.position};
}

double Distance2(engine::Vector3 a, engine::Vector3 b) {
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    const double dz = double(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

Plane Plane::Through(engine::Vector3 normal, engine::Vector3 point) {
    const engine::Vector3 n = normal.Normalized();
    return Plane{n, -engine::Vector3::Dot(n, point)};
}

void SplitObject::Awake() {
    if (MeshInfo) return;
    auto* filter = GetComponent<engine::MeshFilter>();
    engine::Mesh* mesh = filter != nullptr ? filter->SharedMesh() : nullptr;
    if (mesh == nullptr) {
        engine::Log::Error("SplitObject '{0}': no mesh to split", Name());
        return;
    }
    MeshInfo = std::make_shared<SplitMesh::MeshInfo>(*mesh);
}

std::vector<engine::Handle<engine::SceneObject>> SplitObject::Split(Plane plane) {
    if (!MeshInfo) {
        engine::Log::Error("SplitObject '{0}': no geometry to split", Name());
        return {};
    }
    const SplitMesh::MeshInfo& m = *MeshInfo;
    const size_t count = m.vertices.size();
    if (m.uvs.size() < count || m.normals.size() < count || m.tangents.size() < count) {
        engine::Log::Error("SplitObject '{0}': the mesh lacks uvs, normals or tangents for some vertices", Name());
        return {};
    }
    const engine::Transform* t = GetTransform();
    // The normal times -distance is the point of the plane nearest the world origin.
    const engine::Vector3 p = t->InverseTransformPoint(plane.normal * -plane.distance);
    // A normal is multiplied by the scale where points are divided by it. For an unrotated object
    // at the origin with scale (2, 1, 1), the world plane x + y = 2 is 2x + y = 2 locally, so the
    // direction (1, 1, 0) becomes (2, 1, 0) before normalising.
    const engine::Vector3 n =
        engine::Vector3::Scale(t->InverseTransformDirection(plane.normal), t->LocalScale()).Normalized();

    SplitMesh::MeshInfo positive;
    SplitMesh::MeshInfo negative;
    std::vector<engine::Vector3> edges;
    Sides sides;
    sides.positive.resize(count);
    sides.newIndex.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // A vertex exactly on the plane counts as positive, so each vertex lands in exactly one
        // piece.
        const bool pos = engine::Vector3::Dot(m.vertices[i] - p, n) >= 0.0f;
        SplitMesh::MeshInfo& piece = pos ? positive : negative;
        sides.positive[i] = pos;
        sides.newIndex[i] = piece.VertexCount();
        piece.Add(m.vertices[i], m.uvs[i], m.normals[i], m.tangents[i]);
    }
    for (size_t k = 0; k + 2 < m.triangles.size(); k += 3) {
        const int i0 = m.triangles[k];
        const int i1 = m.triangles[k + 1];
        const int i2 = m.triangles[k + 2];
        const bool p0 = sides.positive[static_cast<size_t>(i0)];
        const bool p1 = sides.positive[static_cast<size_t>(i1)];
        const bool p2 = sides.positive[static_cast<size_t>(i2)];
        if (p0 == p1 && p1 == p2) {
            SplitMesh::MeshInfo& piece = p0 ? positive : negative;
            piece.triangles.insert(piece.triangles.end(),
                                   {sides.newIndex[static_cast<size_t>(i0)], sides.newIndex[static_cast<size_t>(i1)],
                                    sides.newIndex[static_cast<size_t>(i2)]});
            continue;
        }
        // u becomes the vertex alone on its side; the default i2 stands when i0 and i1 agree. The
        // three choices are rotations of (i0, i1, i2), never swaps, which is what preserves the
        // winding in SplitTriangle.
        int u = i2, d0 = i0, d1 = i1;
        if (p0 != p1 && p0 != p2) {
            u = i0, d0 = i1, d1 = i2;
        } else if (p1 != p0 && p1 != p2) {
            u = i1, d0 = i2, d1 = i0;
        }
        const bool uPositive = sides.positive[static_cast<size_t>(u)];
        auto [c0, c1] = SplitTriangle(m, sides, u, d0, d1, p, n, uPositive ? positive : negative,
                                      uPositive ? negative : positive);
        // Choosing the order by side makes the segments of adjacent, consistently wound triangles
        // run head to tail round the outline.
        if (uPositive) {
            edges.push_back(c0);
            edges.push_back(c1);
        } else {
            edges.push_back(c1);
            edges.push_back(c0);
        }
    }
    positive.CombineVertices(kCombineRange);
    // Both pieces keep the bounds of the source instead of their own. UpdateMesh carries them on,
    // so pieces of pieces still refer to the bounds of the uncut mesh.
    positive.center = m.center;
    positive.size = m.size;
    negative.CombineVertices(kCombineRange);
    negative.center = m.center;
    negative.size = m.size;

    auto pos = std::make_shared<SplitMesh::MeshInfo>(std::move(positive));
    auto neg = std::make_shared<SplitMesh::MeshInfo>(std::move(negative));
    std::shared_ptr<SplitMesh::MeshInfo> cap;
    if (fill && edges.size() >= 3) cap = FastFillCutEdges(edges, n);

    // Both copies are made before either is changed, and sit where the object sits.
    engine::SceneObject* parent = Owner()->Parent();
    engine::Handle<engine::SceneObject> first = engine::Instantiate(*Owner(), parent, false);
    engine::Handle<engine::SceneObject> second = engine::Instantiate(*Owner(), parent, false);
    auto splitOf = [](const engine::Handle<engine::SceneObject>& o) {
        return o ? o->GetComponent<SplitObject>() : nullptr;
    };
    // The cap is built with normal n, which points out of the negative piece, so that piece takes
    // it first. Both pieces share the one cap object, so Reverse must wait until this UpdateMesh
    // has merged it.
    if (SplitObject* s = splitOf(first)) s->UpdateMesh(cap ? std::vector{neg, cap} : std::vector{pos});
    if (cap) cap->Reverse();
    if (SplitObject* s = splitOf(second)) s->UpdateMesh(cap ? std::vector{pos, cap} : std::vector{neg});
    engine::Object::Destroy(Owner());
    // With a cap the first copy holds the negative piece, so the order is swapped to return the
    // positive one first.
    if (cap) return {second, first};
    return {first, second};
}

void SplitObject::UpdateMesh(const std::vector<std::shared_ptr<SplitMesh::MeshInfo>>& infos) {
    // The first entry is required because it supplies center and size; later null entries are just
    // skipped.
    if (infos.empty() || !infos[0]) {
        engine::Log::Error("SplitObject '{0}': no geometry to show", Name());
        return;
    }
    std::vector<engine::CombineInstance> parts;
    for (const auto& info : infos) {
        if (info) parts.push_back({info->GetMesh(), 0, engine::Matrix4x4::Identity()});
    }
    engine::Mesh* mesh = engine::CreateMesh(Name() + " Split");
    engine::CombineMeshes(*mesh, parts, true, true);
    mesh->RecalculateBounds();
    if (auto* filter = GetComponent<engine::MeshFilter>()) filter->SetSharedMesh(mesh);
    auto* collider = GetComponent<engine::MeshCollider>();
    if (collider == nullptr) {
        engine::Log::Error("SplitObject '{0}': no mesh collider for the new mesh", Name());
        return;
    }
    collider->SetSharedMesh(mesh);
    auto info = std::make_shared<SplitMesh::MeshInfo>(*mesh);
    info->center = infos[0]->center;
    info->size = infos[0]->size;
    MeshInfo = std::move(info);
}

std::shared_ptr<SplitMesh::MeshInfo> SplitObject::FastFillCutEdges(std::vector<engine::Vector3>& edges,
                                                                   engine::Vector3 normal) {
    if (edges.size() < 3) {
        engine::Log::Error("edges point less 3!");
        return nullptr;
    }
    // Chain the segments into one outline: at step k the outline is edges[0..k+1].
    for (size_t k = 0; k + 3 < edges.size(); ++k) {
        // The open end of the outline. The loop below looks for an unused segment with an end at
        // this point and moves it to slot.
        const engine::Vector3 a = edges[k + 1];
        const size_t slot = k + 2;
        for (size_t j = slot; j + 1 < edges.size(); j += 2) {
            if (Distance2(edges[j], a) < kChainDistance2) {
                std::swap(edges[slot], edges[j]);
                std::swap(edges[slot + 1], edges[j + 1]);
                break;
            }
            // This segment fits the other way round, so it is stored reversed, matching end first.
            // Both ends are copied beforehand because the displaced segment may overwrite them.
            if (Distance2(edges[j + 1], a) < kChainDistance2) {
                const engine::Vector3 first = edges[j];
                const engine::Vector3 second = edges[j + 1];
                if (j != slot) {
                    // The displaced segment goes where the found one was, reversed.
                    edges[j] = edges[slot + 1];
                    edges[j + 1] = edges[slot];
                }
                edges[slot] = second;
                edges[slot + 1] = first;
                break;
            }
        }
        // After a match edges[slot] repeats the point a. Removing it makes the far end of the
        // segment the new open end, at k + 2.
        edges.erase(edges.begin() + static_cast<long>(slot));
    }
    // On a closed outline the last point meets the first again. Four segments start as 8 points, 3
    // erasures leave 5, and this leaves 4.
    edges.pop_back();

    const engine::Vector4 tangent = SplitMesh::MeshInfo::CalculateTangent(normal);
    auto cap = std::make_shared<SplitMesh::MeshInfo>();
    for (const engine::Vector3& point : edges) cap->Add(point, engine::Vector2{}, normal, tangent);
    // A fan around point 0: 4 points give (0, 1, 2) and (0, 2, 3), while 2 points give no
    // triangle.
    for (int k = 1; k + 1 < cap->VertexCount(); ++k) cap->triangles.insert(cap->triangles.end(), {0, k, k + 1});
    if (MeshInfo) {
        cap->center = MeshInfo->center;
        cap->size = MeshInfo->size;
    }
    cap->MapperCube(uvRange);
    return cap;
}

}  // namespace SplitMesh
