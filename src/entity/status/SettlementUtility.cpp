/*
 * Stores each reported counter first and then passes it to whichever listeners exist at that
 * moment, so a change made with no listener still shows up in later reads. Currency, ammunition
 * and monster totals arrive as new values, while kills and head shots arrive as increments. Hit
 * points, armour, gun and durability are passed on without being kept. CreateSettlementData reads
 * the stored currency and kills, so it has to run before UnInit.
 */
#include "entity/status/SettlementUtility.h"

#include "engine/core/Numeric.h"
#include "entity/GameplayService.h"
#include "entity/ICombatProxy.h"

namespace ZanGame {

namespace {

struct PlayerInfoPanel {
    SettlementUtility::PanelNumber currency;
    SettlementUtility::PanelNumber bullet;
};

// One panel record serves every instance; it is built on first use and UnInit leaves it installed.
PlayerInfoPanel& Panel() {
    static PlayerInfoPanel panel;
    return panel;
}

}  // namespace

// Both callbacks are replaced together, and an empty function switches its number off. Whatever a
// callback captures must outlive its installation.
void SettlementUtility::SetPlayerInfoPanel(PanelNumber updateCurrency, PanelNumber updateBullet) {
    Panel().currency = std::move(updateCurrency);
    Panel().bullet = std::move(updateBullet);
}

// Looked up again on every report, so a replaced proxy is picked up at once. The pointer is
// borrowed: use it within the call and don't keep it.
ICombatProxy* SettlementUtility::Proxy() {
    if (!GameplayService::HasInstance()) return nullptr;
    return GameplayService::Instance()->combatProxy.get();
}

void SettlementUtility::UpdateCurrency(std::int32_t value) {
    currency_ = value;
    if (ICombatProxy* proxy = Proxy()) proxy->onUpdateCurrency(currency_);
    if (Panel().currency) Panel().currency(currency_);
}

void SettlementUtility::UpdateBullet(std::int32_t value) {
    bulletCount_ = value;
    if (ICombatProxy* proxy = Proxy()) proxy->onUpdateBullet(bulletCount_);
    if (Panel().bullet) Panel().bullet(bulletCount_);
}

void SettlementUtility::AddMonsterDead(std::int32_t value) {
    monsterDeadCount_ += value;
    monsterRemnantCount_ -= value;
    if (ICombatProxy* proxy = Proxy()) {
        proxy->onUpdateMonsterRemnantCount(monsterRemnantCount_);
        proxy->onUpdateMonsterDeadCount(monsterDeadCount_);
    }
}

// Only the total is sent; the reset remnant and dead count get no calls of their own. Head shots
// keep accumulating across totals.
void SettlementUtility::UpdateMonsterCount(std::int32_t value) {
    monsterCount_ = value;
    monsterRemnantCount_ = value;
    monsterDeadCount_ = 0;
    if (ICombatProxy* proxy = Proxy()) proxy->onUpdateMonsterCount(monsterCount_);
}

void SettlementUtility::UpdateMonsterHeadShot(std::int32_t value) {
    monsterHeadShotCount_ += value;
    if (ICombatProxy* proxy = Proxy()) proxy->onUpdateMonsterHeadShoot(monsterHeadShotCount_);
}

void SettlementUtility::UpdateCharacterHp(float hp, float maxHp) {
    if (ICombatProxy* proxy = Proxy()) {
        proxy->onUpdateCharcterHp(engine::TruncTo<int>(hp), engine::TruncTo<int>(maxHp));
    }
}

void SettlementUtility::UpdateCharacterCurrentSpeed(float speed) {
    const std::int32_t s = engine::CeilTo<std::int32_t>(speed);
    // Speeds 41.2 and 41.9 both round up to 42, so the second sends nothing. A first speed of 0 is
    // also silent, as it matches the initial value.
    if (s == currentSpeed_) return;
    currentSpeed_ = s;
    if (ICombatProxy* proxy = Proxy()) proxy->onCurrentSpeed(s);
}

void SettlementUtility::UpdateCurrentGun(std::shared_ptr<GunInfo> gunInfo) {
    if (ICombatProxy* proxy = Proxy()) proxy->onCurrentGun(std::move(gunInfo));
}

void SettlementUtility::EnterShootMoment(bool isEnter) {
    if (ICombatProxy* proxy = Proxy()) proxy->onEnterShootMoment(isEnter);
}

void SettlementUtility::UpdateDurabilityCollide(EEquipmentType type, std::int32_t percent) {
    if (ICombatProxy* proxy = Proxy()) proxy->onDurabilityCollide(type, percent);
}

void SettlementUtility::UpdateArmorDefenseHp(float hp, float maxHp) {
    if (ICombatProxy* proxy = Proxy()) {
        proxy->onUpdateArmorDefense(engine::TruncTo<int>(hp), engine::TruncTo<int>(maxHp));
    }
}

// With 12 monsters and 5 dead this sends remnant 0 and dead 5: cleared monsters don't count as
// kills.
void SettlementUtility::ClearMonsterData() {
    monsterRemnantCount_ = 0;
    if (ICombatProxy* proxy = Proxy()) {
        proxy->onUpdateMonsterRemnantCount(0);
        proxy->onUpdateMonsterDeadCount(monsterDeadCount_);
    }
}

// Resets silently, with no call to the proxy or panel.
void SettlementUtility::UnInit() {
    currency_ = 0;
    monsterDeadCount_ = 0;
    bulletCount_ = 0;
    monsterCount_ = 0;
    monsterRemnantCount_ = 0;
    monsterHeadShotCount_ = 0;
    currentSpeed_ = 0;
}

std::shared_ptr<SettlementData> CreateSettlementData(const ISettlementUtility& settlement, EGameResult result) {
    auto data = std::make_shared<SettlementData>();
    data->code = 1;
    data->result = result;
    data->goldCount = settlement.currency();
    data->monsterDeadCount = settlement.monsterDeadCount();
    return data;
}

}  // namespace ZanGame
