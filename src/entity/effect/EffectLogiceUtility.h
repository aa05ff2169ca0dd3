#pragma once
// EffectLogiceUtility: the logic of each effect type (IEffectLogiceUtility): what applying
// does and what the end undoes. It keeps only the registry.
//
// Attribute changes: with spawn data that carries an application ledger (a lasting
// effect's own copy) every change to a cell is recorded, and the decrease takes back
// exactly the recorded changes of that attribute on that component, every periodic
// application included. Without a ledger the increase adds the record's amounts for
// good and the decrease subtracts them.
//
// HP is an amount that is used up, not a bonus: a heal sets the HP cell and is never
// recorded, so the end of a lasting heal takes nothing back (only a percent or absolute
// bonus of the HP row, which heals never write, would be). A decrease of the HP row that
// leaves a living fighter at 0 HP or below kills it through the status utility.

#include <memory>
#include <string_view>
#include <vector>

#include "entity/IUtility.h"
#include "entity/interfaces/IEffectLogiceUtility.h"

namespace ZanGame {

class EffectLogiceUtility : public IEffectLogiceUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "EffectLogiceUtility";

    void EffectIncAttribute(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record,
                            EAttributeType type) override;
    void GunAttribute(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record, EAttributeType type,
                      bool isInc) override;
    void GunAttribute(const std::vector<std::shared_ptr<GunComponent>>& guns,
                      const std::shared_ptr<EffectInfo>& record, EAttributeType type, bool isInc) override;
    void EffectDecAttribute(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record,
                            EAttributeType type) override;
    void EffectIncAttribute(const std::shared_ptr<AttributeComponent>& attribute,
                            const std::shared_ptr<EffectInfo>& record, EAttributeType type) override;
    void EffectDecAttribute(const std::shared_ptr<AttributeComponent>& attribute,
                            const std::shared_ptr<EffectInfo>& record, EAttributeType type) override;
    void AddEffectLogice(const std::shared_ptr<StatusComponent>& target,
                         const std::shared_ptr<EffectInfo>& record) override;
    void AddEffectLogice(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void RemoveEffectLogice(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void RemoveEffectLogice(const std::shared_ptr<StatusComponent>& target,
                            const std::shared_ptr<EffectInfo>& record) override;
    void AddSpeedUpEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void RemoveSpeedUpEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void AddInvincibleEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void RemoveInvincibleEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void AddIncAttributeEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void RemoveIncAttributeEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void AddContinueDamage(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void AddMonsterRepel(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void AddMonsterHeadArea(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void RemvoeMonsterHeadArea(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void AddNeuroVirus(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void RemoveNeuroVirus(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void AddMonsterRelativeForce(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;
    void RemoveMonsterRelativeForce(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) override;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override;
    void UnInit() override;

    // The animation speed of the target's entity becomes final Speed / Base Speed (left
    // unchanged when the Base is 0).
    void ChangeAnimationSpeed(const SpawnEffectData& data);

private:
    void IncCells(const std::shared_ptr<AttributeComponent>& attribute, const EffectInfo& record,
                  EAttributeType type, EffectApplicationLedger* ledger);
    void DecCells(const std::shared_ptr<AttributeComponent>& attribute, const EffectInfo& record,
                  EAttributeType type, EffectApplicationLedger* ledger);
    // IncCells (isInc) or DecCells.
    void ChangeCells(const std::shared_ptr<AttributeComponent>& attribute, const EffectInfo& record,
                     EAttributeType type, bool isInc, EffectApplicationLedger* ledger);
    void GunCells(const std::vector<std::shared_ptr<GunComponent>>& guns, const EffectInfo& record,
                  EAttributeType type, bool isInc, EffectApplicationLedger* ledger);
    // On every gun of every rider of the target bike, recorded in the data's ledger.
    void RiderGunCells(const SpawnEffectData& data, const EffectInfo& record, EAttributeType type, bool isInc);
    // On the target's own attributes, or on its riders' guns for the Gun target type.
    void Change(const SpawnEffectData& data, const EffectInfo& record, EAttributeType type, bool isInc);
    void AttributeFollowUps(const SpawnEffectData& data, EAttributeType type);
    // The death path for the fighter owning `attribute` when it lives with HP at 0 or below.
    void KillWhenHpIsGone(const std::shared_ptr<AttributeComponent>& attribute);
    bool IsMainBike(const std::shared_ptr<StatusComponent>& target) const;

    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
};

}  // namespace ZanGame
