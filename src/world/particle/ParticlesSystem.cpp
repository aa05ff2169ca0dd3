/*
 * Decides in each step which live effects are over and hands them on for removal. Update walks the
 * utility's live set, UpdateParticle judges one record, and RemoveParticle works off the collected
 * list afterwards, because removal erases from the very set being walked.
 */
#include "world/particle/ParticlesSystem.h"

#include "entity/IGameUtility.h"
#include "entity/UtilitiesGather.h"
#include "entity/interfaces/IParticleUtility.h"

namespace ZanGame {

void ParticlesSystem::Update(EntityWorld& world, int frameDuration) {
    (void)world;
    if (!utilitiesGather_) return;
    const auto& game = utilitiesGather_->GameUtility();
    if (!game) return;
    const EGameStatus status = game->currentGameStatus();
    if (status != EGameStatus::Start && status != EGameStatus::InGame) return;
    const auto& utility = utilitiesGather_->ParticleUtility();
    if (!utility) return;
    for (const auto& item : utility->particles()) {
        if (!item || !item->isAlive) continue;
        if (UpdateParticle(item, frameDuration)) {
            // A record with a release object can stay in the live set while it fades; the flag
            // keeps it from being ended twice.
            item->isAlive = false;
            particelDelList_.push_back(item);
        }
    }
    RemoveParticle();
}

bool ParticlesSystem::UpdateParticle(const std::shared_ptr<ParticleItem>& item, int frameDuration) {
    if (item->isAutoDestory) {
        for (const auto& handle : item->particles) {
            const engine::ParticleSystem* system = handle.Get();
            if (system != nullptr && system->IsPlaying()) return false;
        }
        return true;
    }
    if (item->duration <= 0) return false;  // no time limit
    // Duration 100 with steps of 33 goes 67, 34, 1, then -32, so the effect ends on the fourth
    // step and the rest is set to 0.
    item->duration -= frameDuration;
    if (item->duration > 0) return false;
    item->duration = 0;
    return true;
}

void ParticlesSystem::RemoveParticle() {
    const auto& utility = utilitiesGather_ ? utilitiesGather_->ParticleUtility() : nullptr;
    for (const auto& item : particelDelList_) {
        if (IDestoryReleaseObject* release = item->DestoryRelease()) {
            release->Destory(item);
        } else if (utility) {
            utility->RemoveParticle(item);
        }
    }
    particelDelList_.clear();
}

}  // namespace ZanGame
