/*
 * Lowers the remaining show time of live CharacterUIComponents and clears isShow when it reaches
 * zero. Init has to supply the utilities first, as Update returns without them.
 */
#include "presentation/hud/CharacterUISystem.h"

#include "entity/EntityWorld.h"
#include "entity/IGameUtility.h"
#include "entity/UtilitiesGather.h"
#include "entity/components/CharacterUIComponent.h"

namespace ZanGame {

void CharacterUISystem::Update(EntityWorld& world, int frameDuration) {
    const auto& game = utilitiesGather_ ? utilitiesGather_->GameUtility() : nullptr;
    if (!game || game->currentGameStatus() != EGameStatus::InGame) return;
    // showDuration is in seconds: a 16 ms frame takes 0.016 off it.
    const float seconds = static_cast<float>(frameDuration) * 0.001f;
    for (EntityComponent* component : world.AllComponents<CharacterUIComponent>()) {
        if (component->isDestroyed()) continue;
        UpdateCharacterUI(static_cast<CharacterUIComponent&>(*component), seconds);
    }
}

void CharacterUISystem::UpdateCharacterUI(CharacterUIComponent& characterUI, float seconds) {
    // Hidden bars are skipped, so their time does not sink further below zero.
    if (!characterUI.isShow) return;
    characterUI.showDuration -= seconds;
    if (characterUI.showDuration <= 0.0f) characterUI.isShow = false;
}

}  // namespace ZanGame
