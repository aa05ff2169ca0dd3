/*
 * Turns attack and defence attributes into whole damage numbers for shots, collisions, monster
 * blows and props. Each calculator returns 0 for a target it can't use, then reads values through
 * the attribute utility and its constants from the tuning record. Where defence counts, the damage
 * left is never less than a set share of the attack, and monster and prop damage then passes
 * through the target's reduction rows. Attributes are only read: the damage is returned, not taken
 * from HP.
 */
#include "entity/attribute/DamageCalculatorUtility.h"

#include <algorithm>

#include "config/GameConst.h"
#include "engine/core/Numeric.h"
#include "engine/core/Random.h"
#include "entity/UtilitiesGather.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/attribute/AttributeUtility.h"
#include "entity/interfaces/IAttributeUtility.h"

namespace ZanGame {

namespace {

// Falls back to a default-built record while no configuration is set. The reference is meant for
// one calculation; fetch it again for the next, since the configured record may have been
// replaced.
const GameConstInfo& Tuning() {
    static const GameConstInfo none;
    return GameConst::gameConstInfo ? *GameConst::gameConstInfo : none;
}

// Attack attributes and the target's attributes that a formula may use: both present,
// enabled, attached, and not on a Destroyed entity (a Dead one passes).
bool CanCompute(const std::shared_ptr<AttributeComponent>& attAttribute, const std::shared_ptr<StatusComponent>& target) {
    return IsValidComponent(attAttribute) && target && IsValidComponent(target->attribute);
}

}  // namespace

// Looks the utility up on each call, so nothing is cached across Init and UnInit. The fallback
// gives the same results from the same tables, because the formula needs no registry.
IAttributeUtility& DamageCalculatorUtility::Attributes() {
    if (utilitiesGather) {
        if (const auto& attributes = utilitiesGather->AttributeUtility()) return *attributes;
    }
    static AttributeUtility builtIn;  // formula only: it has no registry to report to
    return builtIn;
}

// Works in a fixed order: split, defence, firing cycle, head shot, critical, rounding. When the
// check fails it returns 0 and leaves numberType as the caller set it.
std::int32_t DamageCalculatorUtility::ShootDamageCalculator(const std::shared_ptr<StatusComponent>& attacker,
                                                            const std::shared_ptr<AttributeComponent>& attAttribute,
                                                            const std::shared_ptr<StatusComponent>& target,
                                                            EKillType killType, std::int32_t hitCount,
                                                            EDamageNumberType& numberType) {
    (void)attacker;
    if (!CanCompute(attAttribute, target)) return 0;
    IAttributeUtility& attributes = Attributes();
    const GameConstInfo& tuning = Tuning();
    const std::shared_ptr<AttributeComponent>& defender = target->attribute;

    float damage = attributes.GetDamage(attAttribute);
    // The split comes before defence, so each part meets the full defence: 100 over 5 hits is 20
    // each, and defence 5 leaves 15. A count of 0 or less means no split.
    if (hitCount > 0) damage = damage / static_cast<float>(hitCount);
    const float magazine = attributes.GetBaseMagazineCapacity(attAttribute);
    const float chargeTime = attributes.GetBaseChargeTime(attAttribute);
    const float shootTime = attributes.GetBaseShootTime(attAttribute);
    const float headshotDamage = attributes.GetHeadshotDamage(attAttribute);
    const float criticalRate = attributes.GetCriticalRate(attAttribute);
    const float criticalDamage = attributes.GetCriticalDamage(attAttribute);
    const float defence = attributes.GetDefence(defender);
    const float opposeRate = attributes.GetOpposeRate(defender);

    // If the factor is 0.1, damage 20 against defence 50 gives max(-30, 2) = 2, so heavy defence
    // can't turn a hit negative.
    float hit = std::max(damage - defence, damage * tuning.shootMomentDamageFactor);
    // Scaled by the average time per shot over a full magazine and its reload; a gun whose
    // magazine or cycle time is 0 has no such time and deals nothing.
    const float cycleSeconds = chargeTime * GameConst::TO_SECOND + magazine * (shootTime * GameConst::TO_SECOND);
    if (magazine == 0.0f || cycleSeconds == 0.0f) {
        hit = 0.0f;
    } else {
        // A magazine of 10 with a 2 s reload and 0.2 s per shot takes 4 s, or 2.5 shots a second;
        // a hit of 15 becomes 15 / 2.5 = 6 before the factor. Slow guns thus hit harder per shot.
        hit = hit / (magazine / cycleSeconds) * tuning.damageFactor7;
    }

    numberType = killType == EKillType::HeadShot ? EDamageNumberType::HeadShot : EDamageNumberType::Normal;
    float result = numberType == EDamageNumberType::HeadShot ? headshotDamage * hit : hit;
    const float chance = CriticalRate(criticalRate, opposeRate);
    // One draw is made for every shot that gets this far, even when the hit is 0.
    if (engine::Random::Value() < chance) {
        result = criticalDamage * result;
        // A critical head shot keeps the HeadShot type but gets both multipliers: hit 6, head shot
        // 2 and critical 1.5 make 18.
        if (numberType != EDamageNumberType::HeadShot) numberType = EDamageNumberType::Critical;
    }
    return engine::RoundToInt(result);
}

// No critical and no reduction row here. Damage 40, defence 10 and a factor of 0.5 give max(30,
// 20) = 30, then damageFactor9 is applied before rounding.
std::int32_t DamageCalculatorUtility::ColliderDamageCalculator(const std::shared_ptr<AttributeComponent>& attAttribute,
                                                               const std::shared_ptr<StatusComponent>& target) {
    if (!CanCompute(attAttribute, target)) return 0;
    IAttributeUtility& attributes = Attributes();
    const GameConstInfo& tuning = Tuning();
    const float damage = attributes.GetColliderDamage(attAttribute);
    const float defence = attributes.GetDefence(target->attribute);
    return engine::RoundToInt(std::max(damage - defence, damage * tuning.colliderDamageFactor) * tuning.damageFactor9);
}

std::int32_t DamageCalculatorUtility::MonsterAttackDamageCalculator(
    const std::shared_ptr<AttributeComponent>& attAttribute, const std::shared_ptr<StatusComponent>& target) {
    if (!CanCompute(attAttribute, target)) return 0;
    IAttributeUtility& attributes = Attributes();
    const GameConstInfo& tuning = Tuning();
    const float damage = attributes.GetDamage(attAttribute);
    const float interval = attributes.GetDamageSpeed(attAttribute);
    const float defence = attributes.GetDefence(target->attribute);
    // Damage 30 against defence 10 leaves 20; an interval of 2 s makes that 10, and with
    // damageFactor8 at 1 a reduction of -0.25 then gives 7.5, returned as 8.
    const float blow = std::max(damage - defence, damage * tuning.monsterAttackDamageFactor);
    float seconds = interval * GameConst::TO_SECOND;
    // A missing or negative interval counts as one second, which avoids dividing by 0.
    if (seconds <= 0.0f) seconds = 1.0f;
    const int raw = engine::RoundToInt(blow / seconds * tuning.damageFactor8);
    return attributes.GetReductionMonsterDamageFactor(target->attribute, static_cast<float>(raw));
}

std::int32_t DamageCalculatorUtility::PropsAttackDamageCalculator(float damageFactor,
                                                                  const std::shared_ptr<StatusComponent>& target) {
    // There is no attacking component to check, so only the target's side is tested.
    if (!target || !IsValidComponent(target->attribute)) return 0;
    IAttributeUtility& attributes = Attributes();
    // Damage is a share of the target's maximum HP, and defence plays no part: 0.25 of 200 is 50
    // before the reduction row.
    const int raw = engine::RoundToInt(attributes.GetMaxHp(target->attribute) * damageFactor);
    return attributes.GetReductionPropsDamageFactor(target->attribute, static_cast<float>(raw));
}

// The attacker's share of both rates: 30 against 70 gives 0.3, then scaled by damageFactor2. With
// opposeRate 0 and a positive criticalRate the share is 1.
float DamageCalculatorUtility::CriticalRate(float criticalRate, float opposeRate) {
    // 0 / 0 is not a number: no draw is below it, so such a pair never makes a critical.
    return criticalRate / (criticalRate + opposeRate) * Tuning().damageFactor2;
}

// Makes a new draw on each call, so asking twice about one hit can give two answers.
bool DamageCalculatorUtility::HitRate(float rate) { return engine::Random::Value() < rate; }

}  // namespace ZanGame
