#pragma once
// ICombatProxy: the 22 callbacks through which a run's counters and events reach the
// scripts. The scripts implement it with the table "CombatDataProxy.instance" of the
// module "Client/Combat/CombatDataProxy"; the combat host binds it at each Start and
// drops it at End. Each call is t.name(t, args...).
//
// The spellings are the scripts' own. Gun components travel as entity components (the
// bridge shows them as their exported class); per-run objects reach the scripts as weak
// references that read as destroyed once the run has ended.

#include <cstdint>
#include <memory>

#include "engine/core/Reflection.h"
#include "engine/lua/LuaValue.h"

namespace engine {
class SceneObject;
}

namespace ZanGame {

class EntityComponent;
struct GunInfo;
struct MonsterInfo;
struct SettlementData;
enum class EEquipmentType : std::int32_t;

class ICombatProxy {
public:
    virtual ~ICombatProxy() = default;

    virtual void onUpdateCurrency(int count) = 0;
    virtual void onUpdateBullet(int count) = 0;
    virtual void onUpdateMonsterRemnantCount(int count) = 0;
    virtual void onUpdateMonsterCount(int count) = 0;
    virtual void onUpdateMonsterDeadCount(int count) = 0;
    virtual void onUpdateMonsterHeadShoot(int count) = 0;
    virtual void onUpdateCharacaterSpeed(int duration) = 0;
    virtual void onUpdateCharcterHp(int hp, int maxHp) = 0;
    virtual void onDurabilityCollide(EEquipmentType type, int percent) = 0;
    virtual void onUpdateArmorDefense(int hp, int maxHp) = 0;
    virtual void onShootingStopPause(bool isStop, std::shared_ptr<GunInfo> gunInfo) = 0;
    virtual void onCharacterAttach(engine::SceneObject* sceneObject) = 0;
    virtual void onSettlementResult(std::shared_ptr<SettlementData> result) = 0;
    virtual void onShowChangeGun(std::shared_ptr<EntityComponent> selectGunInfo,
                                 std::shared_ptr<EntityComponent> defaultGunInfo) = 0;
    virtual void onChangeGunClearData() = 0;
    virtual void onGameOver() = 0;
    virtual void onCurrentSpeed(int speed) = 0;
    virtual void onCurrentGun(std::shared_ptr<GunInfo> gunInfo) = 0;
    virtual void onEnterShootMoment(bool isEnter) = 0;
    virtual void onAutoChangeGun() = 0;
    virtual void onShowBossWarning(std::shared_ptr<MonsterInfo> monsterInfo) = 0;
    virtual void onBossHpChange(float percent) = 0;
};

// Stands in when the scripts give no proxy: each callback is logged once per name (then
// counted), so a run without scripts still goes through every report.
class LoggingCombatProxy final : public ICombatProxy {
public:
    void onUpdateCurrency(int count) override;
    void onUpdateBullet(int count) override;
    void onUpdateMonsterRemnantCount(int count) override;
    void onUpdateMonsterCount(int count) override;
    void onUpdateMonsterDeadCount(int count) override;
    void onUpdateMonsterHeadShoot(int count) override;
    void onUpdateCharacaterSpeed(int duration) override;
    void onUpdateCharcterHp(int hp, int maxHp) override;
    void onDurabilityCollide(EEquipmentType type, int percent) override;
    void onUpdateArmorDefense(int hp, int maxHp) override;
    void onShootingStopPause(bool isStop, std::shared_ptr<GunInfo> gunInfo) override;
    void onCharacterAttach(engine::SceneObject* sceneObject) override;
    void onSettlementResult(std::shared_ptr<SettlementData> result) override;
    void onShowChangeGun(std::shared_ptr<EntityComponent> selectGunInfo,
                         std::shared_ptr<EntityComponent> defaultGunInfo) override;
    void onChangeGunClearData() override;
    void onGameOver() override;
    void onCurrentSpeed(int speed) override;
    void onCurrentGun(std::shared_ptr<GunInfo> gunInfo) override;
    void onEnterShootMoment(bool isEnter) override;
    void onAutoChangeGun() override;
    void onShowBossWarning(std::shared_ptr<MonsterInfo> monsterInfo) override;
    void onBossHpChange(float percent) override;

    // Calls received under that callback name.
    int Count(const char* name) const;

private:
    void Note(const char* name);
    int counts_[22] = {};
};

// The bridge's cast of a table to ICombatProxy (engine::LuaCast<ICombatProxy>). Each call
// goes to the table's function of the same name, the table first; a missing function is
// logged once and skipped; an error the function raises is logged and the run goes on.
std::shared_ptr<ICombatProxy> ZanLuaAdapter(engine::TypeTag<ICombatProxy>, engine::LuaTableRef table);

}  // namespace ZanGame
