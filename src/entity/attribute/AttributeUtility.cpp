/*
 * Reads and writes the cells of attribute tables and combines them into final values. Reads go
 * through CellValue, and final values then through ApplyRow and FinalValue; writes go through
 * WritableCell, so refused cells are dealt with in one place for each direction. Record set-up and
 * the plain setters fill the Base column, while IncAttribute, DecAttribute and the setter that
 * takes a value type can also reach the modifier columns. SetCurrency and DecBullet report the new
 * amount to the settlement utility as well, so a direct cell write to those rows changes the table
 * without that report.
 */
#include "entity/attribute/AttributeUtility.h"

#include <algorithm>

#include "config/RecordsCharacter.h"
#include "config/RecordsGun.h"
#include "config/RecordsMonster.h"
#include "engine/core/Numeric.h"
#include "entity/GameplayService.h"
#include "entity/StatusComponent.h"
#include "entity/UtilitiesGather.h"
#include "entity/interfaces/IMonsterUtility.h"
#include "entity/interfaces/ISettlementUtility.h"
#include "entity/interfaces/IStatusUtility.h"

namespace ZanGame {

namespace {

// The numeric value of the enum is the table index itself, so renumbering EAttributeType or
// EAttributeValueType moves every read and write to other cells.
constexpr int Row(EAttributeType type) { return static_cast<int>(type); }
constexpr int Column(EAttributeValueType type) { return static_cast<int>(type); }
constexpr int kBase = Column(EAttributeValueType::AttributeBase);
constexpr int kAbsolute = Column(EAttributeValueType::AttributeAbsolute);
constexpr int kPercent = Column(EAttributeValueType::AttributePercent);

// Gives a pointer into the component's own table, or null when there is no component or the cell
// is refused. Writers test it and do nothing on null, so a bad row or column never reaches memory.
// Use the pointer at once and don't keep it: the component owns the table.
float* WritableCell(const std::shared_ptr<AttributeComponent>& attribute, int row, int column) {
    return attribute ? attribute->Cell(row, column) : nullptr;
}

// The run's carried-over HP (0 when no run was started).
std::int32_t CarriedOverHp() {
    return GameplayService::HasInstance() ? GameplayService::Instance()->gameplayDataInfo.currentHp : 0;
}

}  // namespace

// Absolute 5, Percent 0.5 and base 100 give 5 + 1.5 * 100 = 155. Absolute is added after the
// scaling, so Percent never enlarges it.
float AttributeUtility::FinalValue(float absolute, float percent, float base) {
    // Percent is a fraction, and the floor of -1 stops the factor from going below 0: at -1.5 the
    // base counts for nothing and only Absolute is left. Without it, a large reduction would turn
    // the base negative.
    const float factor = 1.0f + std::max(percent, -1.0f);
    const float result = absolute + factor * base;
    // Absolute -30 with Percent -0.75 on base 100 gives 25 - 30 = -5, which becomes 0. With a base
    // of 0 or less the negative result stands, so a row with base 0 and Absolute -3 reads -3.
    if (result < 0.0f && base > 0.0f) return 0.0f;
    return result;
}

// A refused cell and a cell that holds 0 look the same to the caller; code that must tell them
// apart has to ask the component for the cell.
float AttributeUtility::CellValue(const AttributeComponent* attribute, int row, int column) {
    if (attribute == nullptr) return 0.0f;
    const float* cell = attribute->Cell(row, column);
    return cell ? *cell : 0.0f;
}

float AttributeUtility::ApplyRow(const AttributeComponent* attribute, EAttributeType type, float base) {
    const int row = Row(type);
    // This test must come before the formula. Refused cells read 0, and zero modifiers would hand
    // base straight back, so an amount of 9 would return as 9 instead of the 0 promised for a
    // refused component or row.
    if (attribute == nullptr || !attribute->attributes || !AttributeComponent::IsValidRow(row)) return 0.0f;
    return FinalValue(CellValue(attribute, row, kAbsolute), CellValue(attribute, row, kPercent), base);
}

// The row supplies both the base and the modifiers here; the outside-base methods share ApplyRow
// but never look at the Base cell.
float AttributeUtility::CurrentValue(const AttributeComponent* attribute, EAttributeType type) {
    return ApplyRow(attribute, type, CellValue(attribute, Row(type), kBase));
}

// ---- set-up from records ----

void AttributeUtility::SetMonsterAttribute(const Attr& attribute, const std::shared_ptr<MonsterGrowInfo>& growInfo,
                                           const std::shared_ptr<MonsterInfo>& monsterInfo) {
    // Both the component and the growth record are required, and without either the table keeps
    // its earlier values. monsterInfo is not tested here; it is only handed on to the monster
    // utility.
    if (!attribute || !growInfo) return;
    IMonsterUtility* monsters = utilitiesGather ? utilitiesGather->MonsterUtility().get() : nullptr;
    // Each record value passes through the monster utility together with its attribute type, so
    // the scaling can differ by row. With no registry or no monster utility the record value is
    // stored as it is.
    auto scaled = [&](EAttributeType type, float value) {
        return monsters ? monsters->CalculateMonsterAttribute(monsterInfo, type, value) : value;
    };
    const auto maxHp = static_cast<float>(growInfo->maxHp);
    // Hp is scaled under the MaxHp type, not Hp, so that current and maximum HP come from the same
    // request and the monster starts at full health.
    SetAttribute(attribute, EAttributeType::Hp, scaled(EAttributeType::MaxHp, maxHp));
    SetAttribute(attribute, EAttributeType::MaxHp, scaled(EAttributeType::MaxHp, maxHp));
    SetAttribute(attribute, EAttributeType::Damage, scaled(EAttributeType::Damage, static_cast<float>(growInfo->damage)));
    // The row named DamageSpeed holds the interval between blows, so a larger value means slower
    // attacks; MonsterAttackDamageCalculator divides by it.
    SetAttribute(attribute, EAttributeType::DamageSpeed,
                 scaled(EAttributeType::DamageSpeed, static_cast<float>(growInfo->damageInterval)));
    SetAttribute(attribute, EAttributeType::Defence, scaled(EAttributeType::Defence, static_cast<float>(growInfo->defence)));
    SetAttribute(attribute, EAttributeType::HitRate, scaled(EAttributeType::HitRate, growInfo->hitRate));
    SetAttribute(attribute, EAttributeType::OpposeRate, scaled(EAttributeType::OpposeRate, growInfo->opposeRate));
}

// The two records are independent: either may be null, and the rows it would fill then keep their
// values. The HP refresh at the end runs in both cases.
void AttributeUtility::SetCharacterAttribute(const Attr& attribute, const std::shared_ptr<CharacterInfo>& characterInfo,
                                             const std::shared_ptr<RoleInfo>& roleInfo) {
    if (!attribute) return;
    if (characterInfo) {
        SetAttribute(attribute, EAttributeType::ColliderDamage, static_cast<float>(characterInfo->colliderDamage));
        SetAttribute(attribute, EAttributeType::Defence, static_cast<float>(characterInfo->defence));
        // A bike record whose presentation record is not linked has no speeds to give.
        if (characterInfo->defaultInfo) {
            SetAttribute(attribute, EAttributeType::Speed, characterInfo->defaultInfo->speed);
            SetAttribute(attribute, EAttributeType::SwingSpeed, characterInfo->defaultInfo->swingSpeed);
        }
    }
    if (roleInfo) {
        // HP left from the run wins over a fresh start. With maxHp 100, a carried 35 starts at 35,
        // a carried 0 or less starts at 100, and a carried 140 is cut to 100 by the min below.
        std::int32_t hp = CarriedOverHp();
        if (hp <= 0) hp = roleInfo->maxHp;
        SetAttribute(attribute, EAttributeType::Hp, static_cast<float>(std::min(roleInfo->maxHp, hp)));
        SetAttribute(attribute, EAttributeType::MaxHp, static_cast<float>(roleInfo->maxHp));
        // On a character the ChargeTime row is filled from magazineTime, while on a gun the same
        // row is filled from chargeTime; which record was used depends on the component being
        // read.
        SetAttribute(attribute, EAttributeType::ChargeTime, static_cast<float>(roleInfo->magazineTime));
        SetAttribute(attribute, EAttributeType::ItemExplodeRate, roleInfo->itemExplodeRate);
    }
    if (!utilitiesGather) return;
    if (const auto& status = utilitiesGather->StatusUtility()) {
        // Comes last because the HP rows have to be written before the status utility is told to
        // update from them. A component whose entity has no StatusComponent skips this.
        if (auto own = attribute->GetComponent<StatusComponent>()) status->UpdateCharacterHp(own);
    }
}

// Only Base cells are written, so modifiers already on the gun stay and apply to the new numbers.
void AttributeUtility::SetGunAttribute(const Attr& attribute, const std::shared_ptr<GunInfo>& gunInfo) {
    if (!attribute || !gunInfo) return;
    SetAttribute(attribute, EAttributeType::Damage, static_cast<float>(gunInfo->damage));
    // Capacity, charge time and shoot time together give the firing cycle that
    // ShootDamageCalculator divides by. If capacity is 0, or the whole cycle time is 0, the gun's
    // shots deal nothing.
    SetAttribute(attribute, EAttributeType::MagazineCapacity, static_cast<float>(gunInfo->magazineCapacity));
    SetAttribute(attribute, EAttributeType::ChargeTime, static_cast<float>(gunInfo->chargeTime));
    SetAttribute(attribute, EAttributeType::ShootTime, gunInfo->shootTime);
    SetAttribute(attribute, EAttributeType::HeadshotDamage, gunInfo->headshotDamage);
    SetAttribute(attribute, EAttributeType::CriticalDamage, gunInfo->criticalDamage);
    SetAttribute(attribute, EAttributeType::CriticalRate, gunInfo->criticalRate);
    SetAttribute(attribute, EAttributeType::RecoilAngle, gunInfo->recoilAngle);
    SetAttribute(attribute, EAttributeType::TurnAngleTime, static_cast<float>(gunInfo->turnAngleTime));
    SetAttribute(attribute, EAttributeType::ShootDistance, gunInfo->shootDistance);
    SetAttribute(attribute, EAttributeType::HitAngle, gunInfo->hitAngle);
    SetAttribute(attribute, EAttributeType::HitCount, static_cast<float>(gunInfo->hitCount));
}

// ---- cells and the formula ----

float AttributeUtility::GetAttribute(const Attr& attribute, EAttributeType type) {
    return CellValue(attribute.get(), Row(type), kBase);
}

float AttributeUtility::GetAttribute(const Attr& attribute, EAttributeType type, EAttributeValueType valueType) {
    return CellValue(attribute.get(), Row(type), Column(valueType));
}

// Rounds up, so a positive remainder is never lost: 9 with Percent -0.25 gives 6.75 and returns 7,
// and 1 with Percent -0.75 gives 0.25 and returns 1. Only a result of exactly 0 or below gives no
// positive amount.
int AttributeUtility::CalculateAttribute(const Attr& attribute, float baseValue, EAttributeType type) {
    return engine::CeilToInt(CalculateAttributeByType(attribute, baseValue, type));
}

// The same calculation before rounding, for callers that need the fraction. The base comes from
// the caller, and the row's own Base cell plays no part.
float AttributeUtility::CalculateAttributeByType(const Attr& attribute, float baseValue, EAttributeType type) {
    return ApplyRow(attribute.get(), type, baseValue);
}

float AttributeUtility::GetCurrentAttribute(const Attr& attribute, EAttributeType type) {
    return CurrentValue(attribute.get(), type);
}

// Returns the raw Percent cell, without the -1 floor that FinalValue applies, so it can read lower
// than the share that really takes effect.
float AttributeUtility::GetCurrentAttributeFormPercent(const Attr& attribute, EAttributeType type) {
    return CellValue(attribute.get(), Row(type), kPercent);
}

float AttributeUtility::GetCurrentAttributeFormAbsolute(const Attr& attribute, EAttributeType type) {
    return CellValue(attribute.get(), Row(type), kAbsolute);
}

// Takes a bare row number, for callers that hold the type as an integer. The component's cell
// lookup checks the range, so the number needs no test here.
void AttributeUtility::SetAttribute(const Attr& attribute, int type, float value) {
    if (float* cell = WritableCell(attribute, type, kBase)) *cell = value;
}

void AttributeUtility::SetAttribute(const Attr& attribute, EAttributeType type, float value) {
    SetAttribute(attribute, Row(type), value);
}

// Replaces whatever the chosen column held. For a modifier that several sources add to, use
// IncAttribute and DecAttribute, or the other sources' shares are lost.
void AttributeUtility::SetAttribute(const Attr& attribute, EAttributeType type, float value,
                                    EAttributeValueType valueType) {
    if (float* cell = WritableCell(attribute, Row(type), Column(valueType))) *cell = value;
}

// Adds to the cell, so several modifiers on one row pile up: Percent 0.25 twice makes 0.5, a
// factor of 1.5, not 1.25 * 1.25.
void AttributeUtility::IncAttribute(const Attr& attribute, EAttributeType type, float value,
                                    EAttributeValueType valueType) {
    if (float* cell = WritableCell(attribute, Row(type), Column(valueType))) *cell += value;
}

// Takes back what IncAttribute added when given the same value and column. Nothing stops the cell
// at 0, and DecBullet depends on that to drive Absolute negative.
void AttributeUtility::DecAttribute(const Attr& attribute, EAttributeType type, float value,
                                    EAttributeValueType valueType) {
    if (float* cell = WritableCell(attribute, Row(type), Column(valueType))) *cell -= value;
}

// ---- per-attribute accessors ----

float AttributeUtility::GetHpPercent(const Attr& attribute) {
    const float maxHp = GetMaxHp(attribute);
    // A fighter without a positive maximum has no share of it.
    if (!(maxHp > 0.0f)) return 0.0f;
    return GetHp(attribute) / maxHp;
}

// Writes the Base cell, then reports the final value rather than the argument: a value of 10 with
// Percent 0.25 makes 12.5 and is reported as 12.
void AttributeUtility::SetCurrency(const Attr& attribute, float value) {
    SetAttribute(attribute, EAttributeType::Currency, value);
    // Without a table the write above was refused and GetCurrency would read 0, so returning here
    // avoids reporting an empty purse that nobody set.
    if (!attribute || !attribute->attributes || !utilitiesGather) return;
    if (const auto& settlement = utilitiesGather->SettlementUtility()) {
        settlement->UpdateCurrency(engine::TruncToInt(GetCurrency(attribute)));
    }
}

float AttributeUtility::GetHp(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::Hp); }
// Like the other plain setters it writes Base, whereas GetHp returns the final value. Writing a
// final value back therefore counts the modifiers twice: with Absolute 10 and Base 50, GetHp gives
// 60, and storing 60 makes the next read 70.
void AttributeUtility::SetHp(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::Hp, value); }
float AttributeUtility::GetMaxHp(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::MaxHp); }
void AttributeUtility::SetMaxHp(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::MaxHp, value); }
float AttributeUtility::GetDamage(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::Damage); }
void AttributeUtility::SetDamage(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::Damage, value); }
float AttributeUtility::GetColliderDamage(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::ColliderDamage); }
void AttributeUtility::SetColliderDamage(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::ColliderDamage, value); }
float AttributeUtility::GetDefence(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::Defence); }
void AttributeUtility::SetDefence(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::Defence, value); }
float AttributeUtility::GetBullet(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::Bullet); }
void AttributeUtility::SetBullet(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::Bullet, value); }
float AttributeUtility::GetCurrency(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::Currency); }
// The Base getters leave modifiers out: with Base 200 and Percent 0.5 this returns 200 and
// GetSpeed returns 300.
float AttributeUtility::GetBaseSpeed(const Attr& attribute) { return GetAttribute(attribute, EAttributeType::Speed); }
float AttributeUtility::GetSpeed(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::Speed); }
void AttributeUtility::SetSpeed(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::Speed, value); }
float AttributeUtility::GetSwingSpeed(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::SwingSpeed); }
void AttributeUtility::SetSwingSpeed(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::SwingSpeed, value); }
// ShootDamageCalculator uses the Base forms of capacity, charge time and shoot time, so modifiers
// on these rows do not alter the damage of a single shot.
float AttributeUtility::GetBaseMagazineCapacity(const Attr& attribute) { return GetAttribute(attribute, EAttributeType::MagazineCapacity); }
float AttributeUtility::GetMagazineCapacity(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::MagazineCapacity); }
void AttributeUtility::SetMagazineCapacity(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::MagazineCapacity, value); }
float AttributeUtility::GetBaseChargeTime(const Attr& attribute) { return GetAttribute(attribute, EAttributeType::ChargeTime); }
float AttributeUtility::GetChargeTime(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::ChargeTime); }
void AttributeUtility::SetChargeTime(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::ChargeTime, value); }
float AttributeUtility::GetBaseShootTime(const Attr& attribute) { return GetAttribute(attribute, EAttributeType::ShootTime); }
float AttributeUtility::GetShootTime(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::ShootTime); }
void AttributeUtility::SetShootTime(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::ShootTime, value); }
float AttributeUtility::GetHeadshotDamage(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::HeadshotDamage); }
void AttributeUtility::SetHeadshotDamage(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::HeadshotDamage, value); }
float AttributeUtility::GetCriticalDamage(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::CriticalDamage); }
void AttributeUtility::SetCriticalDamage(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::CriticalDamage, value); }
float AttributeUtility::GetCriticalRate(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::CriticalRate); }
void AttributeUtility::SetCriticalRate(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::CriticalRate, value); }
float AttributeUtility::GetOpposeRate(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::OpposeRate); }
void AttributeUtility::SetOpposeRate(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::OpposeRate, value); }
float AttributeUtility::GetRecoilAngle(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::RecoilAngle); }
void AttributeUtility::SetRecoilAngle(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::RecoilAngle, value); }
float AttributeUtility::GetTurnAngleTime(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::TurnAngleTime); }
void AttributeUtility::SetTurnAngleTime(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::TurnAngleTime, value); }
float AttributeUtility::GetShootDistance(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::ShootDistance); }
void AttributeUtility::SetShootDistance(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::ShootDistance, value); }
float AttributeUtility::GetHitAngle(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::HitAngle); }
void AttributeUtility::SetHitAngle(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::HitAngle, value); }
float AttributeUtility::GetHitCount(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::HitCount); }
void AttributeUtility::SetHitCount(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::HitCount, value); }
float AttributeUtility::GetHitRate(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::HitRate); }
void AttributeUtility::SetHitRate(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::HitRate, value); }
float AttributeUtility::GetDodgeRate(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::DodgeRate); }
void AttributeUtility::SetDodgeRate(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::DodgeRate, value); }
float AttributeUtility::GetDamageSpeed(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::DamageSpeed); }
void AttributeUtility::SetDamageSpeed(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::DamageSpeed, value); }
int AttributeUtility::GetReductionPropsDamageFactor(const Attr& attribute, float baseValue) {
    return CalculateAttribute(attribute, baseValue, EAttributeType::ReductionPropsDamageFactor);
}
float AttributeUtility::GetItemExplodeRate(const Attr& attribute) { return GetCurrentAttribute(attribute, EAttributeType::ItemExplodeRate); }
void AttributeUtility::SetItemExplodeRate(const Attr& attribute, float value) { SetAttribute(attribute, EAttributeType::ItemExplodeRate, value); }
// Returns the adjusted amount, rounded up: 5 with Percent 0.5 gives 7.5 and returns 8.
int AttributeUtility::GetPickUpDollarRate(const Attr& attribute, float baseValue) {
    return CalculateAttribute(attribute, baseValue, EAttributeType::PickUpDollarRate);
}
// MonsterAttackDamageCalculator calls this last, on a damage that is already a whole number, and
// returns the result unchanged.
int AttributeUtility::GetReductionMonsterDamageFactor(const Attr& attribute, float baseValue) {
    return CalculateAttribute(attribute, baseValue, EAttributeType::ReductionMonsterDamageFactor);
}
// Takes the amount to spend and returns what is left of it after the row's modifiers; rounding up
// means that a fraction counts as one whole unit.
int AttributeUtility::GetDollarReduceConsume(const Attr& attribute, float baseValue) {
    return CalculateAttribute(attribute, baseValue, EAttributeType::DollarReduceConsume);
}
// ---- ammunition ----

bool AttributeUtility::CheckBullet(const Attr& attribute) { return engine::TruncToInt(GetBullet(attribute)) > 0; }

// Uses up one round and says whether there was one. Like CheckBullet it truncates the final value,
// so 0.5 of a round does not count.
bool AttributeUtility::DecBullet(const Attr& attribute) {
    const int count = engine::TruncToInt(GetBullet(attribute));
    if (count <= 0) return false;
    // The round comes off Absolute because that column is not scaled. With Base 30 and Percent 0.5
    // the count is 45, and one shot makes it 44; taking 1 from Base would make it 43.5.
    DecAttribute(attribute, EAttributeType::Bullet, 1.0f, EAttributeValueType::AttributeAbsolute);
    if (utilitiesGather) {
        // The count was read before the decrement, so count - 1 is the number now left. Without a
        // registry the round is still used up and only this report is skipped.
        if (const auto& settlement = utilitiesGather->SettlementUtility()) settlement->UpdateBullet(count - 1);
    }
    return true;
}

}  // namespace ZanGame
