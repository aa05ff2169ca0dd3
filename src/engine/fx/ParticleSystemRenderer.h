#pragma once
// The renderer of a particle system: its materials, sorting order and visibility (see
// Renderer). Particle systems add one to their object when it has none. Its bounds are
// the object's position: the particles themselves are not placed in space.

#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

namespace engine {

class ParticleSystemRenderer final : public Renderer {
public:
    ParticleSystemRenderer() = default;
};

ZAN_COMPONENT(ParticleSystemRenderer, ::engine::Renderer)

}  // namespace engine
