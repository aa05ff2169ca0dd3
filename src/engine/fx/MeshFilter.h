#pragma once
// Holds the mesh a MeshRenderer on the same object shows.
//
// The shared mesh is any mesh (an asset, a built-in primitive, a run-time mesh); it is
// never written through the filter. GetMesh() makes the filter's own copy of it on
// first access, makes that copy the shared mesh and returns it from then on, so edits
// stay with this object. Setting another shared mesh leaves the copy unused (it lives
// until the filter goes; handles to it then read none).
//
// Template field: mesh.

#include <memory>

#include "engine/assets/Mesh.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"

namespace engine {

class MeshFilter final : public Component {
public:
    MeshFilter() = default;
    ~MeshFilter() override;

    Mesh* SharedMesh() const { return mesh_.Get(); }
    void SetSharedMesh(Mesh* mesh) { mesh_ = Handle<Mesh>(mesh); }
    // The filter's own copy (of the shared mesh, or an empty mesh when there is none).
    Mesh* GetMesh();
    // Makes `mesh` the shared mesh as it is (no copy).
    void SetMesh(Mesh* mesh) { SetSharedMesh(mesh); }
    // The shared mesh is the filter's own copy.
    bool HasOwnMesh() const { return own_ != nullptr && mesh_ == own_.get(); }

protected:
    // A filter has no enabled flag of its own.
    bool SupportsEnabled() const override { return false; }

private:
    friend auto ZanRecordDecl(TypeTag<MeshFilter>);

    Handle<Mesh> mesh_;
    std::unique_ptr<Mesh> own_;
};

ZAN_COMPONENT(MeshFilter, Component, (mesh_, "mesh"))

}  // namespace engine
