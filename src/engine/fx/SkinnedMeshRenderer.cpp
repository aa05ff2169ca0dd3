/*
 * Computes world bounds from the renderer's own mesh, falling back to the base renderer's when
 * there is none.
 */
#include "engine/fx/SkinnedMeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/fx/MeshRenderer.h"

namespace engine {

Bounds SkinnedMeshRenderer::WorldBounds() const {
    const Mesh* mesh = mesh_.Get();
    if (mesh == nullptr) return Renderer::WorldBounds();
    return TransformBounds(*GetTransform(), mesh->GetBounds());
}

}  // namespace engine
