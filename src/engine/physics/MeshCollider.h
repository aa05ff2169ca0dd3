#pragma once
// A collider made of a triangle mesh in the object's local space.
//
// The mesh is plain data (vertices and triangle indices, three per triangle), shared
// and immutable; setting another one rebuilds the shape. A convex collider uses the
// convex hull of the vertices and may sit on any body. A non-convex one is the
// triangle surface itself: it is allowed on static colliders and kinematic bodies
// only; on a dynamic body it takes no part (logged). Ray casts hit a non-convex
// surface from either side.
//
//     auto mesh = std::make_shared<engine::ColliderMesh>();
//     mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
//     mesh->triangles = {0, 1, 2};
//     obj->AddComponent<engine::MeshCollider>()->SetMesh(mesh);
//
// A mesh asset can stand in for the plain data (templates reference one as
// "sharedMesh"): its vertices and the triangles of all its submeshes are used. Plain
// data set with SetMesh takes precedence over the asset.

#include <memory>
#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"

namespace engine {

struct ColliderMesh {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
};

class MeshCollider final : public Collider {
public:
    MeshCollider() = default;

    const std::shared_ptr<const ColliderMesh>& Mesh() const { return mesh_; }
    // Null clears it: without a mesh the collider has no shape and takes no part.
    void SetMesh(std::shared_ptr<const ColliderMesh> mesh);
    // The mesh asset the shape is built from when no plain data is set.
    Handle<::engine::Mesh> SharedMesh() const { return sharedMesh_; }
    // Builds the shape from the asset (and drops plain data set before); null clears it.
    void SetSharedMesh(::engine::Mesh* mesh);
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);

protected:
    Vector3 ShapeCenter() const override { return {}; }
    void BuildShape(Vector3 scale, detail::ShapeBuild& out) const override;
    std::uint64_t GeometryHash() const override;

private:
    friend auto ZanRecordDecl(::engine::TypeTag<MeshCollider>);

    // The plain data in use: the data set with SetMesh, else the shared mesh's.
    const ColliderMesh* EffectiveMesh() const;

    std::shared_ptr<const ColliderMesh> mesh_;
    Handle<::engine::Mesh> sharedMesh_;
    bool convex_ = false;
    // The shared mesh's data, converted once per asset.
    mutable std::shared_ptr<const ColliderMesh> assetData_;
    mutable int assetDataId_ = 0;
};

ZAN_COMPONENT(MeshCollider, ::engine::Collider, (convex_, "convex"), (sharedMesh_, "sharedMesh"))

}  // namespace engine
