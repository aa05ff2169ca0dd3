/*
 * Registers the camera, light, projector and post-processing components with ComponentRegistry,
 * each under its class name as a string; a new component type for this function needs its own
 * line.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/Projector.h"

namespace engine {

void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<Projector>("Projector");
    ComponentRegistry::Register<PostProcessLayer>("PostProcessLayer");
    ComponentRegistry::Register<PostProcessVolume>("PostProcessVolume");
}

}  // namespace engine
