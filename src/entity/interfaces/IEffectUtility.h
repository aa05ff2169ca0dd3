#pragma once
// IEffectUtility: the registry's entry to timed effects and hits. Every part of a run
// applies effects by record id through SpawnEffect (pickups, skills, revives, monster
// hits), and every hit that uses a damage formula goes through AddDamageEffect.
//
// An effect whose record has a duration becomes an effect entity filed on its target's
// status until the effect system removes it; one without acts once. Removal has two
// phases: Kill runs the end logic and marks the entity Dead (it stays filed and still
// counts for the stacking rules), the next effect-system update takes it off the list
// and destroys it (RemovEffect).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigEnums.h"
#include "engine/core/Vector3.h"
#include "entity/effect/SpawnEffectData.h"

namespace engine {
class Transform;
}

namespace ZanGame {

class StatusComponent;
class AttributeComponent;
class EffectComponent;
class EffectCreateData;
struct EffectInfo;

class IEffectUtility {
public:
    virtual ~IEffectUtility() = default;

    // Fills the utility's scratch record and returns a copy.
    virtual SpawnEffectData CreateSpawnEffectData(const std::shared_ptr<StatusComponent>& attacker,
                                                  const std::shared_ptr<StatusComponent>& target,
                                                  const std::shared_ptr<AttributeComponent>& attackAttribute,
                                                  EKillType killType, EDamageType damageType,
                                                  std::int32_t hitCount) = 0;
    // Fills the scratch record, then deals the hit as the data form does.
    virtual bool AddDamageEffect(const std::shared_ptr<StatusComponent>& attacker,
                                 const std::shared_ptr<StatusComponent>& target, EKillType killType,
                                 EDamageType damageType, const std::shared_ptr<AttributeComponent>& attackAttribute,
                                 std::int32_t hitCount, std::int32_t effectId) = 0;
    // One hit: the damage of the data's formula, multiplied by the Damage record effectId
    // (0: none), taken off the target's HP. False when nothing was dealt.
    virtual bool AddDamageEffect(const SpawnEffectData& data, std::int32_t effectId) = 0;
    // With a Damage record: damage = ceil((1 + percentFactor) * damage + absoluteFactor),
    // and the record's one-shot particle is shown for the hit being dealt.
    virtual void MultiplicationEffect(std::int32_t effectId, std::int32_t& damage) = 0;
    // The parent for the record's particle (null: none); `position` receives the local
    // position to place it at.
    virtual engine::Transform* ShowParticle(const std::shared_ptr<StatusComponent>& attacker,
                                            const std::shared_ptr<StatusComponent>& target,
                                            const std::shared_ptr<EffectInfo>& record,
                                            engine::Vector3& position) = 0;
    virtual engine::Transform* ShowParticle(const std::shared_ptr<StatusComponent>& attacker,
                                            const std::shared_ptr<StatusComponent>& target, const std::string& path,
                                            EParticleParent parentType, const std::string& mountPoint,
                                            engine::Vector3& position) = 0;
    // Each id above 0 in order, with spawn data {no attacker, the target, Normal, Normal, 0};
    // nothing for a target that cannot take effects.
    virtual void SpawnEffect(const std::shared_ptr<StatusComponent>& target,
                             const std::vector<std::int32_t>& effectIds) = 0;
    virtual std::shared_ptr<EffectComponent> SpawnEffect(const std::shared_ptr<StatusComponent>& target,
                                                         std::int32_t effectId) = 0;
    virtual void SpawnEffect(const SpawnEffectData& data, const std::vector<std::int32_t>& effectIds) = 0;
    // Null when the record is missing (logged), the target refuses, the stacking rule
    // refuses, or the effect acts once.
    virtual std::shared_ptr<EffectComponent> SpawnEffect(const SpawnEffectData& data, std::int32_t effectId) = 0;
    virtual std::shared_ptr<EffectComponent> SpawnEffect(const SpawnEffectData& data,
                                                         const std::shared_ptr<EffectInfo>& record) = 0;
    // The one-shot particle of an instant record (duration 0 or less).
    virtual void AddParticleEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    // A one-shot particle by template name, placed as ShowParticle says.
    virtual void AddParticleEffect(const SpawnEffectData& data, const std::string& path, EParticleParent parentType,
                                   const std::string& mountPoint) = 0;
    // The stacking rule of the record on the target; true refuses the new effect.
    virtual bool EffectRelation(const std::shared_ptr<StatusComponent>& target,
                                const std::shared_ptr<EffectInfo>& record) = 0;
    // The first filed effect (killed ones still filed included) with that record id,
    // type or group; null when none or the target has no list.
    virtual std::shared_ptr<EffectComponent> GetEffectComponentToId(const std::shared_ptr<StatusComponent>& status,
                                                                    std::int32_t id) = 0;
    virtual std::shared_ptr<EffectComponent> GetEffectComponentToType(const std::shared_ptr<StatusComponent>& status,
                                                                      EEffectType type) = 0;
    virtual std::shared_ptr<EffectComponent> GetEffectComponentToGroup(
        const std::shared_ptr<StatusComponent>& status, std::int32_t group) = 0;
    // The number of filed effects with that record id, type or group.
    virtual std::int32_t GetEffectCountToId(const std::shared_ptr<StatusComponent>& status, std::int32_t id) = 0;
    virtual std::int32_t GetEffectCountToType(const std::shared_ptr<StatusComponent>& status, EEffectType type) = 0;
    virtual std::int32_t GetEffectCountToGroup(const std::shared_ptr<StatusComponent>& status,
                                               std::int32_t group) = 0;
    // The creator data of the record's effect entity.
    virtual std::shared_ptr<EffectCreateData> EffectDataParse(const SpawnEffectData& data,
                                                              const std::shared_ptr<EffectInfo>& record) = 0;
    // Second removal phase: off its target's list, entity destroyed.
    virtual void RemovEffect(const std::shared_ptr<EffectComponent>& effect) = 0;
    // Appends to the status's list.
    virtual void StatusAddEffect(const std::shared_ptr<StatusComponent>& status,
                                 const std::shared_ptr<EffectComponent>& effect) = 0;
    // Takes it off the status's list.
    virtual void StatusRemoveEffect(const std::shared_ptr<StatusComponent>& status,
                                    const std::shared_ptr<EffectComponent>& effect) = 0;
    // First removal phase: the end logic runs and the entity becomes Dead; nothing for an
    // effect already killed or gone.
    virtual void Kill(const std::shared_ptr<EffectComponent>& effect) = 0;
    // Applies the effect's logic again (a periodic trigger).
    virtual void TriggerEffect(const std::shared_ptr<EffectComponent>& effect) = 0;
    // Moves the transform under the particle container, keeping its world pose.
    virtual void SetParticleParent(engine::Transform* transform) = 0;
};

}  // namespace ZanGame
