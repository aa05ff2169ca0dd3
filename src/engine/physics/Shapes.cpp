// The collider shapes: parameters, and the Bullet shape each builds for a world scale.

#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Bullet's usual collision margin; smaller shapes get a smaller one.
constexpr float kMargin = 0.04f;

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

// The setters accept negative sizes; here -2 counts as 2, and NaN or infinity becomes 0, so a
// shape never gets a negative or non-finite extent from its own fields.
float SafeExtent(float v) { return Finite(v) ? std::fabs(v) : 0.0f; }

// Inertia of a solid box of full extents e, per unit mass.
Vector3 BoxInertia(Vector3 e) {
    // Each axis uses the two extents across it: e = (1, 2, 3) gives 13/12, 10/12 and 5/12.
    return {(e.y * e.y + e.z * e.z) / 12.0f, (e.x * e.x + e.z * e.z) / 12.0f, (e.x * e.x + e.y * e.y) / 12.0f};
}

}  // namespace

// ---- BoxCollider ----

void BoxCollider::SetSize(Vector3 size) {
    if (!Finite(size)) {
        Log::Error("BoxCollider on '{0}': size {1} is not finite; ignored", Owner()->Name(), size.ToString());
        return;
    }
    size_ = size;
    GeometryChanged();
}

void BoxCollider::SetCenter(Vector3 center) {
    if (!Finite(center)) {
        Log::Error("BoxCollider on '{0}': centre {1} is not finite; ignored", Owner()->Name(), center.ToString());
        return;
    }
    center_ = center;
    GeometryChanged();
}

std::uint64_t BoxCollider::GeometryHash() const {
    // Each shape kind starts from its own seed (1 to 4), so a box and a sphere with matching
    // numbers do not start from the same value. The centre is mixed in too, although BuildShape
    // does not read it.
    std::uint64_t h = 1;
    for (float v : {size_.x, size_.y, size_.z, center_.x, center_.y, center_.z}) h = detail::HashMix(h, v);
    return h;
}

void BoxCollider::BuildShape(Vector3 scale, detail::ShapeBuild& out) const {
    const Vector3 s = Abs(scale);
    // Half extents, as btBoxShape expects: size 2 at scale -3 gives 3. A mirrored box is the same
    // box, so the sign of the scale can go.
    const Vector3 half{SafeExtent(size_.x) * s.x * 0.5f, SafeExtent(size_.y) * s.y * 0.5f,
                       SafeExtent(size_.z) * s.z * 0.5f};
    auto box = std::make_unique<btBoxShape>(detail::ToBt(half));
    // Bullet keeps the box's core as half extents less margin, so a margin above the thinnest half
    // extent would turn the core inside out. A half extent of 0.01 gets margin 0.01.
    box->setMargin(std::min(kMargin, std::min({half.x, half.y, half.z})));
    out.shape = std::move(box);
    out.volume = 8.0f * half.x * half.y * half.z;
    out.unitInertia = BoxInertia(half * 2.0f);
}

// ---- SphereCollider ----

void SphereCollider::SetRadius(float radius) {
    if (!Finite(radius)) {
        Log::Error("SphereCollider on '{0}': radius is not finite; ignored", Owner()->Name());
        return;
    }
    radius_ = radius;
    GeometryChanged();
}

void SphereCollider::SetCenter(Vector3 center) {
    if (!Finite(center)) {
        Log::Error("SphereCollider on '{0}': centre {1} is not finite; ignored", Owner()->Name(), center.ToString());
        return;
    }
    center_ = center;
    GeometryChanged();
}

std::uint64_t SphereCollider::GeometryHash() const {
    std::uint64_t h = 2;
    for (float v : {radius_, center_.x, center_.y, center_.z}) h = detail::HashMix(h, v);
    return h;
}

void SphereCollider::BuildShape(Vector3 scale, detail::ShapeBuild& out) const {
    const Vector3 s = Abs(scale);
    // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at scale (1, 3, 2)
    // becomes 1.5.
    const float r = SafeExtent(radius_) * std::max({s.x, s.y, s.z});
    out.shape = std::make_unique<btSphereShape>(r);
    out.volume = 4.0f / 3.0f * kPi * r * r * r;
    // A solid sphere has 2/5 · r² per unit mass about any axis through its centre.
    const float k = 0.4f * r * r;
    out.unitInertia = {k, k, k};
}

// ---- CapsuleCollider ----

void CapsuleCollider::SetRadius(float radius) {
    if (!Finite(radius)) {
        Log::Error("CapsuleCollider on '{0}': radius is not finite; ignored", Owner()->Name());
        return;
    }
    radius_ = radius;
    GeometryChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!Finite(height)) {
        Log::Error("CapsuleCollider on '{0}': height is not finite; ignored", Owner()->Name());
        return;
    }
    height_ = height;
    GeometryChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    // The value is used as a vector index in BuildShape: 0 is x, 1 is y and 2 is z.
    if (direction < 0 || direction > 2) {
        Log::Error("CapsuleCollider on '{0}': direction {1} is not 0, 1 or 2; ignored", Owner()->Name(), direction);
        return;
    }
    direction_ = direction;
    GeometryChanged();
}

void CapsuleCollider::SetCenter(Vector3 center) {
    if (!Finite(center)) {
        Log::Error("CapsuleCollider on '{0}': centre {1} is not finite; ignored", Owner()->Name(), center.ToString());
        return;
    }
    center_ = center;
    GeometryChanged();
}

std::uint64_t CapsuleCollider::GeometryHash() const {
    std::uint64_t h = 3;
    for (float v : {radius_, height_, center_.x, center_.y, center_.z}) h = detail::HashMix(h, v);
    return detail::HashMix(h, static_cast<std::uint64_t>(direction_));
}

void CapsuleCollider::BuildShape(Vector3 scale, detail::ShapeBuild& out) const {
    const Vector3 s = Abs(scale);
    // The range is checked again here, because an index outside 0 to 2 would read past the vector;
    // such a value falls back to y.
    const int axis = direction_ >= 0 && direction_ <= 2 ? direction_ : 1;
    // The modulo picks the two axes across the capsule: for axis 2 these are 0 and 1. The larger
    // scale sets the radius, since the cross-section must stay round.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = SafeExtent(radius_) * across;
    // Height includes both caps and cannot fall below 2r. Radius 0.5 and height 2 leave a cylinder
    // of 1; height 0.4 is raised to 1 and leaves 0, which is a sphere.
    const float total = std::max(SafeExtent(height_) * s[axis], 2.0f * r);
    const float cylinder = total - 2.0f * r;
    // Bullet has one class per axis, with the plain one along y, and takes the length between the
    // cap centres, not the total height.
    if (axis == 0) {
        out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    } else if (axis == 2) {
        out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    } else {
        out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
    }
    const float vCylinder = kPi * r * r * cylinder;
    const float vCaps = 4.0f / 3.0f * kPi * r * r * r;
    out.volume = vCylinder + vCaps;
    // A zero radius gives zero volume; skipping the block avoids dividing by it and leaves
    // unitInertia as it was passed in.
    if (out.volume > 0.0f) {
        // A cylinder and two hemispheres, per unit mass.
        const float mc = vCylinder / out.volume;
        const float ms = vCaps / out.volume;
        const float along = mc * r * r * 0.5f + ms * 0.4f * r * r;
        // The cap term moves each hemisphere's inertia to the capsule's centre. Its centre of mass
        // lies 3r/8 beyond its flat face, hence the mixed term in cylinder · r. With no cylinder,
        // both side and along come to 0.4 · r².
        const float side = mc * (cylinder * cylinder / 12.0f + r * r / 4.0f) +
                           ms * (0.4f * r * r + cylinder * cylinder / 4.0f + 3.0f * cylinder * r / 8.0f);
        Vector3 inertia{side, side, side};
        inertia[axis] = along;
        out.unitInertia = inertia;
    }
}

// ---- MeshCollider ----

void MeshCollider::SetMesh(std::shared_ptr<const ColliderMesh> mesh) {
    mesh_ = std::move(mesh);
    GeometryChanged();
}

void MeshCollider::SetConvex(bool convex) {
    if (convex == convex_) return;
    convex_ = convex;
    GeometryChanged();
}

void MeshCollider::SetSharedMesh(::engine::Mesh* mesh) {
    sharedMesh_ = mesh;
    // EffectiveMesh prefers mesh_, so leaving it set would hide the newly assigned asset.
    mesh_.reset();
    GeometryChanged();
}

const ColliderMesh* MeshCollider::EffectiveMesh() const {
    if (mesh_) return mesh_.get();
    const ::engine::Mesh* asset = sharedMesh_.Get();
    if (!asset) return nullptr;
    // The asset's data is copied once per instance ID and then reused, so repeated calls return
    // the same pointer, which GeometryHash relies on.
    if (!assetData_ || assetDataId_ != asset->GetInstanceID()) {
        auto data = std::make_shared<ColliderMesh>();
        data->vertices = asset->Vertices();
        data->triangles = asset->Triangles();
        assetData_ = std::move(data);
        assetDataId_ = asset->GetInstanceID();
    }
    return assetData_.get();
}

std::uint64_t MeshCollider::GeometryHash() const {
    // The mesh counts by address, not by content, so hashing does not walk its vertices.
    std::uint64_t h = detail::HashMix(std::uint64_t{4}, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(EffectiveMesh())));
    return detail::HashMix(h, static_cast<std::uint64_t>(convex_));
}

void MeshCollider::BuildShape(Vector3 scale, detail::ShapeBuild& out) const {
    const ColliderMesh* mesh = EffectiveMesh();
    // Returning early leaves out without a new shape; the same happens at the other early returns
    // below, so a caller has to expect a collider that builds nothing.
    if (!mesh || mesh->vertices.empty()) return;
    std::vector<Vector3> points;
    points.reserve(mesh->vertices.size());
    for (const Vector3& v : mesh->vertices) {
        // The scale keeps its sign here, unlike in the other shapes, because mirroring a mesh can
        // change its form.
        if (Finite(v)) points.push_back(Vector3::Scale(v, scale));
    }
    if (points.size() != mesh->vertices.size()) {
        Log::Warning("MeshCollider on '{0}': vertices that are not finite are left out", Owner()->Name());
    }
    if (points.empty()) return;

    if (convex_) {
        // The hull shrunk by the margin, so that hull plus margin is the mesh's own hull.
        btConvexHullComputer hull;
        // Bullet steps through the points by the stride, reading three floats from each x, so
        // Vector3 must keep x, y and z adjacent. The last argument limits the shrinking to a
        // quarter of the hull's inner radius, and the result is the distance really used.
        float shrunk = hull.compute(&points[0].x, static_cast<int>(sizeof(Vector3)), static_cast<int>(points.size()),
                                    kMargin, 0.25f);
        // Shrinking can leave nothing of a very thin hull, so a second try runs without it.
        if (hull.vertices.size() == 0) {
            shrunk = hull.compute(&points[0].x, static_cast<int>(sizeof(Vector3)), static_cast<int>(points.size()), 0, 0);
        }
        if (hull.vertices.size() == 0) return;
        auto shape = std::make_unique<btConvexHullShape>();
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        btVector3 hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        for (int i = 0; i < hull.vertices.size(); ++i) {
            // Passing false puts off the bounds update, which then runs once after the loop
            // instead of for every point.
            shape->addPoint(hull.vertices[i], false);
            lo.setMin(hull.vertices[i]);
            hi.setMax(hull.vertices[i]);
        }
        shape->recalcLocalAabb();
        // A flat mesh cannot shrink; it keeps a thin margin of its own.
        const float margin = shrunk > 1e-4f ? shrunk : 0.01f;
        shape->setMargin(margin);
        const btVector3 m(margin, margin, margin);
        // The hull's points lie inside the surface by the margin, so the bounds grow by it on each
        // side.
        lo -= m;
        hi += m;
        const Vector3 extent = detail::FromBt(hi - lo);
        out.shape = std::move(shape);
        // Volume, mass centre and inertia are those of the bounding box, not of the hull: a ball
        // of radius 1 counts as about 8, not 4.19.
        out.volume = extent.x * extent.y * extent.z;
        out.massCenter = detail::FromBt((lo + hi) * 0.5f);
        out.unitInertia = BoxInertia(extent);
        return;
    }

    // Leaving out vertex 1 would make index 2 name what was vertex 3, so the whole mesh is given
    // up.
    if (points.size() != mesh->vertices.size()) return;  // indices would not match
    auto triangles = std::make_unique<btTriangleMesh>(true, false);
    const auto& idx = mesh->triangles;
    const int count = static_cast<int>(points.size());
    // Leftover indices only cause the warning: with 7 indices, two triangles are read and the last
    // index is ignored.
    bool bad = idx.size() % 3 != 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            bad = true;
            continue;
        }
        triangles->addTriangle(detail::ToBt(points[a]), detail::ToBt(points[b]), detail::ToBt(points[c]), false);
    }
    if (bad) Log::Warning("MeshCollider on '{0}': triangles with bad indices are left out", Owner()->Name());
    if (triangles->getNumTriangles() == 0) return;
    out.shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
    // The Bullet shape holds only a bare pointer to the triangles, so out takes ownership and must
    // keep them as long as the shape. Moving the unique_ptr does not change their address.
    out.meshData = std::move(triangles);
    // This path sets no volume, mass centre or inertia.
    out.convex = false;
}

}  // namespace engine
