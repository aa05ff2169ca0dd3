/*
 * Fills the world's utility, system and creator slots with the props classes and, in a separate
 * call, registers the two scene components by name.
 */
#include "world/props/PropsSetup.h"

#include "engine/core/ComponentRegistry.h"
#include "entity/WorldParts.h"
#include "world/props/ObjectsSystem.h"
#include "world/props/ObjectsUtility.h"
#include "world/props/PropsCreator.h"
#include "world/props/PropsObstaclesMono.h"
#include "world/props/PropsUtility.h"

namespace ZanGame {

void RegisterPropsParts() {
    WorldParts::SetUtility<UtilitySlot::ObjectsUtility, ObjectsUtility>();
    WorldParts::SetUtility<UtilitySlot::PropsUtility, PropsUtility>();
    WorldParts::SetSystem<SystemSlot::ObjectsSystem, ObjectsSystem>();
    WorldParts::SetCreator<CreatorSlot::PropsCreator, PropsCreator>();
}

bool RegisterPropsComponents() {
    bool ok = engine::ComponentRegistry::Register<RigidbodyMono>("RigidbodyMono");
    // The call stands left of && so that the second type is registered even when the first one
    // failed.
    ok = engine::ComponentRegistry::Register<PropsObstaclesMono>("PropsObstaclesMono") && ok;
    return ok;
}

}  // namespace ZanGame
