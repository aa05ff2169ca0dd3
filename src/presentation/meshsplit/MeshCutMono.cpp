/*
 * Swaps a whole object for its cuttable version and splits it along a plane given by two marker
 * objects.
 */
#include "presentation/meshsplit/MeshCutMono.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace ZanGame {

void MeshCutMono::Start() {
    if (engine::SceneObject* cut = cutMesh.Get()) cut->SetActive(false);
    if (engine::SceneObject* base = baseMesh.Get()) base->SetActive(true);
}

void MeshCutMono::StartCutMesh() {
    if (engine::SceneObject* base = baseMesh.Get()) base->SetActive(false);
    if (engine::SceneObject* cut = cutMesh.Get()) cut->SetActive(true);
    engine::SceneObject* start = startTransform.Get();
    // Without a start marker the swap alone is done, with no error logged.
    if (start == nullptr) return;
    engine::SceneObject* end = endTransform.Get();
    SplitMesh::SplitObject* target = splitObject.Get();
    if (end == nullptr || target == nullptr) {
        engine::Log::Error("MeshCutMono '{0}': a cut needs its end marker and its split object", Name());
        return;
    }
    const engine::Vector3 point = start->GetTransform()->Position();
    // The first argument points from the end marker to the start: start (0,3,0) and end (0,1,0)
    // give (0,2,0), with (0,3,0) as the point.
    target->Split(SplitMesh::Plane::Through(point - end->GetTransform()->Position(), point));
}

}  // namespace ZanGame
