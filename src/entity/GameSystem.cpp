/*
 * Passes each step, converted from milliseconds to seconds, to CheckInGame during status Start;
 * after UnInit the registry is null and a step does nothing.
 */
#include "entity/GameSystem.h"

#include "config/GameConst.h"
#include "entity/IGameUtility.h"
#include "entity/UtilitiesGather.h"

namespace ZanGame {

void GameSystem::Update(EntityWorld& world, int frameDuration) {
    (void)world;
    if (!utilitiesGather) return;
    const std::shared_ptr<IGameUtility> game = utilitiesGather->GameUtility();
    if (!game || game->currentGameStatus() != EGameStatus::Start) return;
    game->CheckInGame(static_cast<float>(frameDuration) * GameConst::TO_SECOND);
}

}  // namespace ZanGame
