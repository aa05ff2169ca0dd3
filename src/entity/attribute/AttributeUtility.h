/*
 * Declares the utility through which other code works on attribute tables that the components own.
 * Static functions carry the arithmetic and need no instance; the virtual methods wrap them for
 * callers that hold the interface. Most getters return final values, the ones with Base in their
 * name return the unmodified cell, and plain setters write that cell. Init supplies the registry,
 * which is needed only to scale monster values, refresh a character's HP and report currency and
 * ammunition; the cell methods work without it.
 */
#pragma once
// AttributeUtility: the only code that reads and writes the attribute tables. Final
// values combine a row's three columns:
//
//     final = Absolute + (1 + max(Percent, -1)) * Base     (32-bit float)
//
// and a negative result with a positive base is 0. The outside-base rows apply the same
// formula to an amount the caller gives and take the result up to the next integer:
//
//     int hit = attributes->GetReductionMonsterDamageFactor(target->attribute, 9.0f);
//
// A null component, a dropped table, a row outside 1..29 or a column outside 0..2 reads 0
// and ignores writes. It keeps only the registry, from Init to UnInit.

#include <memory>
#include <string_view>

#include "entity/IUtility.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/interfaces/IAttributeUtility.h"

namespace ZanGame {

// DamageCalculatorUtility works with it through IAttributeUtility and also keeps an instance on
// which Init is never called, so every method has to cope with an empty registry pointer.
class AttributeUtility : public IAttributeUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "AttributeUtility";

    // The final-value formula on the row's modifier cells a and p with base b.
    static float FinalValue(float absolute, float percent, float base);
    // The row's modifiers applied to base (0 for a refused component or row).
    static float ApplyRow(const AttributeComponent* attribute, EAttributeType type, float base);
    // The final value of the row (its Base cell as the base).
    static float CurrentValue(const AttributeComponent* attribute, EAttributeType type);
    // The cell's value (0 when refused).
    static float CellValue(const AttributeComponent* attribute, int row, int column);

    // Fills a monster's Base cells from its growth record, scaled by the monster utility when
    // there is one. Does nothing without a component or growth record.
    void SetMonsterAttribute(const Attr& attribute, const std::shared_ptr<MonsterGrowInfo>& growInfo,
                             const std::shared_ptr<MonsterInfo>& monsterInfo) override;
    // Either record may be null. HP continues from the run when some is left, never above the
    // role's maximum.
    void SetCharacterAttribute(const Attr& attribute, const std::shared_ptr<CharacterInfo>& characterInfo,
                               const std::shared_ptr<RoleInfo>& roleInfo) override;
    // Copies the gun's record into Base cells; existing modifiers stay in force.
    void SetGunAttribute(const Attr& attribute, const std::shared_ptr<GunInfo>& gunInfo) override;
    // Base cell only, in spite of the general name.
    float GetAttribute(const Attr& attribute, EAttributeType type) override;
    float GetAttribute(const Attr& attribute, EAttributeType type, EAttributeValueType valueType) override;
    // The row's modifiers on the caller's amount, rounded up to an integer.
    int CalculateAttribute(const Attr& attribute, float baseValue, EAttributeType type) override;
    // As CalculateAttribute, but unrounded.
    float CalculateAttributeByType(const Attr& attribute, float baseValue, EAttributeType type) override;
    // The final value, which is what most named getters below return.
    float GetCurrentAttribute(const Attr& attribute, EAttributeType type) override;
    float GetCurrentAttributeFormPercent(const Attr& attribute, EAttributeType type) override;
    float GetCurrentAttributeFormAbsolute(const Attr& attribute, EAttributeType type) override;
    // The overloads differ in the type of the row argument: an int picks the row by number, an
    // EAttributeType by name. Both write the Base column.
    void SetAttribute(const Attr& attribute, int type, float value) override;
    void SetAttribute(const Attr& attribute, EAttributeType type, float value) override;
    void SetAttribute(const Attr& attribute, EAttributeType type, float value, EAttributeValueType valueType) override;
    // Adds to one cell with no limit; pair it with a DecAttribute of the same value and column to
    // take a modifier off again.
    void IncAttribute(const Attr& attribute, EAttributeType type, float value, EAttributeValueType valueType) override;
    void DecAttribute(const Attr& attribute, EAttributeType type, float value, EAttributeValueType valueType) override;
    float GetHp(const Attr& attribute) override;
    void SetHp(const Attr& attribute, float value) override;
    float GetMaxHp(const Attr& attribute) override;
    void SetMaxHp(const Attr& attribute, float value) override;
    // Current HP as a fraction of the maximum, 1 being full health; 0 when the maximum is not
    // positive.
    float GetHpPercent(const Attr& attribute) override;
    float GetDamage(const Attr& attribute) override;
    void SetDamage(const Attr& attribute, float value) override;
    float GetColliderDamage(const Attr& attribute) override;
    void SetColliderDamage(const Attr& attribute, float value) override;
    float GetDefence(const Attr& attribute) override;
    void SetDefence(const Attr& attribute, float value) override;
    // Rounds left as a float; CheckBullet and DecBullet drop the fraction before they test it.
    float GetBullet(const Attr& attribute) override;
    // Writes the Base cell and, unlike DecBullet, sends no report to the settlement utility.
    void SetBullet(const Attr& attribute, float value) override;
    float GetCurrency(const Attr& attribute) override;
    // The one plain setter that also reports, so currency changes should come through here to
    // reach the settlement utility.
    void SetCurrency(const Attr& attribute, float value) override;
    float GetBaseSpeed(const Attr& attribute) override;
    float GetSpeed(const Attr& attribute) override;
    void SetSpeed(const Attr& attribute, float value) override;
    float GetSwingSpeed(const Attr& attribute) override;
    void SetSwingSpeed(const Attr& attribute, float value) override;
    // Capacity without modifiers, as shot damage needs it; GetMagazineCapacity includes them.
    float GetBaseMagazineCapacity(const Attr& attribute) override;
    float GetMagazineCapacity(const Attr& attribute) override;
    void SetMagazineCapacity(const Attr& attribute, float value) override;
    float GetBaseChargeTime(const Attr& attribute) override;
    float GetChargeTime(const Attr& attribute) override;
    void SetChargeTime(const Attr& attribute, float value) override;
    float GetBaseShootTime(const Attr& attribute) override;
    float GetShootTime(const Attr& attribute) override;
    void SetShootTime(const Attr& attribute, float value) override;
    float GetHeadshotDamage(const Attr& attribute) override;
    void SetHeadshotDamage(const Attr& attribute, float value) override;
    float GetCriticalDamage(const Attr& attribute) override;
    void SetCriticalDamage(const Attr& attribute, float value) override;
    float GetCriticalRate(const Attr& attribute) override;
    void SetCriticalRate(const Attr& attribute, float value) override;
    float GetOpposeRate(const Attr& attribute) override;
    void SetOpposeRate(const Attr& attribute, float value) override;
    float GetRecoilAngle(const Attr& attribute) override;
    void SetRecoilAngle(const Attr& attribute, float value) override;
    float GetTurnAngleTime(const Attr& attribute) override;
    void SetTurnAngleTime(const Attr& attribute, float value) override;
    float GetShootDistance(const Attr& attribute) override;
    void SetShootDistance(const Attr& attribute, float value) override;
    float GetHitAngle(const Attr& attribute) override;
    void SetHitAngle(const Attr& attribute, float value) override;
    float GetHitCount(const Attr& attribute) override;
    void SetHitCount(const Attr& attribute, float value) override;
    float GetHitRate(const Attr& attribute) override;
    void SetHitRate(const Attr& attribute, float value) override;
    float GetDodgeRate(const Attr& attribute) override;
    void SetDodgeRate(const Attr& attribute, float value) override;
    float GetDamageSpeed(const Attr& attribute) override;
    void SetDamageSpeed(const Attr& attribute, float value) override;
    // Takes a damage amount and returns it after the target's modifiers, as an integer.
    int GetReductionPropsDamageFactor(const Attr& attribute, float baseValue) override;
    float GetItemExplodeRate(const Attr& attribute) override;
    void SetItemExplodeRate(const Attr& attribute, float value) override;
    int GetPickUpDollarRate(const Attr& attribute, float baseValue) override;
    int GetReductionMonsterDamageFactor(const Attr& attribute, float baseValue) override;
    int GetDollarReduceConsume(const Attr& attribute, float baseValue) override;
    // Tests only and uses nothing up.
    bool CheckBullet(const Attr& attribute) override;
    // False means that no whole round was left and nothing was changed.
    bool DecBullet(const Attr& attribute) override;

    std::string_view name() const override { return NAME; }
    // The parameter hides the member of the same name, so this-> is required; without it the
    // pointer would be moved onto itself and the member would stay empty.
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { this->utilitiesGather = std::move(utilitiesGather); }
    // Drops the shared hold on the registry. Cell reads and writes still work afterwards, but
    // reports and monster scaling stop.
    void UnInit() override { utilitiesGather.reset(); }

    // Null before Init and after UnInit, so test it before each use. It shares ownership and keeps
    // the registry alive in between.
    std::shared_ptr<IUtilitiesGather> utilitiesGather;
};

}  // namespace ZanGame
