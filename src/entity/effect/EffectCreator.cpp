/*
 * Turns effect creation data into a running effect entity: it resolves the record, gets a scene
 * object, then links that object to a new entity and fills its EffectComponent. Both failure exits
 * come before a scene object or entity is made, so a null result leaves nothing to clean up.
 */
#include "entity/effect/EffectCreator.h"

#include "assets/GameLoaderUtility.h"
#include "assets/SceneObjectPoolService.h"
#include "config/DataManager.h"
#include "config/GameConst.h"
#include "config/RecordsCombat.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "entity/EntityWorld.h"
#include "entity/UtilitiesGather.h"
#include "entity/effect/EffectComponent.h"
#include "entity/interfaces/IParticleUtility.h"

namespace ZanGame {

void EffectCreator::Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) {
    utilitiesGather_ = std::move(utilitiesGather);
}

void EffectCreator::UnInit() {
    utilitiesGather_.reset();
    missingTemplates_.clear();
}

std::shared_ptr<Entity> EffectCreator::Create(EntityWorld& world, std::shared_ptr<GameData> param) {
    auto data = std::dynamic_pointer_cast<EffectCreateData>(param);
    if (!data) return nullptr;
    std::shared_ptr<EffectInfo> record = data->effectInfo;
    if (!record) record = DataManager::Instance()->GetData<EffectInfo>(data->id);
    if (!record) {
        engine::Log::Error("Can not find effect id : {0}", data->id);
        return nullptr;
    }

    engine::Transform* parentTransform = data->parentTransform.Get();
    engine::SceneObject* parent = parentTransform != nullptr ? parentTransform->Owner() : nullptr;
    engine::SceneObject* object = nullptr;
    if (!record->prefab.empty()) {
        const std::string path = GameConst::JointPrefab(record->prefab, EJointStringType::Effect);
        object = SceneObjectPoolService::Instance()->RetrievePrefab(path, data->position, data->euler, parent, true);
        // Particles are started only on an object from the pool; the empty fallback has none to
        // play.
        if (object != nullptr) {
            const auto& particles = utilitiesGather_ ? utilitiesGather_->ParticleUtility() : nullptr;
            // insert reports true only for a path not yet in the set, so repeated effects with the
            // same missing template log one error until UnInit clears the set.
            if (particles) particles->PlayParticle(object->GetTransform());
        } else if (missingTemplates_.insert(path).second) {
            engine::Log::Error("Effect {0}: template {1} is missing, the effect runs without it", record->id, path);
        }
    }
    if (object == nullptr) object = engine::SceneObject::Create("effect", parent);

    std::shared_ptr<Entity> entity = world.CreateEntity();
    entity->LinkSceneObject(object);
    auto effect = entity->AddEntityComponent<EffectComponent>();
    effect->spawnEffectData = data->spawnEffectData;
    // Replaces whatever ledger came with the copied spawn data. Two effects made from the same
    // data would otherwise share one, and the first to end would take back the changes of both.
    effect->spawnEffectData.ledger = std::make_shared<EffectApplicationLedger>();
    effect->effectInfo = record;
    // The lifetime comes from the creation data, not from the record.
    effect->duration = data->duration;
    return entity;
}

}  // namespace ZanGame
