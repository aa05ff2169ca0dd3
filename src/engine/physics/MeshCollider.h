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

#include <memory>
#include <vector>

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
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);

protected:
    Vector3 ShapeCenter() const override { return {}; }
    void BuildShape(Vector3 scale, detail::ShapeBuild& out) const override;
    std::uint64_t GeometryHash() const override;

private:
    friend auto ZanRecordDecl(::engine::TypeTag<MeshCollider>);

    std::shared_ptr<const ColliderMesh> mesh_;
    bool convex_ = false;
};

ZAN_COMPONENT(MeshCollider, ::engine::Collider, (convex_, "convex"))

}  // namespace engine
