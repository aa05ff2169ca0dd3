#pragma once
// SplitObject: a mesh object that a plane can cut in two. Split replaces the object with
// two copies of it under the same parent and at the same local pose, one holding the
// part of the mesh on the plane's positive side, the other the negative part, each
// closed by a cap over the cut when `fill` is set; the object itself is destroyed at
// the end of the frame. Each piece keeps a SplitObject, so pieces can be cut again.
//
// Needs a MeshFilter (the displayed mesh) and a MeshCollider on the same object.
//
//     split->Split(SplitMesh::Plane{engine::Vector3::Up(), -1.0f});   // the plane y = 1
//
// Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Rect.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector3.h"
#include "presentation/meshsplit/MeshInfo.h"

namespace SplitMesh {

// The points x with dot(normal, x) + distance = 0, in world space; normal of length 1.
struct Plane {
    engine::Vector3 normal;
    float distance = 0.0f;

    // Through `point` with the (normalised) normal.
    static Plane Through(engine::Vector3 normal, engine::Vector3 point);
};

class SplitObject : public engine::ScriptComponent {
public:
    bool fill = true;
    engine::Rect uvRange{0.0f, 0.0f, 1.0f, 1.0f};
    // The object's current geometry (not copied with the object).
    std::shared_ptr<SplitMesh::MeshInfo> MeshInfo;

    // Cuts this object; returns the two new objects (positive piece first), or none when
    // the object has no geometry.
    std::vector<engine::Handle<engine::SceneObject>> Split(Plane plane);
    // The merged mesh of `infos` becomes the displayed and the collider's mesh; MeshInfo
    // becomes that mesh with the bounds of infos[0].
    void UpdateMesh(const std::vector<std::shared_ptr<SplitMesh::MeshInfo>>& infos);
    // Closes an outline of cut segments (pairs of points) with a fan; null (logged) for
    // fewer than 3 points. `edges` is reordered in place.
    std::shared_ptr<SplitMesh::MeshInfo> FastFillCutEdges(std::vector<engine::Vector3>& edges,
                                                          engine::Vector3 normal);

protected:
    void Awake() override;
};
ZAN_COMPONENT(SplitObject, engine::ScriptComponent, fill, uvRange)

}  // namespace SplitMesh
