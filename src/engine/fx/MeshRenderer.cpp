/*
 * Derives world bounds from the mesh's local box rather than its vertices, falling back to the
 * base renderer's bounds.
 */
#include "engine/fx/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/MeshFilter.h"

namespace engine {

Bounds TransformBounds(const Transform& transform, const Bounds& local) {
    const Vector3 lo = local.Min(), hi = local.Max();
    // Starting from a transformed corner keeps the world origin out of the box.
    Bounds box(transform.TransformPoint(lo), Vector3::Zero());
    // The bits of i choose the corner: 5 (binary 101) takes hi.x, lo.y, hi.z.
    for (int i = 1; i < 8; ++i) {
        const Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        box.Encapsulate(transform.TransformPoint(corner));
    }
    return box;
}

Bounds MeshRenderer::WorldBounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
    if (mesh == nullptr) return Renderer::WorldBounds();
    return TransformBounds(*GetTransform(), mesh->GetBounds());
}

}  // namespace engine
