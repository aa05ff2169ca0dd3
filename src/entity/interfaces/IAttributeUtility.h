#pragma once
// IAttributeUtility: the registry's entry to a fighter's attributes. Every reader asks it
// for final values (Base, Absolute and Percent columns combined, see AttributeComponent.h);
// it is the only code that writes the table.
//
// Common rules of every operation: a null component, or one whose table was dropped,
// reads 0 and ignores writes; rows outside 1..29 and columns outside 0..2 are refused the
// same way. Rows ReductionPropsDamageFactor, PickUpDollarRate, ReductionMonsterDamageFactor
// and DollarReduceConsume carry only modifiers, applied to an amount the caller supplies.

#include <memory>

#include "config/ConfigEnums.h"
#include "entity/attribute/AttributeComponent.h"

namespace ZanGame {

struct MonsterGrowInfo;
struct MonsterInfo;
struct CharacterInfo;
struct RoleInfo;
struct GunInfo;

class IAttributeUtility {
public:
    using Attr = std::shared_ptr<AttributeComponent>;

    virtual ~IAttributeUtility() = default;

    // ---- set-up from records (Base cells only) ----
    // Nothing without the component or the grow record; each value passes the monster
    // kind's factor first.
    virtual void SetMonsterAttribute(const Attr& attribute, const std::shared_ptr<MonsterGrowInfo>& growInfo,
                                     const std::shared_ptr<MonsterInfo>& monsterInfo) = 0;
    // Either record may be null; the rider's HP display is refreshed afterwards.
    virtual void SetCharacterAttribute(const Attr& attribute, const std::shared_ptr<CharacterInfo>& characterInfo,
                                       const std::shared_ptr<RoleInfo>& roleInfo) = 0;
    virtual void SetGunAttribute(const Attr& attribute, const std::shared_ptr<GunInfo>& gunInfo) = 0;

    // ---- cells and the final-value formula ----
    // The Base cell.
    virtual float GetAttribute(const Attr& attribute, EAttributeType type) = 0;
    // The cell.
    virtual float GetAttribute(const Attr& attribute, EAttributeType type, EAttributeValueType valueType) = 0;
    // CalculateAttributeByType taken up to the next integer.
    virtual int CalculateAttribute(const Attr& attribute, float baseValue, EAttributeType type) = 0;
    // The row's modifiers applied to an outside base.
    virtual float CalculateAttributeByType(const Attr& attribute, float baseValue, EAttributeType type) = 0;
    // The final value (the row's own Base as the base).
    virtual float GetCurrentAttribute(const Attr& attribute, EAttributeType type) = 0;
    // The Percent cell.
    virtual float GetCurrentAttributeFormPercent(const Attr& attribute, EAttributeType type) = 0;
    // The Absolute cell.
    virtual float GetCurrentAttributeFormAbsolute(const Attr& attribute, EAttributeType type) = 0;
    // Write the Base cell (the row as a number or as the enumeration).
    virtual void SetAttribute(const Attr& attribute, int type, float value) = 0;
    virtual void SetAttribute(const Attr& attribute, EAttributeType type, float value) = 0;
    // Writes the cell.
    virtual void SetAttribute(const Attr& attribute, EAttributeType type, float value, EAttributeValueType valueType) = 0;
    // Adds to / subtracts from the cell.
    virtual void IncAttribute(const Attr& attribute, EAttributeType type, float value, EAttributeValueType valueType) = 0;
    virtual void DecAttribute(const Attr& attribute, EAttributeType type, float value, EAttributeValueType valueType) = 0;

    // ---- per-attribute accessors: GetX final value, GetBaseX the Base cell, SetX writes
    // the Base cell ----
    virtual float GetHp(const Attr& attribute) = 0;
    virtual void SetHp(const Attr& attribute, float value) = 0;
    virtual float GetMaxHp(const Attr& attribute) = 0;
    virtual void SetMaxHp(const Attr& attribute, float value) = 0;
    // Final Hp over final MaxHp (0 when MaxHp is 0 or less).
    virtual float GetHpPercent(const Attr& attribute) = 0;
    virtual float GetDamage(const Attr& attribute) = 0;
    virtual void SetDamage(const Attr& attribute, float value) = 0;
    virtual float GetColliderDamage(const Attr& attribute) = 0;
    virtual void SetColliderDamage(const Attr& attribute, float value) = 0;
    virtual float GetDefence(const Attr& attribute) = 0;
    virtual void SetDefence(const Attr& attribute, float value) = 0;
    virtual float GetBullet(const Attr& attribute) = 0;
    virtual void SetBullet(const Attr& attribute, float value) = 0;
    virtual float GetCurrency(const Attr& attribute) = 0;
    // Also reports the final currency (truncated) to the run counters.
    virtual void SetCurrency(const Attr& attribute, float value) = 0;
    virtual float GetBaseSpeed(const Attr& attribute) = 0;
    virtual float GetSpeed(const Attr& attribute) = 0;
    virtual void SetSpeed(const Attr& attribute, float value) = 0;
    virtual float GetSwingSpeed(const Attr& attribute) = 0;
    virtual void SetSwingSpeed(const Attr& attribute, float value) = 0;
    virtual float GetBaseMagazineCapacity(const Attr& attribute) = 0;
    virtual float GetMagazineCapacity(const Attr& attribute) = 0;
    virtual void SetMagazineCapacity(const Attr& attribute, float value) = 0;
    virtual float GetBaseChargeTime(const Attr& attribute) = 0;
    virtual float GetChargeTime(const Attr& attribute) = 0;
    virtual void SetChargeTime(const Attr& attribute, float value) = 0;
    virtual float GetBaseShootTime(const Attr& attribute) = 0;
    virtual float GetShootTime(const Attr& attribute) = 0;
    virtual void SetShootTime(const Attr& attribute, float value) = 0;
    virtual float GetHeadshotDamage(const Attr& attribute) = 0;
    virtual void SetHeadshotDamage(const Attr& attribute, float value) = 0;
    virtual float GetCriticalDamage(const Attr& attribute) = 0;
    virtual void SetCriticalDamage(const Attr& attribute, float value) = 0;
    virtual float GetCriticalRate(const Attr& attribute) = 0;
    virtual void SetCriticalRate(const Attr& attribute, float value) = 0;
    virtual float GetOpposeRate(const Attr& attribute) = 0;
    virtual void SetOpposeRate(const Attr& attribute, float value) = 0;
    virtual float GetRecoilAngle(const Attr& attribute) = 0;
    virtual void SetRecoilAngle(const Attr& attribute, float value) = 0;
    virtual float GetTurnAngleTime(const Attr& attribute) = 0;
    virtual void SetTurnAngleTime(const Attr& attribute, float value) = 0;
    virtual float GetShootDistance(const Attr& attribute) = 0;
    virtual void SetShootDistance(const Attr& attribute, float value) = 0;
    virtual float GetHitAngle(const Attr& attribute) = 0;
    virtual void SetHitAngle(const Attr& attribute, float value) = 0;
    virtual float GetHitCount(const Attr& attribute) = 0;
    virtual void SetHitCount(const Attr& attribute, float value) = 0;
    virtual float GetHitRate(const Attr& attribute) = 0;
    virtual void SetHitRate(const Attr& attribute, float value) = 0;
    virtual float GetDodgeRate(const Attr& attribute) = 0;
    virtual void SetDodgeRate(const Attr& attribute, float value) = 0;
    virtual float GetDamageSpeed(const Attr& attribute) = 0;
    virtual void SetDamageSpeed(const Attr& attribute, float value) = 0;
    // Damage taken from a prop after the target's modifiers (ceiling).
    virtual int GetReductionPropsDamageFactor(const Attr& attribute, float baseValue) = 0;
    virtual float GetItemExplodeRate(const Attr& attribute) = 0;
    virtual void SetItemExplodeRate(const Attr& attribute, float value) = 0;
    // Currency picked up after the bike's modifiers (ceiling).
    virtual int GetPickUpDollarRate(const Attr& attribute, float baseValue) = 0;
    // Damage taken from a monster after the target's modifiers (ceiling).
    virtual int GetReductionMonsterDamageFactor(const Attr& attribute, float baseValue) = 0;
    // Currency cost of a paid reload after the bike's modifiers (ceiling).
    virtual int GetDollarReduceConsume(const Attr& attribute, float baseValue) = 0;

    // ---- ammunition ----
    // Final Bullet, truncated, is above 0.
    virtual bool CheckBullet(const Attr& attribute) = 0;
    // Spends one shot from the Absolute cell and reports what is left; false (nothing
    // changed) when the truncated final Bullet is 0 or less.
    virtual bool DecBullet(const Attr& attribute) = 0;
};

}  // namespace ZanGame
