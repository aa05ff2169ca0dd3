#pragma once
// Puts the particle effects into their world positions (ParticleUtility, ParticlesSystem)
// and registers the effect templates' scene components by name. Called once at start-up.

namespace ZanGame {

void RegisterParticleParts();
bool RegisterParticleComponents();

}  // namespace ZanGame
