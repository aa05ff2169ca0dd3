#pragma once
// A renderer of a mesh deformed by a skeleton. Headless there is no skinning: it keeps
// its own mesh reference and materials, and its bounds are the mesh's bounds in world
// space at the object's pose.
//
// Template field (besides the renderer's): mesh.

#include "engine/assets/Mesh.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer final : public Renderer {
public:
    SkinnedMeshRenderer() = default;

    Mesh* SharedMesh() const { return mesh_.Get(); }
    void SetSharedMesh(Mesh* mesh) { mesh_ = Handle<Mesh>(mesh); }

    Bounds WorldBounds() const override;

private:
    friend auto ZanRecordDecl(TypeTag<SkinnedMeshRenderer>);

    Handle<Mesh> mesh_;
};

ZAN_COMPONENT(SkinnedMeshRenderer, ::engine::Renderer, (mesh_, "mesh"))

}  // namespace engine
