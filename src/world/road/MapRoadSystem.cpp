/*
 * Watches the main character's progress and asks for more road when the laid stretch runs short.
 * Update lets this happen only while the game status is InGame, and UpdateMapRoad compares the
 * character's z with a limit taken from the road utility. Past the limit, the world's segments are
 * collected and handed to MapRoadSplice.
 */
#include "world/road/MapRoadSystem.h"

#include <vector>

#include "config/GameConst.h"
#include "entity/EntityWorld.h"
#include "entity/GameplayService.h"
#include "entity/IGameUtility.h"
#include "entity/StatusComponent.h"
#include "entity/UtilitiesGather.h"
#include "entity/components/MapRoadComponent.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/IMapRoadUtility.h"

namespace ZanGame {

void MapRoadSystem::Update(EntityWorld& world, int frameDuration) {
    if (!utilitiesGather_) return;
    const auto& game = utilitiesGather_->GameUtility();
    if (!game || game->currentGameStatus() != EGameStatus::InGame) return;
    UpdateMapRoad(world, GameplayService::Instance()->mainCharacter,
                  static_cast<float>(frameDuration) * GameConst::TO_SECOND);
}

// Relies on Update having checked utilitiesGather_, which is used here without a test.
void MapRoadSystem::UpdateMapRoad(EntityWorld& world, const std::shared_ptr<StatusComponent>& status, float duration) {
    (void)duration;
    if (!IsValidComponent(status)) return;
    const auto& road = utilitiesGather_->MapRoadUtility();
    const auto& move = utilitiesGather_->CharacterMoveUtility();
    if (!road || !move) return;
    const float z = move->GetMainCurrentPosition().z;
    const auto& camera = utilitiesGather_->CameraUtility();
    const bool shootMoment = camera && camera->CheckIsShootMoment();
    // Normally the splice comes one segment length early: with a laid end at 300 and a length of
    // 100 it starts beyond z 200. During a shoot moment it waits until z passes 300.
    const float limit = shootMoment ? road->mapRoadPosMax() : road->mapRoadPosMax() - road->CurrentMapRoadLength();
    if (z <= limit) return;
    std::vector<std::shared_ptr<MapRoadComponent>> mapRoads;
    for (const auto& c : world.AllComponents<MapRoadComponent>().ToVector()) {
        mapRoads.push_back(std::static_pointer_cast<MapRoadComponent>(c));
    }
    road->MapRoadSplice(mapRoads);
}

}  // namespace ZanGame
