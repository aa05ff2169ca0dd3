/*
 * Holds two receivers for combat reports such as ammunition, health, monster counts and the final
 * result. The adapter made by ZanLuaAdapter passes each report to the script table's function of
 * the same name, and contains script errors so combat continues. LoggingCombatProxy passes nothing
 * on: it counts each kind of report and warns once per kind. Both depend on the report names as
 * plain strings, spelled exactly as the methods are.
 */
#include <exception>
#include <string_view>

#include "config/RecordsGun.h"
#include "config/RecordsMonster.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/LuaVm.h"
#include "entity/EntityComponent.h"
#include "entity/ICombatProxy.h"
#include "entity/SettlementData.h"

namespace ZanGame {

namespace {

// A name's position here is its slot in LoggingCombatProxy's counters, so "onUpdateCurrency"
// counts in slot 0 and "onBossHpChange" in slot 21. A new report needs an entry here, and the size
// 22, the loop in IndexOf and the counter array must grow with it.
constexpr const char* kNames[22] = {
    "onUpdateCurrency",      "onUpdateBullet",       "onUpdateMonsterRemnantCount", "onUpdateMonsterCount",
    "onUpdateMonsterDeadCount", "onUpdateMonsterHeadShoot", "onUpdateCharacaterSpeed", "onUpdateCharcterHp",
    "onDurabilityCollide",   "onUpdateArmorDefense", "onShootingStopPause",         "onCharacterAttach",
    "onSettlementResult",    "onShowChangeGun",      "onChangeGunClearData",        "onGameOver",
    "onCurrentSpeed",        "onCurrentGun",         "onEnterShootMoment",          "onAutoChangeGun",
    "onShowBossWarning",     "onBossHpChange",
};

// A linear search comparing text, not pointers, so callers may pass any string with the same
// characters. Returns -1 for an unknown name.
int IndexOf(std::string_view name) {
    for (int i = 0; i < 22; ++i) {
        if (name == kNames[i]) return i;
    }
    return -1;
}

// Calls on the proxy table; a script error is logged and the counters carry on.
class CombatProxyAdapter final : public ICombatProxy, public engine::LuaTableAdapter {
public:
    explicit CombatProxyAdapter(engine::LuaTableRef table) : LuaTableAdapter(std::move(table), "ICombatProxy") {}

    // The string is the function name looked up in the script table. Renaming it on one side only
    // breaks the report at run time, not at compile time, so the unusual spellings must stay as
    // they are.
    void onUpdateCurrency(int count) override { Send("onUpdateCurrency", count); }
    void onUpdateBullet(int count) override { Send("onUpdateBullet", count); }
    void onUpdateMonsterRemnantCount(int count) override { Send("onUpdateMonsterRemnantCount", count); }
    void onUpdateMonsterCount(int count) override { Send("onUpdateMonsterCount", count); }
    void onUpdateMonsterDeadCount(int count) override { Send("onUpdateMonsterDeadCount", count); }
    void onUpdateMonsterHeadShoot(int count) override { Send("onUpdateMonsterHeadShoot", count); }
    void onUpdateCharacaterSpeed(int duration) override { Send("onUpdateCharacaterSpeed", duration); }
    void onUpdateCharcterHp(int hp, int maxHp) override { Send("onUpdateCharcterHp", hp, maxHp); }
    void onDurabilityCollide(EEquipmentType type, int percent) override {
        // The enum goes to the script as its plain 32-bit number, so renumbering EEquipmentType
        // changes what scripts receive.
        Send("onDurabilityCollide", static_cast<std::int32_t>(type), percent);
    }
    void onUpdateArmorDefense(int hp, int maxHp) override { Send("onUpdateArmorDefense", hp, maxHp); }
    void onShootingStopPause(bool isStop, std::shared_ptr<GunInfo> gunInfo) override {
        Send("onShootingStopPause", isStop, gunInfo);
    }
    void onCharacterAttach(engine::SceneObject* sceneObject) override { Send("onCharacterAttach", sceneObject); }
    void onSettlementResult(std::shared_ptr<SettlementData> result) override { Send("onSettlementResult", result); }
    void onShowChangeGun(std::shared_ptr<EntityComponent> selectGunInfo,
                         std::shared_ptr<EntityComponent> defaultGunInfo) override {
        // Passed as weak pointers, so the arguments themselves give the script no ownership of the
        // gun entities.
        Send("onShowChangeGun", std::weak_ptr<EntityComponent>(selectGunInfo),
             std::weak_ptr<EntityComponent>(defaultGunInfo));
    }
    void onChangeGunClearData() override { Send("onChangeGunClearData"); }
    void onGameOver() override { Send("onGameOver"); }
    void onCurrentSpeed(int speed) override { Send("onCurrentSpeed", speed); }
    void onCurrentGun(std::shared_ptr<GunInfo> gunInfo) override { Send("onCurrentGun", gunInfo); }
    void onEnterShootMoment(bool isEnter) override { Send("onEnterShootMoment", isEnter); }
    void onAutoChangeGun() override { Send("onAutoChangeGun"); }
    void onShowBossWarning(std::shared_ptr<MonsterInfo> monsterInfo) override { Send("onShowBossWarning", monsterInfo); }
    void onBossHpChange(float percent) override { Send("onBossHpChange", percent); }

private:
    // The one path to the script for every report, taking any number of arguments. A
    // std::exception from the call ends here as a log line naming the report, so the combat code
    // that sent it runs on and later reports are still tried. Exceptions of other types pass
    // through.
    template <class... A>
    void Send(std::string_view name, const A&... args) {
        try {
            Call(name, args...);
        } catch (const std::exception& e) {
            engine::Log::Error("CombatDataProxy.{0} failed: {1}", name, e.what());
        }
    }
};

}  // namespace

// The unnamed TypeTag carries no data; its type alone selects this overload for ICombatProxy.
std::shared_ptr<ICombatProxy> ZanLuaAdapter(engine::TypeTag<ICombatProxy>, engine::LuaTableRef table) {
    return std::make_shared<CombatProxyAdapter>(std::move(table));
}

// Unknown names are dropped without a log line, so a misspelt literal in a method below would go
// uncounted.
void LoggingCombatProxy::Note(const char* name) {
    const int i = IndexOf(name);
    if (i < 0) return;
    // The old count is tested and then raised: the first call sees 0 and warns, the second sees 1
    // and stays quiet, which keeps frequent reports from flooding the log.
    if (counts_[i]++ == 0) engine::Log::Warning("No combat proxy: {0} is not reported to the scripts", name);
}

// 0 means either that the report was never made or that the name is unknown.
int LoggingCombatProxy::Count(const char* name) const {
    const int i = IndexOf(name);
    return i < 0 ? 0 : counts_[i];
}

// From here down the arguments are discarded and just the fact of the call is recorded. Each
// literal must match an entry of kNames.
void LoggingCombatProxy::onUpdateCurrency(int) { Note("onUpdateCurrency"); }
void LoggingCombatProxy::onUpdateBullet(int) { Note("onUpdateBullet"); }
void LoggingCombatProxy::onUpdateMonsterRemnantCount(int) { Note("onUpdateMonsterRemnantCount"); }
void LoggingCombatProxy::onUpdateMonsterCount(int) { Note("onUpdateMonsterCount"); }
void LoggingCombatProxy::onUpdateMonsterDeadCount(int) { Note("onUpdateMonsterDeadCount"); }
void LoggingCombatProxy::onUpdateMonsterHeadShoot(int) { Note("onUpdateMonsterHeadShoot"); }
void LoggingCombatProxy::onUpdateCharacaterSpeed(int) { Note("onUpdateCharacaterSpeed"); }
void LoggingCombatProxy::onUpdateCharcterHp(int, int) { Note("onUpdateCharcterHp"); }
void LoggingCombatProxy::onDurabilityCollide(EEquipmentType, int) { Note("onDurabilityCollide"); }
void LoggingCombatProxy::onUpdateArmorDefense(int, int) { Note("onUpdateArmorDefense"); }
void LoggingCombatProxy::onShootingStopPause(bool, std::shared_ptr<GunInfo>) { Note("onShootingStopPause"); }
void LoggingCombatProxy::onCharacterAttach(engine::SceneObject*) { Note("onCharacterAttach"); }
void LoggingCombatProxy::onSettlementResult(std::shared_ptr<SettlementData>) { Note("onSettlementResult"); }
void LoggingCombatProxy::onShowChangeGun(std::shared_ptr<EntityComponent>, std::shared_ptr<EntityComponent>) {
    Note("onShowChangeGun");
}
void LoggingCombatProxy::onChangeGunClearData() { Note("onChangeGunClearData"); }
void LoggingCombatProxy::onGameOver() { Note("onGameOver"); }
void LoggingCombatProxy::onCurrentSpeed(int) { Note("onCurrentSpeed"); }
void LoggingCombatProxy::onCurrentGun(std::shared_ptr<GunInfo>) { Note("onCurrentGun"); }
void LoggingCombatProxy::onEnterShootMoment(bool) { Note("onEnterShootMoment"); }
void LoggingCombatProxy::onAutoChangeGun() { Note("onAutoChangeGun"); }
void LoggingCombatProxy::onShowBossWarning(std::shared_ptr<MonsterInfo>) { Note("onShowBossWarning"); }
void LoggingCombatProxy::onBossHpChange(float) { Note("onBossHpChange"); }

}  // namespace ZanGame
