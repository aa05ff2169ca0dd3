#pragma once
// Registers the render area's components by name (Camera, Light, Projector,
// PostProcessLayer, PostProcessVolume) so templates and scripts find them even when
// no code of the program names their headers. Call once at start-up; calling again
// is harmless.

namespace engine {

void RegisterRenderComponents();

}  // namespace engine
