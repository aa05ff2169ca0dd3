/*
 * Binds the particle utility and system to their world slots and registers the effect components
 * under the names that look them up.
 */
#include "world/particle/ParticleSetup.h"

#include "engine/core/ComponentRegistry.h"
#include "entity/WorldParts.h"
#include "world/particle/ParticleComponents.h"
#include "world/particle/ParticleUtility.h"
#include "world/particle/ParticlesSystem.h"

namespace ZanGame {

void RegisterParticleParts() {
    WorldParts::SetUtility<UtilitySlot::ParticleUtility, ParticleUtility>();
    WorldParts::SetSystem<SystemSlot::ParticlesSystem, ParticlesSystem>();
}

bool RegisterParticleComponents() {
    bool ok = engine::ComponentRegistry::Register<ParticleAutoDestroy>("ParticleAutoDestroy");
    // The call stands left of && ok, so it runs even after an earlier failure; the result is true
    // only if every registration succeeded.
    ok = engine::ComponentRegistry::Register<Reuseable>("Reuseable") && ok;
    ok = engine::ComponentRegistry::Register<SpriteRendererAlphaDestoryMono>("SpriteRendererAlphaDestoryMono") && ok;
    ok = engine::ComponentRegistry::Register<ChainController>("ChainController") && ok;
    return ok;
}

}  // namespace ZanGame
