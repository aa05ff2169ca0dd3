#pragma once
// SplitInput: cuts the split objects that a finger drag crosses. On the camera's object:
// when a touch ends, rays from the camera sample the drag line every `raySpace` of the
// screen, and each SplitObject they hit (once per drag) is split by the plane through
// the hit point that holds the drag direction and the ray. After the camera renders it
// draws the drag line in green.
//
// A `raySpace` of 0 or less is refused (logged); a drag of no length cuts nothing.
// Main thread only.

#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector2.h"
#include "engine/render/Camera.h"
#include "engine/render/RuntimeMaterial.h"
#include "presentation/meshsplit/SplitObject.h"

namespace SplitMesh {

class SplitInput : public engine::ScriptComponent, public engine::CameraRenderListener {
public:
    // Sampling step along the drag, in fractions of the screen size.
    float raySpace = 0.02f;

    void OnPostRender(engine::Camera& camera) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Cut();

    engine::Vector2 from;
    engine::Vector2 to;
    engine::Vector2 size{1.0f, 1.0f};
    engine::Handle<engine::Camera> cam;
    Plane plane;
    std::vector<engine::Handle<SplitObject>> splits;
    engine::Handle<engine::RuntimeMaterial> lineMaterial_;
};
ZAN_COMPONENT(SplitInput, engine::ScriptComponent, raySpace)

}  // namespace SplitMesh
