/*
 * Cuts an object's mesh by a plane and replaces the object with two capped physics objects. Cut
 * moves the plane into the object's local space and sorts the triangles: whole ones go straight to
 * the left or right GeneratedMesh, crossing ones through CutTriangle, which also records pairs of
 * cut points. FillCut chains those pairs into outlines, CapOutline closes both halves with them,
 * and Generate builds the objects. The geometry stays in the source's local space, so Generate
 * must read the source's pose before Cut destroys it.
 */
#include "presentation/meshsplit/Slicer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/fx/MeshFilter.h"
#include "engine/fx/MeshOps.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace ZanGame {

namespace {

// Squared, so points closer than 1e-5 in local units count as one corner.
constexpr float kSameCorner2 = 1e-10f;
constexpr float kExplosionForce = 100.0f;
constexpr float kExplosionRadius = 10.0f;

// Points where Dot(normal, point) + distance is 0 lie on the plane. With normal (0, 1, 0) and
// distance -2, y = 3 gives 1 and is left, while y = 2 gives 0 and is right.
struct LocalPlane {
    engine::Vector3 normal;
    float distance = 0.0f;

    bool IsLeft(engine::Vector3 point) const { return engine::Vector3::Dot(normal, point) + distance > 0.0f; }
};

// Clears the busy flag however the cut ends.
struct CuttingScope {
    CuttingScope() { Slicer::currentlyCutting = true; }
    ~CuttingScope() { Slicer::currentlyCutting = false; }
    CuttingScope(const CuttingScope&) = delete;
    CuttingScope& operator=(const CuttingScope&) = delete;
};

struct CutPoint {
    engine::Vector3 position;
    engine::Vector3 normal;
    engine::Vector2 uv;
};

// Where the segment from `from` towards `to` meets the plane, blended along it.
CutPoint Intersect(const LocalPlane& plane, const MeshTriangle& from, const MeshTriangle& to, size_t slot) {
    const engine::Vector3 origin = from.Vertices()[slot];
    const engine::Vector3 toward = to.Vertices()[slot] - origin;
    const engine::Vector3 direction = toward.Normalized();
    const float denominator = engine::Vector3::Dot(direction, plane.normal);
    float e = 0.0f;
    // e is the signed distance along direction to the plane, and t below is its share of the
    // segment. For the plane y = 2, a segment from y = 0 to y = 8 gives e = 2 and t = 0.25, so
    // position, normal and uv are taken a quarter of the way. A segment nearly parallel to the
    // plane leaves e at 0 and yields its own start.
    if (std::fabs(denominator) > 1e-6f) e = (-engine::Vector3::Dot(origin, plane.normal) - plane.distance) / denominator;
    const float length = toward.Magnitude();
    const float t = length > 0.0f ? e / length : 0.0f;
    CutPoint c;
    c.position = engine::Vector3::Lerp(origin, to.Vertices()[slot], t);
    c.normal = engine::Vector3::Lerp(from.Normals()[slot], to.Normals()[slot], t);
    c.uv = engine::Vector2::Lerp(from.UVs()[slot], to.UVs()[slot], t);
    return c;
}

// Compares the winding with the first corner's normal and swaps corners 0 and 2 when they
// disagree. Normals and uvs swap too, so each corner keeps its own attributes. A triangle without
// area gives a dot product of 0 and is left alone.
void FlipIfBackwards(MeshTriangle& triangle) {
    const auto& v = triangle.Vertices();
    const engine::Vector3 face = engine::Vector3::Cross(v[1] - v[0], v[2] - v[0]);
    if (engine::Vector3::Dot(face, triangle.Normals()[0]) >= 0.0f) return;
    std::swap(triangle.Vertices()[0], triangle.Vertices()[2]);
    std::swap(triangle.Normals()[0], triangle.Normals()[2]);
    std::swap(triangle.UVs()[0], triangle.UVs()[2]);
}

// Takes the triangle by value, so the flip does not reach the caller's copy. The corner test is
// what removes the surplus triangle that SideTriangles builds for a lone corner.
void AddIfProper(MeshTriangle triangle, GeneratedMesh& half) {
    const auto& v = triangle.Vertices();
    if ((v[0] - v[1]).SqrMagnitude() < kSameCorner2 || (v[0] - v[2]).SqrMagnitude() < kSameCorner2) return;
    FlipIfBackwards(triangle);
    half.AddTriangle(triangle);
}

// The triangles of one side of a crossing triangle; the left side also records the cut
// points.
void SideTriangles(const LocalPlane& plane, const MeshTriangle& current, const MeshTriangle& opposite,
                   GeneratedMesh& half, std::vector<engine::Vector3>* cutPoints) {
    // Both records hold two corners; a lone corner C fills both slots. For A and B against C,
    // first lies on AC and second on BC, and the two triangles below form a four-sided piece. For
    // C against A and B, the second triangle is C, C, second, which AddIfProper drops.
    const CutPoint first = Intersect(plane, current, opposite, 0);
    const CutPoint second = Intersect(plane, current, opposite, 1);
    if (cutPoints != nullptr) {
        // FillCut reads these points two at a time, one pair per crossing triangle, so both must
        // go in together. The right side would add the same cut again, hence its null list.
        cutPoints->push_back(first.position);
        cutPoints->push_back(second.position);
    }
    const int submesh = current.SubmeshIndex();
    AddIfProper(MeshTriangle({current.Vertices()[0], first.position, second.position},
                             {current.Normals()[0], first.normal, second.normal},
                             {current.UVs()[0], first.uv, second.uv}, submesh),
                half);
    AddIfProper(MeshTriangle({current.Vertices()[0], current.Vertices()[1], second.position},
                             {current.Normals()[0], current.Normals()[1], second.normal},
                             {current.UVs()[0], current.UVs()[1], second.uv}, submesh),
                half);
}

// Expects corners on both sides of the plane, which Cut ensures by its count; otherwise one record
// would keep its default values and give false cut points.
void CutTriangle(const LocalPlane& plane, const MeshTriangle& triangle, GeneratedMesh& left, GeneratedMesh& right,
                 std::vector<engine::Vector3>& cutPoints) {
    auto empty = [&] {
        return MeshTriangle({{}, {}}, {{}, {}}, {{}, {}}, triangle.SubmeshIndex());
    };
    MeshTriangle leftSide = empty();
    MeshTriangle rightSide = empty();
    bool leftFilled = false;
    bool rightFilled = false;
    for (size_t i = 0; i < 3; ++i) {
        const bool isLeft = plane.IsLeft(triangle.Vertices()[i]);
        MeshTriangle& side = isLeft ? leftSide : rightSide;
        bool& filled = isLeft ? leftFilled : rightFilled;
        const size_t slot = filled ? 1 : 0;
        side.Vertices()[slot] = triangle.Vertices()[i];
        side.Normals()[slot] = triangle.Normals()[i];
        side.UVs()[slot] = triangle.UVs()[i];
        // The first corner on a side goes into both slots and a second one overwrites slot 1, so a
        // lone corner ends up doubled.
        if (!filled) {
            side.Vertices()[1] = triangle.Vertices()[i];
            side.Normals()[1] = triangle.Normals()[i];
            side.UVs()[1] = triangle.UVs()[i];
            filled = true;
        }
    }
    SideTriangles(plane, leftSide, rightSide, left, &cutPoints);
    SideTriangles(plane, rightSide, leftSide, right, nullptr);
}

bool Contains(const std::vector<engine::Vector3>& points, engine::Vector3 p) {
    for (const engine::Vector3& q : points) {
        if (q.x == p.x && q.y == p.y && q.z == p.z) return true;
    }
    return false;
}

// Fans triangles around the average of the points. The modulo joins the last point to the first,
// so 4 points give 4 triangles on each half. The outline must not be empty, because the average
// divides by its size.
void CapOutline(const std::vector<engine::Vector3>& outline, const LocalPlane& plane, int submesh,
                GeneratedMesh& left, GeneratedMesh& right) {
    engine::Vector3 centre;
    for (const engine::Vector3& p : outline) centre = centre + p;
    centre = centre / static_cast<float>(outline.size());
    const size_t n = outline.size();
    for (size_t j = 0; j < n; ++j) {
        const engine::Vector3 a = outline[j];
        const engine::Vector3 b = outline[(j + 1) % n];
        const std::vector<engine::Vector2> uvs = {
            {0.5f, 0.5f + engine::Vector3::Dot(a - centre, plane.normal)},
            {0.5f, 0.5f + engine::Vector3::Dot(b - centre, plane.normal)},
            {0.5f, 0.5f}};
        // The left half lies on the side the plane normal points to, so its cap faces the opposite
        // way and the right cap faces along the normal. FlipIfBackwards then fits the winding to
        // these normals.
        const engine::Vector3 back = plane.normal * -1.0f;
        MeshTriangle leftCap({a, b, centre}, {back, back, back}, uvs, submesh);
        FlipIfBackwards(leftCap);
        left.AddTriangle(leftCap);
        MeshTriangle rightCap({a, b, centre}, {plane.normal, plane.normal, plane.normal}, uvs, submesh);
        FlipIfBackwards(rightCap);
        right.AddTriangle(rightCap);
    }
}

void FillCut(const std::vector<engine::Vector3>& cutPoints, const LocalPlane& plane, int submesh,
             GeneratedMesh& left, GeneratedMesh& right) {
    std::vector<engine::Vector3> used;
    for (size_t i = 0; i + 1 < cutPoints.size(); i += 2) {
        if (Contains(used, cutPoints[i])) continue;
        std::vector<engine::Vector3> outline = {cutPoints[i], cutPoints[i + 1]};
        used.push_back(cutPoints[i]);
        used.push_back(cutPoints[i + 1]);
        bool added = true;
        // The pairs come in mesh order, not in order round the cut, so the scan repeats until a
        // whole pass adds nothing. From (A, B), (C, D), (B, C) the first pass appends C, the
        // second D, and the third ends the loop. Skipping used points keeps the chain from running
        // back on itself and makes sure it ends.
        while (added) {
            added = false;
            for (size_t k = 0; k + 1 < cutPoints.size(); k += 2) {
                const engine::Vector3 first = cutPoints[k];
                const engine::Vector3 second = cutPoints[k + 1];
                const engine::Vector3 last = outline.back();
                if ((first - last).SqrMagnitude() < kSameCorner2 && !Contains(used, second)) {
                    outline.push_back(second);
                    used.push_back(second);
                    added = true;
                } else if ((second - last).SqrMagnitude() < kSameCorner2 && !Contains(used, first)) {
                    outline.push_back(first);
                    used.push_back(first);
                    added = true;
                }
            }
        }
        CapOutline(outline, plane, submesh, left, right);
    }
}

engine::SceneObject* Generate(const GeneratedMesh& half, engine::SceneObject& source) {
    const engine::Transform* st = source.GetTransform();
    engine::SceneObject* o = engine::SceneObject::Create("Generated Slice");
    engine::Transform* t = o->GetTransform();
    t->SetLocalScale(st->LossyScale());
    t->SetPositionAndRotation(st->Position(), st->Rotation());

    engine::Mesh* mesh = engine::CreateMesh("Generated Slice");
    mesh->SetVertices(half.Vertices());
    mesh->SetNormals(half.Normals());
    mesh->SetUv(half.UVs());
    mesh->SetSubMeshes(half.SubmeshIndices());
    mesh->RecalculateBounds();

    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    auto* renderer = o->AddComponent<engine::MeshRenderer>();
    const auto* sourceRenderer = source.GetComponent<engine::MeshRenderer>();
    const std::vector<engine::Material*> sourceMaterials =
        sourceRenderer != nullptr ? sourceRenderer->SharedMaterials() : std::vector<engine::Material*>{};
    std::vector<engine::Material*> materials;
    for (size_t i = 0; i < half.SubmeshIndices().size(); ++i) {
        if (i < sourceMaterials.size()) {
            materials.push_back(sourceMaterials[i]);
        } else {
            // The cap can lie past the source's material list. With 2 submeshes and 2 materials
            // the cap has index 3, so each half has four lists, and lists 2 and 3 get the first
            // material.
            materials.push_back(sourceMaterials.empty() ? nullptr : sourceMaterials[0]);
        }
    }
    renderer->SetSharedMaterials(materials);
    auto* collider = o->AddComponent<engine::MeshCollider>();
    auto* body = o->AddComponent<engine::Rigidbody>();
    collider->SetSharedMesh(mesh);
    collider->SetConvex(true);
    body->AddExplosionForce(kExplosionForce, st->Position(), kExplosionRadius);
    return o;
}

}  // namespace

void GeneratedMesh::AddTriangle(const MeshTriangle& triangle) {
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), triangle.Vertices().begin(), triangle.Vertices().end());
    normals_.insert(normals_.end(), triangle.Normals().begin(), triangle.Normals().end());
    uvs_.insert(uvs_.end(), triangle.UVs().begin(), triangle.UVs().end());
    const auto submesh = static_cast<size_t>(triangle.SubmeshIndex());
    // Adds empty lists for submeshes this half has no triangles in, so a submesh keeps the
    // source's number and Generate can match its material by index.
    if (submeshIndices_.size() < submesh + 1) submeshIndices_.resize(submesh + 1);
    submeshIndices_[submesh].insert(submeshIndices_[submesh].end(), {base, base + 1, base + 2});
}

std::vector<engine::SceneObject*> Slicer::Cut(engine::SceneObject* originalSceneObject, engine::Vector3 contactPoint,
                                              engine::Vector3 direction, engine::Material* cutMaterial, bool fill,
                                              bool addRigidBody) {
    (void)cutMaterial;
    (void)fill;
    (void)addRigidBody;
    // Tested before the scope exists, since a nested scope would clear the flag while the outer
    // cut is still running.
    if (currentlyCutting) return {};
    CuttingScope scope;
    if (originalSceneObject == nullptr) return {};
    auto* filter = originalSceneObject->GetComponent<engine::MeshFilter>();
    if (filter == nullptr || filter->SharedMesh() == nullptr) {
        engine::Log::Error("Slicer: '{0}' shows no mesh", originalSceneObject->Name());
        return {};
    }
    engine::Mesh* mesh = filter->GetMesh();
    const size_t vertexCount = mesh->Vertices().size();
    // Normals and uvs are read by vertex index below, so shorter lists would be read past their
    // end.
    if (mesh->Normals().size() < vertexCount || mesh->Uv().size() < vertexCount) {
        engine::Log::Error("Slicer: the mesh of '{0}' lacks normals or uvs", originalSceneObject->Name());
        return {};
    }
    Slicer::originalSceneObject = originalSceneObject;
    originalMesh = mesh;

    const engine::Transform* t = originalSceneObject->GetTransform();
    LocalPlane plane;
    // A normal goes into the object's space with its scale as well, so that the cut of a
    // stretched object lies on the plane asked for.
    plane.normal =
        engine::Vector3::Scale(t->InverseTransformDirection(direction * -1.0f), t->LossyScale()).Normalized();
    // Chosen so that the contact point itself gives 0 in IsLeft. On an unrotated, unscaled object
    // a direction of (0, -1, 0) gives the normal (0, 1, 0), so left is the part above the contact
    // point.
    plane.distance = -engine::Vector3::Dot(plane.normal, t->InverseTransformPoint(contactPoint));

    GeneratedMesh left;
    GeneratedMesh right;
    std::vector<engine::Vector3> cutPoints;
    const auto& positions = mesh->Vertices();
    const auto& normals = mesh->Normals();
    const auto& uvs = mesh->Uv();
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
        const std::vector<int>& indices = mesh->GetTriangles(s);
        for (size_t k = 0; k + 2 < indices.size(); k += 3) {
            const size_t a = static_cast<size_t>(indices[k]);
            const size_t b = static_cast<size_t>(indices[k + 1]);
            const size_t c = static_cast<size_t>(indices[k + 2]);
            MeshTriangle triangle({positions[a], positions[b], positions[c]}, {normals[a], normals[b], normals[c]},
                                  {uvs[a], uvs[b], uvs[c]}, s);
            const int leftCount = (plane.IsLeft(positions[a]) ? 1 : 0) + (plane.IsLeft(positions[b]) ? 1 : 0) +
                                  (plane.IsLeft(positions[c]) ? 1 : 0);
            if (leftCount == 3) {
                left.AddTriangle(triangle);
            } else if (leftCount == 0) {
                right.AddTriangle(triangle);
            } else {
                CutTriangle(plane, triangle, left, right, cutPoints);
            }
        }
    }
    // An empty half means the plane missed the mesh. Returning before anything is generated or
    // destroyed leaves the source in place.
    if (left.Vertices().empty() || right.Vertices().empty() || cutPoints.empty()) return {};

    FillCut(cutPoints, plane, mesh->SubMeshCount() + 1, left, right);
    std::vector<engine::SceneObject*> halves;
    halves.push_back(Generate(left, *originalSceneObject));
    halves.push_back(Generate(right, *originalSceneObject));
    engine::Object::Destroy(originalSceneObject);
    return halves;
}

}  // namespace ZanGame
