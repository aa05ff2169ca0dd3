/*
 * Binds each concrete effect class to its slot in WorldParts: two utilities, one system and one
 * creator, with both slot and class given as template arguments.
 */
#include "entity/effect/EffectSetup.h"

#include "entity/WorldParts.h"
#include "entity/effect/EffectCreator.h"
#include "entity/effect/EffectLogiceUtility.h"
#include "entity/effect/EffectSystem.h"
#include "entity/effect/EffectUtility.h"

namespace ZanGame {

void RegisterEffectParts() {
    WorldParts::SetUtility<UtilitySlot::EffectLogiceUtility, EffectLogiceUtility>();
    WorldParts::SetUtility<UtilitySlot::EffectUtility, EffectUtility>();
    WorldParts::SetSystem<SystemSlot::EffectSystem, EffectSystem>();
    WorldParts::SetCreator<CreatorSlot::EffectCreator, EffectCreator>();
}

}  // namespace ZanGame
