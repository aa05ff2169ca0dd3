/*
 * Keeps one record for each running effect and recycles both records and effect objects. An effect
 * arrives by path, taken from the scene-object pool, or as an existing transform; both ways meet
 * in one overload that starts the particle systems and files the record. ParticlesSystem walks
 * that live set to decide when an effect ends, and RemoveParticle then undoes the steps.
 */
#include "world/particle/ParticleUtility.h"

#include <algorithm>

#include "assets/SceneObjectPoolService.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "entity/ObjectExtension.h"

namespace ZanGame {

void ParticleUtility::Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) {
    utilitiesGather_ = std::move(utilitiesGather);
}

void ParticleUtility::UnInit() {
    particles_.clear();
    particles_.shrink_to_fit();
    poolParticleItem_.clear();
    poolParticleItem_.shrink_to_fit();
    utilitiesGather_.reset();
}

engine::Transform* ParticleUtility::AddParticle(const std::string& path, engine::Transform* parentTransform,
                                                std::int32_t maxCount, bool isAutoDestory, std::int32_t duration) {
    // The cap counts live records with the same path; zero or less means no cap. With maxCount 3,
    // the third effect still starts (2 < 3) and the fourth gets null before an object is taken
    // from the pool.
    if (maxCount > 0) {
        const auto live = std::count_if(particles_.begin(), particles_.end(),
                                        [&](const Item& item) { return item && item->path == path; });
        if (live >= maxCount) return nullptr;
    }
    engine::SceneObject* parent =
        parentTransform != nullptr && ObjectExtension::IsValid(parentTransform) ? parentTransform->Owner() : nullptr;
    engine::SceneObject* object =
        SceneObjectPoolService::Instance()->RetrievePrefab(path, engine::Vector3(), engine::Vector3(), parent, true);
    if (object == nullptr) return nullptr;  // the pool cannot give the template: nothing is recorded
    Item item = AddParticle(object->GetTransform(), isAutoDestory, duration);
    // The transform overload does not know the path, so it is set here; without it the cap above
    // would not count this effect.
    if (item) item->path = path;
    return object->GetTransform();
}

// Not auto-destroyed, so only the duration can end the effect in ParticlesSystem; with zero or
// less it runs until someone removes it.
ParticleUtility::Item ParticleUtility::AddParticle(engine::Transform* particle, std::int32_t duration) {
    return AddParticle(particle, false, duration);
}

ParticleUtility::Item ParticleUtility::AddParticle(engine::Transform* particle, bool isAutoDestory,
                                                   std::int32_t duration) {
    if (particle == nullptr || !ObjectExtension::IsValid(particle)) return nullptr;
    // The validity check comes first, so a refused transform uses up no record.
    Item item = RetrieveItem();
    for (engine::ParticleSystem* system : PlayParticle(particle)) item->particles.emplace_back(system);
    item->transform = particle;
    item->duration = duration;
    item->isAutoDestory = isAutoDestory;
    particles_.push_back(item);
    return item;
}

std::vector<engine::ParticleSystem*> ParticleUtility::PlayParticle(engine::Transform* particle) {
    if (particle == nullptr || !ObjectExtension::IsValid(particle)) return {};
    std::vector<engine::ParticleSystem*> systems =
        particle->Owner()->GetComponentsInChildren<engine::ParticleSystem>(true);
    for (engine::ParticleSystem* system : systems) system->Play(false);
    return systems;
}

void ParticleUtility::StopParticle(engine::Transform* particle) {
    if (particle == nullptr || !ObjectExtension::IsValid(particle)) return;
    for (engine::ParticleSystem* system : particle->Owner()->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        system->Stop(false);
    }
}

// Unlike the transform overload, this one uses the systems noted at the start and also clears the
// particles already emitted.
void ParticleUtility::StopParticle(const Item& item) {
    if (!item) return;
    for (const auto& handle : item->particles) {
        if (engine::ParticleSystem* system = handle.Get()) {
            system->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        }
    }
}

void ParticleUtility::RemoveParticle(const Item& item) {
    if (!item) return;
    auto it = std::find(particles_.begin(), particles_.end(), item);
    if (it != particles_.end()) particles_.erase(it);
    // The object goes back to the pool whenever it exists, also when a parent it was put
    // under has been deactivated (pooled with that parent, for example).
    if (engine::Transform* transform = item->transform.Get()) {
        // Stopping and pooling read the record's handles, so both must come before ReleaseItem
        // clears it.
        StopParticle(item);
        SceneObjectPoolService::Instance()->ReleaseObject(transform->Owner());
    }
    ReleaseItem(item);
}

// The record released last is reused first. Spare records were cleared on release and new ones are
// cleared here, so the caller gets the same starting state either way.
ParticleUtility::Item ParticleUtility::RetrieveItem() {
    if (!poolParticleItem_.empty()) {
        Item item = std::move(poolParticleItem_.back());
        poolParticleItem_.pop_back();
        return item;
    }
    auto item = std::make_shared<ParticleItem>();
    item->Clear();
    return item;
}

void ParticleUtility::ReleaseItem(const Item& item) {
    if (!item) return;
    item->Clear();
    // A record released twice would be handed to two effects.
    if (std::find(poolParticleItem_.begin(), poolParticleItem_.end(), item) == poolParticleItem_.end()) {
        poolParticleItem_.push_back(item);
    }
}

}  // namespace ZanGame
