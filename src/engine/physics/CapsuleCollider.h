#pragma once
// A capsule around `center` along a local axis (`direction` 0 = X, 1 = Y, 2 = Z):
// `height` is the full length including both caps, never less than twice the radius.
// The axis scale stretches the height; the larger of the other two scales the radius.

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() = default;

    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    // 0, 1 or 2; other values are refused (logged).
    int Direction() const { return direction_; }
    void SetDirection(int direction);
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 center);

protected:
    Vector3 ShapeCenter() const override { return center_; }
    void BuildShape(Vector3 scale, detail::ShapeBuild& out) const override;
    std::uint64_t GeometryHash() const override;

private:
    friend auto ZanRecordDecl(::engine::TypeTag<CapsuleCollider>);

    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
    Vector3 center_;
};

ZAN_COMPONENT(CapsuleCollider, ::engine::Collider, (radius_, "radius"), (height_, "height"),
              (direction_, "direction"), (center_, "center"))

}  // namespace engine
