#pragma once
// HpUtility: the registry's HP utility (IHpUtility). The rules call it after every HP
// change and for every hit; it reads the numbers from the attribute utility and hands
// the drawing to the HUD's HpView. Lives from the building of a run's world to its
// shutdown; UnInit gives every enemy bar back to the pool.
//
//     hp->UpdateEnemyHp(monster->attribute);   // bar shown for 2 s (boss: onBossHpChange)
//     hp->ShowHpNumber(hitPoint, EDamageNumberType::Critical, 42, false);
//
// The boss mark belongs to the monsters' behaviour, which lives above the rules; the
// monster part installs the test (SetBossCheck) and without it no entity is a boss.
// Main thread only.

#include <functional>
#include <memory>
#include <string_view>

#include "entity/IUtility.h"
#include "entity/interfaces/IHpUtility.h"

namespace ZanGame {

class Entity;

class HpUtility : public IHpUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "HpUtility";
    // Seconds an enemy bar stays after a hit.
    static constexpr float hpBarDuration = 2.0f;

    using BossCheck = std::function<bool(const Entity& entity)>;
    static void SetBossCheck(BossCheck check);

    void ShowEnemyHp(std::shared_ptr<CharacterUIComponent> characterUI,
                     std::shared_ptr<MonsterInfo> monsterInfo) override;
    void ShowEnemyHp(std::shared_ptr<CharacterUIComponent> characterUI) override;
    void RemoveEnemyHp(std::uint64_t networkId) override;
    void UpdateCharacterHp(std::shared_ptr<AttributeComponent> attribute) override;
    void UpdateEnemyHp(std::shared_ptr<AttributeComponent> attribute) override;
    void ShowHpNumber(const engine::Vector3& position, EDamageNumberType damageNumberType, std::int32_t hp,
                      bool isSelf) override;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    void UnInit() override;

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
};

}  // namespace ZanGame
