/*
 * Applies timed effects and hits to a status and holds the registry, particle container and hit
 * state that those calls share. A request is gathered into a SpawnEffectData record, which then
 * passes by reference through the spawning, hit and particle calls; other overloads start from a
 * bare target or loose arguments. The private templates search and count a status's effects by a
 * supplied test, the form that look-ups by id, type or group need. Init supplies the registry, so
 * it comes before any work that needs it, and UnInit comes last.
 */
#pragma once
// EffectUtility: spawning, stacking, timing hooks, two-phase removal, hits and the
// particles of timed effects (IEffectUtility). One per world.
//
//     auto effect = registry->EffectUtility()->SpawnEffect(status, 201);   // null: instant or refused
//     registry->EffectUtility()->AddDamageEffect(gunner, monster, EKillType::Shoot,
//                                                EDamageType::Shoot, gunAttr, 1, gunEffectId);
//
// A lasting effect is filed on its target before its first application, so the stacking
// rules and the look-ups see it from the moment its logic runs. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "entity/IUtility.h"
#include "entity/interfaces/IEffectUtility.h"

namespace ZanGame {

// The hit pointer and the stored spawn record belong to the utility, not to one call. A hit or
// spawn started from inside another one meets the same two fields, so check nested calls before
// changing when they are written.
class EffectUtility : public IEffectUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "EffectUtility";
    static constexpr std::string_view CONTAINER_NAME = "PartcleCon";

    // Makes the particle container.
    EffectUtility();
    ~EffectUtility() override;

    // The record shares the fighters and the attribute table instead of taking a snapshot: a later
    // change to attackAttribute shows through it, while hitCount stays as passed.
    SpawnEffectData CreateSpawnEffectData(const std::shared_ptr<StatusComponent>& attacker,
                                          const std::shared_ptr<StatusComponent>& target,
                                          const std::shared_ptr<AttributeComponent>& attackAttribute,
                                          EKillType killType, EDamageType damageType,
                                          std::int32_t hitCount) override;
    // The two statuses share a type, as do hitCount and effectId, so swapped arguments still
    // compile. In the usage above, the gunner attacks, the monster is hit, 1 is the hit count and
    // gunEffectId comes last.
    bool AddDamageEffect(const std::shared_ptr<StatusComponent>& attacker,
                         const std::shared_ptr<StatusComponent>& target, EKillType killType, EDamageType damageType,
                         const std::shared_ptr<AttributeComponent>& attackAttribute, std::int32_t hitCount,
                         std::int32_t effectId) override;
    bool AddDamageEffect(const SpawnEffectData& data, std::int32_t effectId) override;
    // Changes damage in place. No hit is passed in, so the particle shown for the multiplier has
    // to find its hit through currentHit_.
    void MultiplicationEffect(std::int32_t effectId, std::int32_t& damage) override;
    engine::Transform* ShowParticle(const std::shared_ptr<StatusComponent>& attacker,
                                    const std::shared_ptr<StatusComponent>& target,
                                    const std::shared_ptr<EffectInfo>& record, engine::Vector3& position) override;
    engine::Transform* ShowParticle(const std::shared_ptr<StatusComponent>& attacker,
                                    const std::shared_ptr<StatusComponent>& target, const std::string& path,
                                    EParticleParent parentType, const std::string& mountPoint,
                                    engine::Vector3& position) override;
    void SpawnEffect(const std::shared_ptr<StatusComponent>& target,
                     const std::vector<std::int32_t>& effectIds) override;
    std::shared_ptr<EffectComponent> SpawnEffect(const std::shared_ptr<StatusComponent>& target,
                                                 std::int32_t effectId) override;
    // Returns no components. A braced list of one id, such as {201}, picks the single-id overload,
    // because a plain integer is the closer match; {201, 202} comes here.
    void SpawnEffect(const SpawnEffectData& data, const std::vector<std::int32_t>& effectIds) override;
    // A lasting effect keeps its own copy of data with a ledger. Three applications of +2 to one
    // cell are recorded there and 6 is taken back at the end; an instant effect has no ledger, so
    // its change stays.
    std::shared_ptr<EffectComponent> SpawnEffect(const SpawnEffectData& data, std::int32_t effectId) override;
    std::shared_ptr<EffectComponent> SpawnEffect(const SpawnEffectData& data,
                                                 const std::shared_ptr<EffectInfo>& record) override;
    // Gives nothing back, so a caller that needs the particle's transform uses ShowParticle.
    void AddParticleEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void AddParticleEffect(const SpawnEffectData& data, const std::string& path, EParticleParent parentType,
                           const std::string& mountPoint) override;
    bool EffectRelation(const std::shared_ptr<StatusComponent>& target,
                        const std::shared_ptr<EffectInfo>& record) override;
    std::shared_ptr<EffectComponent> GetEffectComponentToId(const std::shared_ptr<StatusComponent>& status,
                                                            std::int32_t id) override;
    // Yields a single component even when several effects share the type; GetEffectCountToType
    // gives the number.
    std::shared_ptr<EffectComponent> GetEffectComponentToType(const std::shared_ptr<StatusComponent>& status,
                                                              EEffectType type) override;
    std::shared_ptr<EffectComponent> GetEffectComponentToGroup(const std::shared_ptr<StatusComponent>& status,
                                                               std::int32_t group) override;
    std::int32_t GetEffectCountToId(const std::shared_ptr<StatusComponent>& status, std::int32_t id) override;
    std::int32_t GetEffectCountToType(const std::shared_ptr<StatusComponent>& status, EEffectType type) override;
    std::int32_t GetEffectCountToGroup(const std::shared_ptr<StatusComponent>& status, std::int32_t group) override;
    std::shared_ptr<EffectCreateData> EffectDataParse(const SpawnEffectData& data,
                                                      const std::shared_ptr<EffectInfo>& record) override;
    void RemovEffect(const std::shared_ptr<EffectComponent>& effect) override;
    void StatusAddEffect(const std::shared_ptr<StatusComponent>& status,
                         const std::shared_ptr<EffectComponent>& effect) override;
    void StatusRemoveEffect(const std::shared_ptr<StatusComponent>& status,
                            const std::shared_ptr<EffectComponent>& effect) override;
    void Kill(const std::shared_ptr<EffectComponent>& effect) override;
    void TriggerEffect(const std::shared_ptr<EffectComponent>& effect) override;
    void SetParticleParent(engine::Transform* transform) override;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override;
    // Drops the registry and the container (the container object is destroyed).
    void UnInit() override;

    // The container of effect particles placed at the root (null after UnInit).
    engine::SceneObject* particleCon() const { return particleCon_.Get(); }
    // A reference to the live member, not a snapshot; copy it to keep the values past the next
    // write.
    const SpawnEffectData& spawnEffectData() const { return spawnEffectData_; }

    // A status that can take effects and hits: present, enabled, with an entity that is
    // neither Dead nor Destroyed.
    static bool CanTakeEffect(const std::shared_ptr<StatusComponent>& status);

private:
    // Only declared here, so the definition must be visible wherever it is instantiated.
    template <class Match>
    std::shared_ptr<EffectComponent> FirstEffect(const std::shared_ptr<StatusComponent>& status, Match match,
                                                 bool liveOnly) const;
    template <class Match>
    std::int32_t CountEffects(const std::shared_ptr<StatusComponent>& status, Match match) const;

    // An owning pointer: it keeps the registry alive until UnInit lets go of it.
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    engine::Handle<engine::SceneObject> particleCon_;
    // Its shared pointers keep the attacker, target and attributes alive for as long as they stay
    // stored here.
    SpawnEffectData spawnEffectData_;
    // The hit being dealt (its one-shot multiplier particle is shown for it).
    const SpawnEffectData* currentHit_ = nullptr;
};

}  // namespace ZanGame
