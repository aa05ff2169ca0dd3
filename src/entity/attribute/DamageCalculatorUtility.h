#pragma once
// DamageCalculatorUtility: the damage formulas of shots, collisions, monster blows and
// prop hits, and the random draws of critical hits and skill chance rolls. Stateless but
// for the registry; the factors come from the final attributes of the two parties and
// from the tuning record (GameConst::gameConstInfo; a missing record counts as all 0).
//
//     EDamageNumberType shown = EDamageNumberType::Normal;
//     int hp = damage->ShootDamageCalculator(attacker, gunAttribute, target, EKillType::HeadShot, 0, shown);
//
// Attributes are read through the registry's attribute utility (the built-in formula
// when the slot is empty).

#include <memory>
#include <string_view>

#include "entity/IUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"

namespace ZanGame {

class IAttributeUtility;

class DamageCalculatorUtility : public IDamageCalculatorUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "DamageCalculatorUtility";

    std::int32_t ShootDamageCalculator(const std::shared_ptr<StatusComponent>& attacker,
                                       const std::shared_ptr<AttributeComponent>& attAttribute,
                                       const std::shared_ptr<StatusComponent>& target, EKillType killType,
                                       std::int32_t hitCount, EDamageNumberType& numberType) override;
    std::int32_t ColliderDamageCalculator(const std::shared_ptr<AttributeComponent>& attAttribute,
                                          const std::shared_ptr<StatusComponent>& target) override;
    std::int32_t MonsterAttackDamageCalculator(const std::shared_ptr<AttributeComponent>& attAttribute,
                                               const std::shared_ptr<StatusComponent>& target) override;
    std::int32_t PropsAttackDamageCalculator(float damageFactor, const std::shared_ptr<StatusComponent>& target) override;
    float CriticalRate(float criticalRate, float opposeRate) override;
    bool HitRate(float rate) override;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { this->utilitiesGather = std::move(utilitiesGather); }
    void UnInit() override { utilitiesGather.reset(); }

    std::shared_ptr<IUtilitiesGather> utilitiesGather;

private:
    IAttributeUtility& Attributes();
};

}  // namespace ZanGame
