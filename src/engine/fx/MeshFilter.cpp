/*
 * Builds the filter's private mesh on demand: the copy is filled before it replaces the previous
 * one, and the handle is then pointed at it.
 */
#include "engine/fx/MeshFilter.h"

#include "engine/fx/MeshOps.h"

namespace engine {

MeshFilter::~MeshFilter() = default;

Mesh* MeshFilter::GetMesh() {
    if (HasOwnMesh()) return own_.get();
    const Mesh* shared = mesh_.Get();
    auto copy = std::make_unique<Mesh>(std::string(), shared ? shared->Name() + " Instance" : std::string("Mesh"));
    if (shared != nullptr) CopyMeshData(*shared, *copy);
    own_ = std::move(copy);
    mesh_ = Handle<Mesh>(own_.get());
    return own_.get();
}

}  // namespace engine
