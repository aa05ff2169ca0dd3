#pragma once
// ISettlementUtility: the one place through which the run's counters reach the scripts.
// Each change is stored where the utility keeps a total and sent at once to the combat
// host's combat proxy; currency and ammunition also go to the fast-combat player-info
// panel. At game over the HUD reads the currency and the kill count from here.
// Operations in slot order.

#include <cstdint>
#include <memory>

namespace ZanGame {

struct GunInfo;
enum class EEquipmentType : std::int32_t;

class ISettlementUtility {
public:
    virtual ~ISettlementUtility() = default;

    virtual std::int32_t currency() const = 0;
    virtual void Setcurrency(std::int32_t value) = 0;
    // Monsters killed since the last monster total was set.
    virtual std::int32_t monsterDeadCount() const = 0;
    virtual void SetmonsterDeadCount(std::int32_t value) = 0;
    virtual void UpdateCurrency(std::int32_t value) = 0;
    virtual void UpdateBullet(std::int32_t value) = 0;
    // Kills: the dead count rises and the remnant falls by value.
    virtual void AddMonsterDead(std::int32_t value) = 0;
    // A new monster total: remnant = total, dead count back to 0.
    virtual void UpdateMonsterCount(std::int32_t value) = 0;
    virtual void UpdateMonsterHeadShot(std::int32_t value) = 0;
    // Sent truncated toward zero.
    virtual void UpdateCharacterHp(float hp, float maxHp) = 0;
    // Sent (taken up to the next whole number) only when it changed.
    virtual void UpdateCharacterCurrentSpeed(float speed) = 0;
    virtual void UpdateCurrentGun(std::shared_ptr<GunInfo> gunInfo) = 0;
    virtual void EnterShootMoment(bool isEnter) = 0;
    virtual void UpdateDurabilityCollide(EEquipmentType type, std::int32_t percent) = 0;
    // Sent truncated toward zero.
    virtual void UpdateArmorDefenseHp(float hp, float maxHp) = 0;
    // The shoot moment cleared its spawns: no monster left.
    virtual void ClearMonsterData() = 0;
};

}  // namespace ZanGame
