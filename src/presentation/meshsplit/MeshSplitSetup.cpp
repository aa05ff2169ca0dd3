/*
 * Registers four components under fixed name strings and reports whether every registration
 * succeeded.
 */
#include "presentation/meshsplit/MeshSplitSetup.h"

#include "engine/core/ComponentRegistry.h"
#include "presentation/meshsplit/MeshCutMono.h"
#include "presentation/meshsplit/MeshSplitMono.h"
#include "presentation/meshsplit/SplitInput.h"
#include "presentation/meshsplit/SplitObject.h"

namespace ZanGame {

bool RegisterMeshSplitComponents() {
    using engine::ComponentRegistry;
    bool ok = ComponentRegistry::Register<MeshSplitMono>("MeshSplitMono");
    // Register stands left of && so that it still runs after an earlier failure; the other way
    // round, one false would skip the rest.
    ok = ComponentRegistry::Register<MeshCutMono>("MeshCutMono") && ok;
    ok = ComponentRegistry::Register<SplitMesh::SplitObject>("SplitObject") && ok;
    ok = ComponentRegistry::Register<SplitMesh::SplitInput>("SplitInput") && ok;
    return ok;
}

}  // namespace ZanGame
