#include "world/WorldSetup.h"

#include "world/particle/ParticleSetup.h"
#include "world/sound/SoundSetup.h"

namespace ZanGame {

void RegisterWorldParts() {
    RegisterParticleParts();
    RegisterSoundParts();
}

bool RegisterWorldComponents() { return RegisterParticleComponents(); }

void RegisterWorldLuaExports() { RegisterSoundLuaExports(); }

}  // namespace ZanGame
