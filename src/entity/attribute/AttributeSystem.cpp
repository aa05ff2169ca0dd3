/*
 * Counts down the pickup window of each attribute component, in seconds converted from the frame
 * time.
 */
#include "entity/attribute/AttributeSystem.h"

#include "config/GameConst.h"
#include "entity/EntityWorld.h"
#include "entity/IGameUtility.h"
#include "entity/UtilitiesGather.h"
#include "entity/attribute/AttributeComponent.h"

namespace ZanGame {

void AttributeSystem::UpdateAttribute(AttributeComponent& attribute, float seconds) {
    // An idle window (0) is left alone, so its index is not rewritten every step.
    if (!(attribute.pickUpduration > 0.0f)) return;
    attribute.pickUpduration -= seconds;
    // With 0.25 left and a step of 0.5 the window ends at 0, not -0.25.
    if (attribute.pickUpduration <= 0.0f) {
        attribute.pickUpIndex = 0;
        attribute.pickUpduration = 0.0f;
    }
}

void AttributeSystem::Update(EntityWorld& world, int frameDuration) {
    if (!utilitiesGather) return;
    const std::shared_ptr<IGameUtility>& game = utilitiesGather->GameUtility();
    // Outside InGame the windows are frozen, not reset.
    if (!game || game->currentGameStatus() != EGameStatus::InGame) return;
    const float seconds = static_cast<float>(frameDuration) * GameConst::TO_SECOND;
    EntityComponentEnumerator it = world.GetComponentEnumerator<AttributeComponent>();
    while (it.MoveNext()) UpdateAttribute(*it.CurrentAs<AttributeComponent>(), seconds);
}

}  // namespace ZanGame
