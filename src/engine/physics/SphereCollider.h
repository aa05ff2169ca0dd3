#pragma once
// A sphere of `radius` around `center`. Under a non-uniform scale the largest
// absolute axis scale applies.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
public:
    SphereCollider() = default;

    float Radius() const { return radius_; }
    // Negative radii count by their absolute value.
    void SetRadius(float radius);
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 center);

protected:
    Vector3 ShapeCenter() const override { return center_; }
    void BuildShape(Vector3 scale, detail::ShapeBuild& out) const override;
    std::uint64_t GeometryHash() const override;

private:
    friend auto ZanRecordDecl(::engine::TypeTag<SphereCollider>);

    float radius_ = 0.5f;
    Vector3 center_;
};

ZAN_COMPONENT(SphereCollider, ::engine::Collider, (radius_, "radius"), (center_, "center"))

}  // namespace engine
