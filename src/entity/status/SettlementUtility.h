#pragma once
// SettlementUtility: the run's counters. Each change is stored where the utility keeps a
// total and goes out at once to the combat host's combat proxy; currency and ammunition
// also go to the fast-combat player-info panel when one is installed. A missing proxy or
// panel is skipped; the counters are still stored. UnInit zeroes every counter.
//
//     settlement->UpdateMonsterCount(12);   // proxy: onUpdateMonsterCount(12)
//     settlement->AddMonsterDead(1);        // proxy: onUpdateMonsterRemnantCount(11), onUpdateMonsterDeadCount(1)
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "entity/GameStatus.h"
#include "entity/IUtility.h"
#include "entity/SettlementData.h"
#include "entity/interfaces/ISettlementUtility.h"

namespace ZanGame {

class ICombatProxy;

class SettlementUtility : public ISettlementUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "SettlementUtility";

    // The fast-combat player-info panel's two numbers; the panel installs them while it
    // is shown and clears them (null) when it goes.
    using PanelNumber = std::function<void(std::int32_t)>;
    static void SetPlayerInfoPanel(PanelNumber updateCurrency, PanelNumber updateBullet);

    std::int32_t currency() const override { return currency_; }
    void Setcurrency(std::int32_t value) override { currency_ = value; }
    std::int32_t monsterDeadCount() const override { return monsterDeadCount_; }
    void SetmonsterDeadCount(std::int32_t value) override { monsterDeadCount_ = value; }
    void UpdateCurrency(std::int32_t value) override;
    void UpdateBullet(std::int32_t value) override;
    void AddMonsterDead(std::int32_t value) override;
    void UpdateMonsterCount(std::int32_t value) override;
    void UpdateMonsterHeadShot(std::int32_t value) override;
    void UpdateCharacterHp(float hp, float maxHp) override;
    void UpdateCharacterCurrentSpeed(float speed) override;
    void UpdateCurrentGun(std::shared_ptr<GunInfo> gunInfo) override;
    void EnterShootMoment(bool isEnter) override;
    void UpdateDurabilityCollide(EEquipmentType type, std::int32_t percent) override;
    void UpdateArmorDefenseHp(float hp, float maxHp) override;
    void ClearMonsterData() override;

    std::string_view name() const override { return NAME; }
    // Keeps nothing: the proxy is reached through the combat host.
    void Init(std::shared_ptr<IUtilitiesGather>) override {}
    void UnInit() override;

    std::int32_t bulletCount() const { return bulletCount_; }
    std::int32_t monsterCount() const { return monsterCount_; }
    std::int32_t monsterRemnantCount() const { return monsterRemnantCount_; }
    std::int32_t monsterHeadShotCount() const { return monsterHeadShotCount_; }
    std::int32_t currentSpeed() const { return currentSpeed_; }

private:
    // The combat host's proxy, or null.
    static ICombatProxy* Proxy();

    std::int32_t currency_ = 0;
    std::int32_t monsterDeadCount_ = 0;
    std::int32_t bulletCount_ = 0;
    std::int32_t monsterCount_ = 0;
    std::int32_t monsterRemnantCount_ = 0;
    std::int32_t monsterHeadShotCount_ = 0;
    std::int32_t currentSpeed_ = 0;
};

// The run result handed to the scripts at game over: code 1, the result, the currency and
// the kills since the last monster total, as the settlement utility holds them.
std::shared_ptr<SettlementData> CreateSettlementData(const ISettlementUtility& settlement, EGameResult result);

}  // namespace ZanGame
