#pragma once
// MeshCutMono: swaps a model for its cuttable copy and cuts that copy along the line
// between two marker nodes. Before its first frame it shows `baseMesh` and hides
// `cutMesh`; StartCutMesh shows the cuttable copy and splits `splitObject` by the plane
// through `startTransform` whose normal points from `endTransform` to `startTransform`.
// Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "presentation/meshsplit/SplitObject.h"

namespace ZanGame {

class MeshCutMono : public engine::ScriptComponent {
public:
    engine::Handle<engine::SceneObject> startTransform;
    engine::Handle<engine::SceneObject> endTransform;
    engine::Handle<SplitMesh::SplitObject> splitObject;
    engine::Handle<engine::SceneObject> cutMesh;
    engine::Handle<engine::SceneObject> baseMesh;

    void StartCutMesh();

protected:
    void Start() override;
};
ZAN_COMPONENT(MeshCutMono, engine::ScriptComponent, startTransform, endTransform, splitObject, cutMesh, baseMesh)

}  // namespace ZanGame
