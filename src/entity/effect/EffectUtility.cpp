/*
 * Deals hits and manages effects on a fighter, from the spawn request to removal. A hit gets its
 * base damage from the calculator, is scaled by an optional Damage record and then goes to the
 * status utility. A spawn request passes the stacking rules and is either applied once or turned
 * into an entity that is filed in the target's effectComponents. TriggerEffect applies such an
 * entity's logic again, Kill runs its end logic, and RemovEffect must come after Kill because it
 * only unlists and destroys. The scratch record spawnEffectData_ and the pointer currentHit_ are
 * shared by nested calls, which is why spawn data is copied so often.
 */
#include "entity/effect/EffectUtility.h"

#include <algorithm>

#include "assets/GameLoaderUtility.h"
#include "assets/SceneObjectPoolService.h"
#include "config/DataManager.h"
#include "config/GameConst.h"
#include "config/RecordsCombat.h"
#include "engine/core/Log.h"
#include "engine/core/Numeric.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "entity/EntityFactory.h"
#include "entity/EntityWorld.h"
#include "entity/StatusComponent.h"
#include "entity/UtilitiesGather.h"
#include "entity/effect/EffectComponent.h"
#include "entity/effect/EffectCreator.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "entity/interfaces/IEffectLogiceUtility.h"
#include "entity/interfaces/IEquipmentUtility.h"
#include "entity/interfaces/IParticleUtility.h"
#include "entity/interfaces/IStatusUtility.h"

namespace ZanGame {

namespace {

// A component without an entity counts as gone too. The replace rules use this to pass over
// effects that were killed but are still filed.
bool IsGone(const EntityComponent& component) {
    const Entity* entity = component.EntityPtr();
    return entity == nullptr || entity->CheckStatusType(EEntityStatusType::Dead) ||
           entity->CheckStatusType(EEntityStatusType::Destroyed);
}

// Record matchers of the stacking rules and the look-ups.
auto ById(std::int32_t id) {
    // The id is captured by value because the matcher outlives this call's parameter.
    return [id](const EffectInfo& e) { return e.id == id; };
}
auto ByType(EEffectType type) {
    return [type](const EffectInfo& e) { return e.type == type; };
}
auto ByGroup(std::int32_t group) {
    return [group](const EffectInfo& e) { return e.group == group; };
}

engine::Transform* TargetTransformOf(const std::shared_ptr<StatusComponent>& status) {
    return status ? status->targetTransform.Get() : nullptr;
}

// Restores the hit being dealt when a (possibly nested) hit ends.
class CurrentHitScope {
public:
    // saved_ reads the slot before the body overwrites it. slot_ is a reference, so the change
    // reaches the owner's pointer itself.
    CurrentHitScope(const SpawnEffectData*& slot, const SpawnEffectData* hit) : slot_(slot), saved_(slot) {
        slot_ = hit;
    }
    // If hit A is being dealt and B starts inside it, B's scope saved A and puts it back here; A's
    // own scope then restores what was there before, null for an outermost hit.
    ~CurrentHitScope() { slot_ = saved_; }
    // A copy would restore the slot a second time, possibly after a newer hit had set it.
    CurrentHitScope(const CurrentHitScope&) = delete;
    CurrentHitScope& operator=(const CurrentHitScope&) = delete;

private:
    const SpawnEffectData*& slot_;
    const SpawnEffectData* saved_;
};

}  // namespace

EffectUtility::EffectUtility() {
    particleCon_ = engine::Handle<engine::SceneObject>(engine::SceneObject::Create(std::string(CONTAINER_NAME)));
}

EffectUtility::~EffectUtility() = default;

bool EffectUtility::CanTakeEffect(const std::shared_ptr<StatusComponent>& status) {
    return status && !status->isInValid();
}

void EffectUtility::Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) {
    utilitiesGather_ = std::move(utilitiesGather);
}

// Once the container handle is empty, ShowParticle returns null for the container-based parents,
// and AddParticleEffect then shows nothing.
void EffectUtility::UnInit() {
    utilitiesGather_.reset();
    if (engine::SceneObject* container = particleCon_.Get()) engine::Object::Destroy(container);
    particleCon_ = engine::Handle<engine::SceneObject>();
}

// Fills the shared scratch record and returns a copy of it. Each field is overwritten on each call
// so nothing leaks from the previous one; the ledger is cleared because a leftover one would
// receive changes that belong to another effect.
SpawnEffectData EffectUtility::CreateSpawnEffectData(const std::shared_ptr<StatusComponent>& attacker,
                                                     const std::shared_ptr<StatusComponent>& target,
                                                     const std::shared_ptr<AttributeComponent>& attackAttribute,
                                                     EKillType killType, EDamageType damageType,
                                                     std::int32_t hitCount) {
    spawnEffectData_.attacker = attacker;
    spawnEffectData_.target = target;
    spawnEffectData_.attackAttribute = attackAttribute;
    spawnEffectData_.killType = killType;
    spawnEffectData_.damageType = damageType;
    spawnEffectData_.hitCount = hitCount;
    spawnEffectData_.ledger.reset();
    return spawnEffectData_;
}

bool EffectUtility::AddDamageEffect(const std::shared_ptr<StatusComponent>& attacker,
                                    const std::shared_ptr<StatusComponent>& target, EKillType killType,
                                    EDamageType damageType, const std::shared_ptr<AttributeComponent>& attackAttribute,
                                    std::int32_t hitCount, std::int32_t effectId) {
    // A copy: the hit may fill the scratch record again before it ends.
    const SpawnEffectData data = CreateSpawnEffectData(attacker, target, attackAttribute, killType, damageType, hitCount);
    return AddDamageEffect(data, effectId);
}

// Works in a fixed order: base damage, scaling by the effect record, then the HP loss. The result
// is that of DecHp, or false when the hit cannot be dealt or comes to no damage.
bool EffectUtility::AddDamageEffect(const SpawnEffectData& data, std::int32_t effectId) {
    if (!data.attacker || !CanTakeEffect(data.target)) return false;
    std::int32_t damage = 0;
    EDamageNumberType numberType = EDamageNumberType::Normal;
    const auto& calculator = utilitiesGather_ ? utilitiesGather_->DamageCalculatorUtility() : nullptr;
    if (calculator) {
        switch (data.damageType) {
            case EDamageType::Shoot:
                damage = calculator->ShootDamageCalculator(data.attacker, data.attackAttribute, data.target,
                                                           data.killType, data.hitCount, numberType);
                break;
            // Collider and MonsterAttack hits use the attacker's own attributes and ignore
            // data.attackAttribute; they also leave numberType at Normal.
            case EDamageType::Collider:
                damage = calculator->ColliderDamageCalculator(data.attacker->attribute, data.target);
                break;
            case EDamageType::MonsterAttack:
                damage = calculator->MonsterAttackDamageCalculator(data.attacker->attribute, data.target);
                break;
            // Other damage types start from 0, but a Damage record can still give them an amount:
            // with percentFactor 0 and absoluteFactor 25, (1 + 0) * 0 + 25 makes 25.
            default:
                break;
        }
    }
    {
        // The scope lets MultiplicationEffect find this hit's attacker and target for the
        // particle, since its parameters carry neither. It closes before DecHp, so whatever the HP
        // loss sets off does not see this hit as the current one.
        CurrentHitScope scope(currentHit_, &data);
        MultiplicationEffect(effectId, damage);
    }
    // The particle of the Damage record may already have been shown by now, even though the hit
    // takes no HP.
    if (damage <= 0) return false;
    const auto& status = utilitiesGather_ ? utilitiesGather_->StatusUtility() : nullptr;
    if (!status) return false;
    return status->DecHp(data.target, damage, data.killType, numberType);
}

// Changes damage in place, and only for a record of type Damage; otherwise the amount stays as
// calculated. The result is rounded up: damage 10 with percentFactor 0.25 and absoluteFactor 3
// gives 1.25 * 10 + 3 = 15.5, so 16.
void EffectUtility::MultiplicationEffect(std::int32_t effectId, std::int32_t& damage) {
    if (effectId <= 0) return;
    auto record = DataManager::Instance()->GetData<EffectInfo>(effectId);
    if (!record || record->type != EEffectType::Damage) return;
    const float scaled = (1.0f + record->percentFactor) * static_cast<float>(damage) +
                         static_cast<float>(record->absoluteFactor);
    damage = engine::CeilTo<std::int32_t>(scaled);
    // Outside a running hit the last filled scratch record supplies attacker and target. The copy
    // keeps them stable while the particle is set up.
    const SpawnEffectData hit = currentHit_ != nullptr ? *currentHit_ : spawnEffectData_;
    AddParticleEffect(hit, record);
}

engine::Transform* EffectUtility::ShowParticle(const std::shared_ptr<StatusComponent>& attacker,
                                               const std::shared_ptr<StatusComponent>& target,
                                               const std::shared_ptr<EffectInfo>& record, engine::Vector3& position) {
    if (!record) return nullptr;
    return ShowParticle(attacker, target, record->prefab, record->particleParentType, record->mountPoint, position);
}

// Creates nothing: it picks the transform a particle should hang under and returns null when there
// is none. Only the Root case writes position, so callers must pass in a usable default.
engine::Transform* EffectUtility::ShowParticle(const std::shared_ptr<StatusComponent>& attacker,
                                               const std::shared_ptr<StatusComponent>& target,
                                               const std::string& path, EParticleParent parentType,
                                               const std::string& mountPoint, engine::Vector3& position) {
    engine::SceneObject* container = particleCon_.Get();
    engine::Transform* containerTransform = container != nullptr ? container->GetTransform() : nullptr;
    // An effect without a prefab still gets the container as its parent, so EffectDataParse has
    // one to hand to the creator.
    if (path.empty()) return containerTransform;
    switch (parentType) {
        case EParticleParent::Noraml:
            return containerTransform;
        case EParticleParent::Root:
            // The particle takes the target's position at this moment but hangs under the
            // container, so it stays behind when the target moves on. Without a target transform
            // the position is left unchanged.
            if (engine::Transform* t = TargetTransformOf(target)) position = t->Position();
            return containerTransform;
        case EParticleParent::Target:
            return TargetTransformOf(target);
        case EParticleParent::Attacker:
            return TargetTransformOf(attacker);
        case EParticleParent::CharacterMainMountPoint: {
            const auto& move = utilitiesGather_ ? utilitiesGather_->CharacterMoveUtility() : nullptr;
            // This case ignores both attacker and target: the mount point is looked up on the main
            // character.
            if (!move) return nullptr;
            return move->GetMountPointToName(move->mainCharacterMove(), mountPoint);
        }
    }
    // Reached only for a value that none of the cases covers.
    return nullptr;
}

void EffectUtility::SpawnEffect(const std::shared_ptr<StatusComponent>& target,
                                const std::vector<std::int32_t>& effectIds) {
    if (!CanTakeEffect(target)) return;
    // A copy of the list: an effect's logic may change the caller's list.
    const std::vector<std::int32_t> ids = effectIds;
    for (std::int32_t id : ids) {
        // Ids of 0 or below are skipped silently, so they never reach the record look-up, which
        // would log an error.
        if (id <= 0) continue;
        SpawnEffect(target, id);
    }
}

// For effects nobody dealt: attacker and attack attributes are null and the hit count is 0, so
// effect logic reached this way must cope without them.
std::shared_ptr<EffectComponent> EffectUtility::SpawnEffect(const std::shared_ptr<StatusComponent>& target,
                                                            std::int32_t effectId) {
    if (effectId <= 0) return nullptr;
    const SpawnEffectData data =
        CreateSpawnEffectData(nullptr, target, nullptr, EKillType::Normal, EDamageType::Normal, 0);
    return SpawnEffect(data, effectId);
}

void EffectUtility::SpawnEffect(const SpawnEffectData& data, const std::vector<std::int32_t>& effectIds) {
    // The caller may pass data that lives in the scratch record or in an effect, and the logic of
    // the first id could change it before the second is spawned.
    const SpawnEffectData copy = data;
    const std::vector<std::int32_t> ids = effectIds;
    for (std::int32_t id : ids) SpawnEffect(copy, id);
}

std::shared_ptr<EffectComponent> EffectUtility::SpawnEffect(const SpawnEffectData& data, std::int32_t effectId) {
    auto record = DataManager::Instance()->GetData<EffectInfo>(effectId);
    if (!record) {
        engine::Log::Error("Can not find effect id : {0}", effectId);
        return nullptr;
    }
    return SpawnEffect(data, record);
}

// Returns the component of a lasting effect, and null for an instant one as well as for a refused
// or failed one, so null does not mean that nothing happened.
std::shared_ptr<EffectComponent> EffectUtility::SpawnEffect(const SpawnEffectData& data,
                                                            const std::shared_ptr<EffectInfo>& record) {
    // EffectRelation has to be tested last: its replace rules kill an effect already on the
    // target, which must not happen when the record is missing or the target cannot take effects.
    if (!record || !CanTakeEffect(data.target) || EffectRelation(data.target, record)) return nullptr;
    const auto& logic = utilitiesGather_ ? utilitiesGather_->EffectLogiceUtility() : nullptr;

    if (record->duration <= 0) {
        // An instant effect: applied once, never filed.
        if (record->triggerDuration <= 0) {
            if (logic) logic->AddEffectLogice(data, record);
        } else {
            engine::Log::Warning("Effect {0} has no duration but a trigger delay: only its particle is shown",
                                 record->id);
        }
        AddParticleEffect(data, record);
        return nullptr;
    }

    const std::shared_ptr<Entity> targetEntity = data.target->entity();
    const std::shared_ptr<EntityWorld> world = targetEntity ? targetEntity->world() : nullptr;
    if (!world) return nullptr;
    const std::shared_ptr<Entity> entity = EntityFactory::Instance()->Create(
        *world, EffectCreator::KEY, EffectDataParse(data, record));
    const std::shared_ptr<EffectComponent> effect = entity ? entity->GetEntityComponent<EffectComponent>() : nullptr;
    if (!effect) {
        engine::Log::Error("Effect {0} could not be created", record->id);
        return nullptr;
    }
    // A delayed effect waits triggerDuration first, then repeats by interval: delay 2 s and
    // interval 1 s give applications at about 2, 3 and 4 s. Without a delay the first application
    // is made below, so the countdown starts with the interval. If both are 0 the countdown never
    // runs.
    effect->currentTriggerDuration = record->triggerDuration > 0
                                         ? static_cast<float>(record->triggerDuration) * GameConst::TO_SECOND
                                         : static_cast<float>(record->intervalDuration) * GameConst::TO_SECOND;
    // The equipment's extra time is added on top of the record's duration, once per spawned
    // effect, and before the system's first tick can count it down.
    if (record->type == EEffectType::SpeedUp) {
        if (const auto& equipment = utilitiesGather_ ? utilitiesGather_->EquipmentUtility() : nullptr) {
            effect->duration += static_cast<float>(equipment->speedDuration()) * GameConst::TO_SECOND;
        }
    }
    // Filed before its first application, so that its logic already sees it.
    StatusAddEffect(data.target, effect);
    // With a trigger delay nothing is applied here; the first application comes from
    // TriggerEffect.
    if (record->triggerDuration <= 0 && logic) {
        // Uses the effect's own spawn data rather than the caller's, because Kill undoes the
        // effect from that same data. Changes recorded elsewhere would not be found at the end.
        const SpawnEffectData own = effect->spawnEffectData;
        logic->AddEffectLogice(own, record);
    }
    return effect;
}

// Serves instant records only. A lasting one passes its parent and position to the creator through
// EffectDataParse, so a particle from here would be an additional one.
void EffectUtility::AddParticleEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) {
    if (!record || record->duration > 0) return;
    AddParticleEffect(data, record->prefab, record->particleParentType, record->mountPoint);
}

void EffectUtility::AddParticleEffect(const SpawnEffectData& data, const std::string& path,
                                      EParticleParent parentType, const std::string& mountPoint) {
    if (path.empty()) return;
    engine::Vector3 position;
    engine::Transform* parent = ShowParticle(data.attacker, data.target, path, parentType, mountPoint, position);
    // No parent means no particle, for example when the Target type is used and the target has no
    // transform.
    if (parent == nullptr) return;
    engine::SceneObject* particle = SceneObjectPoolService::Instance()->RetrievePrefab(
        GameConst::JointPrefab(path, EJointStringType::Effect), position, engine::Vector3(), parent->Owner(), true);
    if (particle == nullptr) return;
    // A one-shot effect: the particle utility gives it back to the pool once its particle
    // systems stop; without one it goes back at once, so no instance is left behind.
    const auto& particles = utilitiesGather_ ? utilitiesGather_->ParticleUtility() : nullptr;
    if (!particles || !particles->AddParticle(particle->GetTransform(), true, 0)) {
        SceneObjectPoolService::Instance()->ReleaseObject(particle);
    }
}

// Returns true when the new effect must be refused. The Overlay rules only count, while the
// Replace rules act at once by killing the effect that makes way, so this is not a plain query and
// should be called only when a spawn really follows.
bool EffectUtility::EffectRelation(const std::shared_ptr<StatusComponent>& target,
                                   const std::shared_ptr<EffectInfo>& record) {
    if (!record) return true;
    const EffectInfo& info = *record;
    switch (info.relationType) {
        case EEffectRelationType::OverlayId:
            // With a limit of 3, a target holding 2 matching effects accepts one more and a target
            // holding 3 refuses. A limit of 0 or below refuses always. Killed effects count until
            // RemovEffect takes them off the list.
            return info.maxOverlayCount <= 0 || CountEffects(target, ById(info.id)) >= info.maxOverlayCount;
        case EEffectRelationType::OverlayType:
            return info.maxOverlayCount <= 0 || CountEffects(target, ByType(info.type)) >= info.maxOverlayCount;
        case EEffectRelationType::OverlayGroup:
            return info.maxOverlayCount <= 0 || CountEffects(target, ByGroup(info.group)) >= info.maxOverlayCount;
        case EEffectRelationType::ReplaceId:
            // Only the first live match is replaced, and Kill ignores the null of an empty search.
            // Its end logic runs before the new effect is applied, so the old changes are taken
            // back first. The type and group rules below work the same way.
            Kill(FirstEffect(target, ById(info.id), true));
            return false;
        case EEffectRelationType::ReplaceType:
            Kill(FirstEffect(target, ByType(info.type), true));
            return false;
        case EEffectRelationType::ReplaceGroup:
            Kill(FirstEffect(target, ByGroup(info.group), true));
            return false;
        // Other relation types set no limit, so such effects pile up freely.
        default:
            return false;
    }
}

// Searches in filing order, so the earliest filed match wins. Entries without a record are
// skipped. With liveOnly false the result may be a killed effect that is still waiting for
// removal.
template <class Match>
std::shared_ptr<EffectComponent> EffectUtility::FirstEffect(const std::shared_ptr<StatusComponent>& status,
                                                            Match match, bool liveOnly) const {
    if (!status) return nullptr;
    for (const auto& effect : status->effectComponents) {
        if (!effect || !effect->effectInfo || !match(*effect->effectInfo)) continue;
        if (liveOnly && IsGone(*effect)) continue;
        return effect;
    }
    return nullptr;
}

// Counts killed effects too as long as they are filed, unlike a liveOnly search with FirstEffect.
template <class Match>
std::int32_t EffectUtility::CountEffects(const std::shared_ptr<StatusComponent>& status, Match match) const {
    if (!status) return 0;
    std::int32_t count = 0;
    for (const auto& effect : status->effectComponents) {
        if (effect && effect->effectInfo && match(*effect->effectInfo)) ++count;
    }
    return count;
}

std::shared_ptr<EffectComponent> EffectUtility::GetEffectComponentToId(const std::shared_ptr<StatusComponent>& status,
                                                                       std::int32_t id) {
    // A result from this look-up, or from the two below, can already be Dead; callers that need a
    // running effect must check its status.
    return FirstEffect(status, ById(id), false);
}

std::shared_ptr<EffectComponent> EffectUtility::GetEffectComponentToType(
    const std::shared_ptr<StatusComponent>& status, EEffectType type) {
    return FirstEffect(status, ByType(type), false);
}

std::shared_ptr<EffectComponent> EffectUtility::GetEffectComponentToGroup(
    const std::shared_ptr<StatusComponent>& status, std::int32_t group) {
    return FirstEffect(status, ByGroup(group), false);
}

std::int32_t EffectUtility::GetEffectCountToId(const std::shared_ptr<StatusComponent>& status, std::int32_t id) {
    return CountEffects(status, ById(id));
}

std::int32_t EffectUtility::GetEffectCountToType(const std::shared_ptr<StatusComponent>& status, EEffectType type) {
    return CountEffects(status, ByType(type));
}

std::int32_t EffectUtility::GetEffectCountToGroup(const std::shared_ptr<StatusComponent>& status,
                                                  std::int32_t group) {
    return CountEffects(status, ByGroup(group));
}

// Gathers what the creator needs to build a lasting effect. A null record still gives a valid
// object, with id 0, duration 0 and no parent.
std::shared_ptr<EffectCreateData> EffectUtility::EffectDataParse(const SpawnEffectData& data,
                                                                 const std::shared_ptr<EffectInfo>& record) {
    auto created = std::make_shared<EffectCreateData>();
    engine::Vector3 position;
    engine::Transform* parent = ShowParticle(data.attacker, data.target, record, position);
    created->id = record ? record->id : 0;
    created->position = position;
    created->euler = engine::Vector3();
    // Kept as a handle, as a raw pointer could dangle if the parent were destroyed before the data
    // is used.
    created->parentTransform = engine::Handle<engine::Transform>(parent);
    created->duration = record ? static_cast<float>(record->duration) * GameConst::TO_SECOND : 0.0f;
    created->spawnEffectData = data;
    created->effectInfo = record;
    return created;
}

// The second removal phase. It runs no end logic, so an effect that skipped Kill would leave its
// changes on the target for good.
void EffectUtility::RemovEffect(const std::shared_ptr<EffectComponent>& effect) {
    if (!effect) return;
    StatusRemoveEffect(effect->spawnEffectData.target, effect);
    // An entity can be destroyed by another route first; the check keeps Destroy from running on
    // it twice.
    if (Entity* entity = effect->EntityPtr(); entity != nullptr && !entity->CheckStatusType(EEntityStatusType::Destroyed)) {
        entity->Destroy();
    }
}

// Does not look for duplicates: filing the same effect twice would make it count twice in the
// Overlay rules.
void EffectUtility::StatusAddEffect(const std::shared_ptr<StatusComponent>& status,
                                    const std::shared_ptr<EffectComponent>& effect) {
    if (!status || !effect) return;
    status->effectComponents.push_back(effect);
}

void EffectUtility::StatusRemoveEffect(const std::shared_ptr<StatusComponent>& status,
                                       const std::shared_ptr<EffectComponent>& effect) {
    if (!status) return;
    auto& list = status->effectComponents;
    // Erases each entry that points to this effect and keeps the order of the rest, which
    // FirstEffect depends on. An effect that is not filed changes nothing.
    list.erase(std::remove(list.begin(), list.end(), effect), list.end());
}

// The first removal phase: marks the effect Dead and undoes it, but leaves it filed and its entity
// in place. Code that is walking effectComponents can therefore call this without the list
// shrinking under it. A second call on a killed effect does nothing.
void EffectUtility::Kill(const std::shared_ptr<EffectComponent>& effect) {
    if (!effect || effect->isInValid()) return;
    // Dead first: a kill reached again from the end logic finds it killed already.
    effect->ChangeStatusType(EEntityStatusType::Dead);
    // Data and record are copied so that they stay valid if the end logic changes or releases the
    // effect.
    const SpawnEffectData data = effect->spawnEffectData;
    const std::shared_ptr<EffectInfo> record = effect->effectInfo;
    if (const auto& logic = utilitiesGather_ ? utilitiesGather_->EffectLogiceUtility() : nullptr) {
        if (record) logic->RemoveEffectLogice(data, record);
    }
}

// Applies the logic again from the effect's own data, so repeated changes land in the same ledger
// and Kill can take all of them back. The stacking rules are not asked, as no new effect is filed.
void EffectUtility::TriggerEffect(const std::shared_ptr<EffectComponent>& effect) {
    if (!effect || !effect->effectInfo) return;
    const SpawnEffectData data = effect->spawnEffectData;
    const std::shared_ptr<EffectInfo> record = effect->effectInfo;
    if (const auto& logic = utilitiesGather_ ? utilitiesGather_->EffectLogiceUtility() : nullptr) {
        logic->AddEffectLogice(data, record);
    }
}

// Moves the object under the shared container, so it goes away with the container in UnInit unless
// it is moved elsewhere before. Does nothing once the container is gone.
void EffectUtility::SetParticleParent(engine::Transform* transform) {
    engine::SceneObject* container = particleCon_.Get();
    if (transform == nullptr || container == nullptr || transform->Owner() == nullptr) return;
    transform->Owner()->SetParent(container, true);
}

}  // namespace ZanGame
