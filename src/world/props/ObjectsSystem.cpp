/*
 * Paces the road objects: each step first clears away what the rider has passed, then moves the
 * spawning forward on two countdowns. The decisions about time are made here, while ObjectsUtility
 * holds the pending lists and does the work. A shoot moment suspends both halves and leaves the
 * countdowns where they are.
 */
#include "world/props/ObjectsSystem.h"

#include "config/GameConst.h"
#include "entity/EntityWorld.h"
#include "entity/GameplayService.h"
#include "entity/IGameUtility.h"
#include "entity/UtilitiesGather.h"
#include "entity/components/ObjectsComponent.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/IObjectsUtility.h"

namespace ZanGame {

void ObjectsSystem::Update(EntityWorld& world, int frameDuration) {
    if (!utilitiesGather_) return;
    const auto& game = utilitiesGather_->GameUtility();
    if (!game) return;
    const EGameStatus status = game->currentGameStatus();
    if (status != EGameStatus::Start && status != EGameStatus::InGame) return;
    const auto& objects = utilitiesGather_->ObjectsUtility();
    if (!objects) return;
    const auto& camera = utilitiesGather_->CameraUtility();
    const bool shootMoment = camera && camera->CheckIsShootMoment();
    const auto& move = utilitiesGather_->CharacterMoveUtility();

    if (!shootMoment && move) {
        for (EntityComponent* component : world.AllComponents<ObjectsComponent>()) {
            auto* item = static_cast<ObjectsComponent*>(component);
            if (item->isInValid() || !item->isCheckDistanceDestroy) continue;
            engine::Transform* transform = item->objectsTransform.Get();
            if (transform == nullptr || !move->CheckTargetIsCharacterBack(transform->Position())) continue;
            auto shared = std::static_pointer_cast<ObjectsComponent>(item->shared_from_this());
            // Only the status changes during the walk; destruction waits until the walk over the
            // world's components is over. The shared pointer keeps the object alive until then.
            objects->Kill(shared);
            delList_.push_back(std::move(shared));
        }
    }
    for (const auto& item : delList_) objects->ObjectsDestroy(item);
    delList_.clear();

    if (shootMoment) return;
    const auto& tuning = GameConst::gameConstInfo;
    if (!tuning) return;
    const float dt = static_cast<float>(frameDuration) * GameConst::TO_SECOND;
    if (checkSpawnDuration > 0.0f) {
        checkSpawnDuration -= dt;
    } else {
        // The step that reloads the countdown subtracts nothing. With 0.1 s and steps of 0.04 s it
        // goes 0.06, 0.02, -0.02 and the next step checks, so every fourth step does.
        checkSpawnDuration = static_cast<float>(tuning->objectsCheckSpawnTime) * GameConst::TO_SECOND;
        objects->CheckSpawnObjects();
    }
    const float spawnTime = static_cast<float>(tuning->objectsSpawnTime) * GameConst::TO_SECOND;
    if (GameplayService::Instance()->CurrentGamePlayTime() <= spawnTime) {
        // This branch leaves spawnDuration alone, so if it is still 0 when the opening ends, the
        // next step spawns at once and only then does the waiting begin.
        objects->SpawnObjectsTarget();
    } else if (spawnDuration > 0.0f) {
        spawnDuration -= dt;
    } else {
        spawnDuration = spawnTime;
        objects->SpawnObjectsTarget();
    }
}

}  // namespace ZanGame
