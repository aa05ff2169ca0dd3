#pragma once
// The effects state of one engine (internal to the fx area): the particle systems and
// trail renderers by handle, and the frame hooks that advance them. Made on first use
// through Get(), which installs the hooks; Engine::Reset drops it with the engine.
//
// - Animation phase: every particle system on an object active in the hierarchy
//   advances by the frame's scaled delta; stop actions fire here.
// - Render phase (before the cameras): trail renderers record the positions of their
//   objects after LateUpdate moved them.

#include <vector>

#include "engine/core/Handle.h"

namespace engine {

class ParticleSystem;
class TrailRenderer;

class FxState {
public:
    // The current engine's state (made and hooked into the frame on first use).
    static FxState& Get();
    // The current engine's state when it exists, else null.
    static FxState* Find();

    std::vector<Handle<ParticleSystem>> particleSystems;
    std::vector<Handle<TrailRenderer>> trails;

private:
    void EnsureHooks();
    void AdvanceParticles();
    void SampleTrails();

    bool hooked_ = false;
};

}  // namespace engine
