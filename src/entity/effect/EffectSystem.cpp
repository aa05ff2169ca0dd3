/*
 * Drives the lifetime of effects in two phases. Update takes a snapshot of the effect components,
 * ticks the live and paused ones through UpdateEffect, and collects those already Dead. An effect
 * that runs out during its own tick is only killed there, so the next running step finds it Dead
 * and hands it to RemovEffect.
 */
#include "entity/effect/EffectSystem.h"

#include <vector>

#include "config/GameConst.h"
#include "entity/EntityWorld.h"
#include "entity/UtilitiesGather.h"
#include "entity/GameStatus.h"
#include "entity/IGameUtility.h"
#include "entity/effect/EffectComponent.h"
#include "entity/interfaces/IEffectUtility.h"

namespace ZanGame {

void EffectSystem::Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) {
    utilitiesGather_ = std::move(utilitiesGather);
}

void EffectSystem::UnInit() { utilitiesGather_.reset(); }

void EffectSystem::Update(EntityWorld& world, int frameDuration) {
    if (!utilitiesGather_) return;
    const auto& game = utilitiesGather_->GameUtility();
    if (!game) return;
    const EGameStatus status = game->currentGameStatus();
    if (status != EGameStatus::Start && status != EGameStatus::InGame) return;
    const float seconds = static_cast<float>(frameDuration) * GameConst::TO_SECOND;

    // The effects present at the start of the step; those spawned meanwhile start next step.
    // The killed ones found are removed at the end of the step, in the order found.
    const auto components = world.AllComponents<EffectComponent>().ToVector();
    std::vector<std::shared_ptr<EffectComponent>> removing;
    for (const auto& component : components) {
        auto effect = std::static_pointer_cast<EffectComponent>(component);
        const Entity* entity = effect->EntityPtr();
        if (!effect->enabled() || entity == nullptr) continue;
        switch (entity->statusType()) {
            case EEntityStatusType::Alive:
            case EEntityStatusType::Pause:
                UpdateEffect(effect, seconds);
                break;
            case EEntityStatusType::Dead:
                removing.push_back(effect);
                break;
            case EEntityStatusType::Destroyed:
                break;
        }
    }

    // Without an effect utility nothing is removed; the effects stay Dead and are collected again
    // in a later step.
    const auto& effects = utilitiesGather_ ? utilitiesGather_->EffectUtility() : nullptr;
    for (const auto& effect : removing) {
        if (effects) effects->RemovEffect(effect);
    }
}

void EffectSystem::UpdateEffect(const std::shared_ptr<EffectComponent>& effect, float seconds) {
    if (!effect || !utilitiesGather_) return;
    const auto effects = utilitiesGather_->EffectUtility();
    if (!effects) return;
    // Zero means no trigger is pending. With 0.1 s left and a 0.25 s step the effect triggers once
    // and the countdown restarts at the full interval, dropping the 0.15 s overshoot. An interval
    // of 0 leaves the countdown at 0, so that trigger is the last.
    if (effect->currentTriggerDuration > 0.0f) {
        effect->currentTriggerDuration -= seconds;
        if (effect->currentTriggerDuration <= 0.0f) {
            const std::int32_t interval = effect->effectInfo ? effect->effectInfo->intervalDuration : 0;
            effect->currentTriggerDuration = static_cast<float>(interval) * GameConst::TO_SECOND;
            effects->TriggerEffect(effect);
        }
    }
    // Runs after the trigger, so an application due in the final step still happens before Kill
    // runs the end logic.
    effect->duration -= seconds;
    if (effect->duration <= 0.0f) effects->Kill(effect);
}

}  // namespace ZanGame
