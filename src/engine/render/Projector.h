#pragma once
// Projector: projects its material onto the renderers inside its volume (a box for
// an orthographic projector, a frustum otherwise), along its object's forward.
// Nothing is drawn; each render phase records every enabled projector on an active
// object with its pose, settings, a snapshot of its material and the renderers it
// falls on (not in the ignored layers, inside the volume).
//
//     auto* p = object->AddComponent<engine::Projector>();
//     p->SetOrthographic(true);
//     p->SetOrthographicSize(23.0f);
//     p->GetMaterial()->SetTexture("_ShadowTex", shadowTexture);

#include "engine/assets/Material.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"

namespace engine {

class Projector final : public Component {
public:
    Projector();
    ~Projector() override;

    bool Orthographic() const { return orthographic_; }
    void SetOrthographic(bool value) { orthographic_ = value; }
    // Half the height of the projected box (orthographic).
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // Vertical field of view in degrees (perspective).
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float AspectRatio() const { return aspectRatio_; }
    void SetAspectRatio(float aspect) { aspectRatio_ = aspect; }
    float NearClipPlane() const { return near_; }
    void SetNearClipPlane(float distance) { near_ = distance; }
    float FarClipPlane() const { return far_; }
    void SetFarClipPlane(float distance) { far_ = distance; }
    // Layers the projection does not fall on.
    LayerMask IgnoreLayers() const { return ignoreLayers_.value; }
    void SetIgnoreLayers(LayerMask mask) { ignoreLayers_ = mask; }

    // The projected material (shared: the projector does not copy it).
    Material* GetMaterial() const;
    void SetMaterial(Material* material);

    // True when the world point lies inside the projected volume.
    bool Contains(Vector3 world) const;

private:
    friend auto ZanRecordDecl(TypeTag<Projector>);

    bool orthographic_ = false;
    float orthographicSize_ = 10.0f;
    float fieldOfView_ = 60.0f;
    float aspectRatio_ = 1.0f;
    float near_ = 0.1f;
    float far_ = 100.0f;
    LayerMaskField ignoreLayers_;
    Handle<Material> material_;
};

ZAN_COMPONENT(Projector, Component, (orthographic_, "orthographic"), (orthographicSize_, "orthographicSize"),
              (fieldOfView_, "fieldOfView"), (aspectRatio_, "aspectRatio"), (near_, "nearClipPlane"),
              (far_, "farClipPlane"), (ignoreLayers_, "ignoreLayers"), (material_, "material"))

}  // namespace engine
