/*
 * Binds the road classes to their world slots and gives the loader its segment-list callback,
 * which must be in place before a run's road plan is built.
 */
#include "world/road/RoadSetup.h"

#include "entity/WorldParts.h"
#include "world/road/MapRoadCreator.h"
#include "world/road/MapRoadSystem.h"
#include "world/road/MapRoadUtility.h"
#include "world/road/RoadSequenceBuilder.h"

namespace ZanGame {

void RegisterRoadParts() {
    WorldParts::SetUtility<UtilitySlot::MapRoadUtility, MapRoadUtility>();
    WorldParts::SetSystem<SystemSlot::MapRoadSystem, MapRoadSystem>();
    WorldParts::SetCreator<CreatorSlot::MapRoadCreator, MapRoadCreator>();
    RoadSequenceBuilder::Install();
}

}  // namespace ZanGame
