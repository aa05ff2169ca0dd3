/*
 * Hands each start-up step to the world areas that take part in it.
 */
#include "world/WorldSetup.h"

#include "world/particle/ParticleSetup.h"
#include "world/props/PropsSetup.h"
#include "world/road/RoadSetup.h"
#include "world/sound/SoundSetup.h"

namespace ZanGame {

void RegisterWorldParts() {
    RegisterRoadParts();
    RegisterPropsParts();
    RegisterParticleParts();
    RegisterSoundParts();
}

bool RegisterWorldComponents() {
    bool ok = RegisterPropsComponents();
    // Stands left of && so that it runs even after a failure above.
    ok = RegisterParticleComponents() && ok;
    return ok;
}

void RegisterWorldLuaExports() { RegisterSoundLuaExports(); }

}  // namespace ZanGame
