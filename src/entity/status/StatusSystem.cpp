/*
 * Walks the world's statuses once per update and works in two steps. The walk only collects the
 * dead that are due, and they are removed afterwards, so a removal cannot disturb the list being
 * walked. The frame duration is scaled by TO_SECOND before it is taken off the delay.
 */
#include "entity/status/StatusSystem.h"

#include <algorithm>

#include "config/GameConst.h"
#include "entity/EntityWorld.h"
#include "entity/UtilitiesGather.h"
#include "entity/IGameUtility.h"
#include "entity/StatusComponent.h"
#include "entity/interfaces/IPropsUtility.h"
#include "entity/interfaces/IStatusUtility.h"

namespace ZanGame {

StatusSystem::StatusSystem() { statusDelList_.reserve(16); }

void StatusSystem::Update(EntityWorld& world, int frameDuration) {
    if (!utilitiesGather_) return;
    const auto& game = utilitiesGather_->GameUtility();
    if (!game || game->currentGameStatus() != EGameStatus::InGame) return;
    const auto& props = utilitiesGather_->PropsUtility();
    const float step = static_cast<float>(frameDuration) * GameConst::TO_SECOND;

    for (EntityComponent* component : world.AllComponents<StatusComponent>()) {
        if (component->isDestroyed()) continue;
        auto status = std::static_pointer_cast<StatusComponent>(component->shared_from_this());
        const Entity* entity = status->EntityPtr();
        const bool dead = entity != nullptr && entity->CheckStatusType(EEntityStatusType::Dead);
        // Tested before the countdown below, so removal comes one update after the delay reaches
        // 0. A delay of 0.05 with steps of 0.03 goes to 0.02, then 0, and the third update removes
        // the status.
        if (!status->isCheckNotDestroy && dead && status->deadDelay <= 0.0f) {
            statusDelList_.push_back(std::move(status));
            continue;
        }
        if (status->teamType == ETeamType::Blue && props) props->CheckProps(status);
        if (status->deadDelay > 0.0f) status->deadDelay = std::max(status->deadDelay - step, 0.0f);
    }

    const auto& statusUtility = utilitiesGather_->StatusUtility();
    for (const auto& status : statusDelList_) {
        if (statusUtility) {
            statusUtility->RemovStatus(status);
        } else {
            // Does directly what RemovStatus does, so the dead still go when no status utility is
            // registered.
            status->ChangeStatusType(EEntityStatusType::Destroyed);
        }
    }
    statusDelList_.clear();
}

}  // namespace ZanGame
