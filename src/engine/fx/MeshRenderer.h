#pragma once
// Shows the mesh of the MeshFilter on its object with its materials (one per submesh,
// see Renderer). Its bounds are the mesh's bounds carried into world space (the object's
// position when there is no filter or mesh).

#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshFilter;

class MeshRenderer final : public Renderer {
public:
    MeshRenderer() = default;

    Bounds WorldBounds() const override;
};

ZAN_COMPONENT(MeshRenderer, ::engine::Renderer)

// The box around `local` carried into world space by `transform` (all eight corners).
Bounds TransformBounds(const Transform& transform, const Bounds& local);

}  // namespace engine
