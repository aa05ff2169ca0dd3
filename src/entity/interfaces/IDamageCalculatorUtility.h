#pragma once
// IDamageCalculatorUtility: turns one hit into a whole number of hit points by the formula
// of its damage type (a shot, a collision, a monster's blow, a prop the bike runs into),
// and draws the random numbers for critical hits and skill chance rolls. It holds no
// state: the factors come from the attacker's and target's final attributes and from the
// tuning record. Results are rounded to nearest with ties to even.

#include <cstdint>
#include <memory>

#include "engine/core/Reflection.h"
#include "entity/StatusComponent.h"

namespace ZanGame {

class AttributeComponent;

// Which formula a hit uses.
enum class EDamageType : std::int32_t { Normal = 0, Shoot = 1, Collider = 2, MonsterAttack = 3 };
ZAN_ENUM(EDamageType, Normal, Shoot, Collider, MonsterAttack)

// How the floating damage number is drawn.
enum class EDamageNumberType : std::int32_t { Normal = 0, Critical = 1, HeadShot = 2 };
ZAN_ENUM(EDamageNumberType, Normal, Critical, HeadShot)

class IDamageCalculatorUtility {
public:
    virtual ~IDamageCalculatorUtility() = default;

    // A shot with the attack attributes (usually a gun's) on the target; hitCount above 0
    // spreads the damage over that many targets. Draws one random number on every call
    // that gets past the guard. numberType becomes HeadShot, Critical or Normal; it is
    // left untouched when the guard answers 0 (missing or destroyed parties). The
    // attacker status is not used by the formula.
    virtual std::int32_t ShootDamageCalculator(const std::shared_ptr<StatusComponent>& attacker,
                                               const std::shared_ptr<AttributeComponent>& attAttribute,
                                               const std::shared_ptr<StatusComponent>& target, EKillType killType,
                                               std::int32_t hitCount, EDamageNumberType& numberType) = 0;
    // The bike's collision damage on the target.
    virtual std::int32_t ColliderDamageCalculator(const std::shared_ptr<AttributeComponent>& attAttribute,
                                                  const std::shared_ptr<StatusComponent>& target) = 0;
    // A monster's blow on the target, after the target's monster-damage modifiers.
    virtual std::int32_t MonsterAttackDamageCalculator(const std::shared_ptr<AttributeComponent>& attAttribute,
                                                       const std::shared_ptr<StatusComponent>& target) = 0;
    // A prop hit: damageFactor times the target's MaxHp, after its prop-damage modifiers.
    virtual std::int32_t PropsAttackDamageCalculator(float damageFactor,
                                                     const std::shared_ptr<StatusComponent>& target) = 0;
    // The chance of a critical hit: criticalRate / (criticalRate + opposeRate) scaled by
    // the tuning record (not a number, so never a critical, when both are 0).
    virtual float CriticalRate(float criticalRate, float opposeRate) = 0;
    // One uniform draw in [0, 1]; true when it is below rate.
    virtual bool HitRate(float rate) = 0;
};

}  // namespace ZanGame
