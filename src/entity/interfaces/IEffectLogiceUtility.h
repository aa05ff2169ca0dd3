#pragma once
// IEffectLogiceUtility: what an effect of each EEffectType does to its target when it is
// applied (at spawn or at each periodic trigger) and what it undoes when it ends. The
// timed-effect machinery calls it; skills and items call the attribute forms directly
// for permanent bonuses, and monster behaviours use the status forms.
//
// Attribute changes made with spawn data that carries a ledger (a lasting effect's own
// copy) are recorded there and taken back exactly at the end; without a ledger an
// increase adds and a decrease subtracts the record's amounts.

#include <memory>
#include <vector>

#include "config/ConfigEnums.h"
#include "entity/effect/SpawnEffectData.h"

namespace ZanGame {

class StatusComponent;
class AttributeComponent;
class GunComponent;
struct EffectInfo;

class IEffectLogiceUtility {
public:
    virtual ~IEffectLogiceUtility() = default;

    // Increase on the target's own attributes, or on its guns for the Gun target type.
    virtual void EffectIncAttribute(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record,
                                    EAttributeType type) = 0;
    // Increase (isInc) or decrease on every gun of every rider of the target bike.
    virtual void GunAttribute(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record,
                              EAttributeType type, bool isInc) = 0;
    // The same on a list of guns (only those passing the record's gun type filter).
    virtual void GunAttribute(const std::vector<std::shared_ptr<GunComponent>>& guns,
                              const std::shared_ptr<EffectInfo>& record, EAttributeType type, bool isInc) = 0;
    // Decrease on the target's own attributes, or on its guns for the Gun target type.
    virtual void EffectDecAttribute(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record,
                                    EAttributeType type) = 0;
    // Increase on one attribute component (permanent: nothing records it).
    virtual void EffectIncAttribute(const std::shared_ptr<AttributeComponent>& attribute,
                                    const std::shared_ptr<EffectInfo>& record, EAttributeType type) = 0;
    // Decrease on one attribute component.
    virtual void EffectDecAttribute(const std::shared_ptr<AttributeComponent>& attribute,
                                    const std::shared_ptr<EffectInfo>& record, EAttributeType type) = 0;
    // The data form with spawn data {no attacker, the target, Normal, Normal, 0}.
    virtual void AddEffectLogice(const std::shared_ptr<StatusComponent>& target,
                                 const std::shared_ptr<EffectInfo>& record) = 0;
    // Applies the record's type.
    virtual void AddEffectLogice(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    // Undoes the record's type.
    virtual void RemoveEffectLogice(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    // Status form of the end: handles Invincible only (other types are logged).
    virtual void RemoveEffectLogice(const std::shared_ptr<StatusComponent>& target,
                                    const std::shared_ptr<EffectInfo>& record) = 0;

    // The per-type steps.
    virtual void AddSpeedUpEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void RemoveSpeedUpEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void AddInvincibleEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void RemoveInvincibleEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void AddIncAttributeEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void RemoveIncAttributeEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void AddContinueDamage(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void AddMonsterRepel(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void AddMonsterHeadArea(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void RemvoeMonsterHeadArea(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void AddNeuroVirus(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void RemoveNeuroVirus(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void AddMonsterRelativeForce(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) = 0;
    virtual void RemoveMonsterRelativeForce(const SpawnEffectData& data,
                                            const std::shared_ptr<EffectInfo>& record) = 0;
};

}  // namespace ZanGame
