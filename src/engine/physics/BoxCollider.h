#pragma once
// A box: `size` (full extents, local units) around `center` (local point).
//
//     auto* box = obj->AddComponent<engine::BoxCollider>();
//     box->SetSize({2, 1, 4});
//     box->SetCenter({0, 0.5f, 0});

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
public:
    BoxCollider() = default;

    Vector3 Size() const { return size_; }
    // Negative components count by their absolute value.
    void SetSize(Vector3 size);
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 center);

protected:
    Vector3 ShapeCenter() const override { return center_; }
    void BuildShape(Vector3 scale, detail::ShapeBuild& out) const override;
    std::uint64_t GeometryHash() const override;

private:
    friend auto ZanRecordDecl(::engine::TypeTag<BoxCollider>);

    Vector3 size_{1.0f, 1.0f, 1.0f};
    Vector3 center_;
};

ZAN_COMPONENT(BoxCollider, ::engine::Collider, (size_, "size"), (center_, "center"))

}  // namespace engine
