/*
 * Publishes the entity layer to Lua: its enums, the component, entity and world classes, the
 * gameplay host, and the fixed-point, scene-object and view helpers. RegisterEntityLuaExports only
 * files ExportEntity under a name; once that is run with a VM, it calls the four groups in turn
 * with one shared LuaExportCheck, which receives the result of each registration. Two conventions
 * hold the bindings together: entities, components and the world are handed out as weak pointers,
 * which carry no ownership, while objects that scripts made come back as their own Lua table
 * through ScriptTable.
 */
#include "entity/EntityLuaExports.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/RecordsMap.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/lua/LuaVm.h"
#include "entity/EntityView.h"
#include "entity/EntityWorld.h"
#include "entity/FixedPoint.h"
#include "entity/GameplayService.h"
#include "entity/IGameUtility.h"
#include "entity/ObjectExtension.h"
#include "entity/ScriptEntityComponent.h"
#include "entity/SettlementData.h"
#include "entity/StatusComponent.h"
#include "scripting/LuaExports.h"
#include "scripting/exports/ExportSupport.h"

namespace ZanGame {

namespace {

using engine::LuaFunctionRef;
using engine::LuaTableRef;
using engine::LuaValue;

// Whether a Lua value is an engine object that still exists (never raises).
bool LiveObject(const LuaValue& value) {
    // The VM comes from the value's own reference. A value that holds no reference, or whose
    // reference has no VM, ends in false instead of an error.
    const engine::LuaRef* ref = value.AsRef();
    engine::LuaVm* vm = ref != nullptr ? ref->Vm() : nullptr;
    return vm != nullptr && vm->IsLiveObject(value);
}

// The Lua table behind an object the scripts made (a table cast to a native
// interface), or nil for a native object or none.
template <class T>
LuaValue ScriptTable(const T* object) {
    // A cross-cast: T need not be related to LuaTableAdapter, as the object's dynamic type
    // decides, but T must be polymorphic. Casting a null pointer gives null, so callers can pass
    // the result of a failed lookup straight in and get nil.
    const auto* adapter = dynamic_cast<const engine::LuaTableAdapter*>(object);
    return adapter ? LuaValue(adapter->Table()) : LuaValue();
}

// Converts the elements to EntityComponent, the class registered for Lua here, just as
// mainCharacter is converted. A null entry stays in place as an empty weak pointer, so positions
// and length match the source. The result is a new vector, so changing it leaves the service's
// team untouched.
std::vector<std::weak_ptr<EntityComponent>> WeakList(const std::vector<std::shared_ptr<StatusComponent>>& list) {
    std::vector<std::weak_ptr<EntityComponent>> out;
    out.reserve(list.size());
    for (const auto& s : list) out.emplace_back(std::static_pointer_cast<EntityComponent>(s));
    return out;
}

// These types are what later properties return, such as statusType on Entity and currentGameStatus
// and currentGameResult on GameUtility.
void ExportEnums(engine::LuaVm& vm, LuaExportCheck& check) {
    check(vm.Enum<EGameStatus>("EGameStatus"), "EGameStatus");
    check(vm.Enum<EGameResult>("EGameResult"), "EGameResult");
    check(vm.Enum<EEntityStatusType>("EEntityStatusType"), "EEntityStatusType");
}

void ExportEntities(engine::LuaVm& vm, LuaExportCheck& check) {
    // All properties are read-only, so a script cannot enable, disable or rename a component
    // through this class. The predicates are evaluated on each read, so a script that keeps a
    // component still sees its current status. The entity is passed on as a weak pointer although
    // the component itself owns it.
    check(vm.Class<EntityComponent>("EntityComponent")
              .ReadOnly("name", [](const EntityComponent& c) { return c.name(); })
              .ReadOnly("enabled", [](const EntityComponent& c) { return c.enabled(); })
              .ReadOnly("entity", [](const EntityComponent& c) { return std::weak_ptr<Entity>(c.entity()); })
              .ReadOnly("isDestroyed", [](const EntityComponent& c) { return c.isDestroyed(); })
              .ReadOnly("isInValid", [](const EntityComponent& c) { return c.isInValid(); })
              .ReadOnly("isPause", [](const EntityComponent& c) { return c.isPause(); })
              .ReadOnly("isAlive", [](const EntityComponent& c) { return c.isAlive(); })
              .Commit(),
          "EntityComponent");
    // Only the overloads keyed by name are bound, so components keyed by C++ type cannot be
    // reached from here. AddEntityComponent returns the table of the component that is attached
    // afterwards: adding a second table with a name already in use gives back the first table, not
    // the one passed in. A component attached natively through AddScriptComponent has no table, so
    // GetEntityComponent gives nil for it while HasEntityComponent gives true. Status changes are
    // not offered to scripts by this class.
    check(vm.Class<Entity>("Entity")
              .ReadOnly("networkId", [](const Entity& e) { return e.networkId(); })
              .ReadOnly("statusType", [](const Entity& e) { return e.statusType(); })
              .Method("AddEntityComponent",
                      [](Entity& e, LuaTableRef table) { return ScriptTable(e.AddEntityComponent(table).get()); })
              .Method("GetEntityComponent",
                      [](Entity& e, const std::string& key) { return ScriptTable(e.GetEntityComponent(key).get()); })
              .Method("HasEntityComponent",
                      [](Entity& e, const std::string& key) { return e.HasEntityComponent(key); })
              .Method("RemoveEntityComponent", [](Entity& e, const std::string& key) { e.RemoveEntityComponent(key); })
              .Commit(),
          "Entity");
    // AnyComponent gives nil both when nothing is found and when the component found has no Lua
    // table behind it.
    check(vm.Class<EntityWorld>("EntityWorld")
              .ReadOnly("inited", [](const EntityWorld& w) { return w.inited(); })
              .Method("AllComponents",
                      [](EntityWorld& w, const std::string& key) {
                          // Built anew on each call, so a script may add or remove components
                          // while it walks the result without disturbing the world's own set.
                          std::vector<LuaValue> out;
                          for (IEntityComponent* c : w.AllComponents(key)) {
                              // Components without a Lua table are left out rather than returned
                              // as nil, which keeps the list free of holes: a table, a native
                              // component and another table give two entries.
                              if (auto* adapter = dynamic_cast<engine::LuaTableAdapter*>(c)) out.emplace_back(adapter->Table());
                          }
                          return out;
                      })
              .Method("AnyComponent",
                      [](EntityWorld& w, const std::string& key) { return ScriptTable(w.AnyComponent(key).get()); })
              .Method("GetEntityByNetworkId",
                      [](EntityWorld& w, std::uint64_t id) { return std::weak_ptr<Entity>(w.GetEntityByNetworkId(id)); })
              .Commit(),
          "EntityWorld");
}

void ExportHost(engine::LuaVm& vm, LuaExportCheck& check) {
    check(vm.Class<IGameUtility>("GameUtility")
              .ReadOnly("currentGameStatus", [](const IGameUtility& g) { return g.currentGameStatus(); })
              .ReadOnly("currentGameResult", [](const IGameUtility& g) { return g.currentGameResult(); })
              .Method("CharacterRevive", [](IGameUtility& g) { g.CharacterRevive(); })
              .Method("GamePause", [](IGameUtility& g) { g.GamePause(); })
              .Method("GameRecover", [](IGameUtility& g) { g.GameRecover(); })
              .Commit(),
          "GameUtility");
    // This class exposes one utility only. Scripts reach it along GameplayService, utilitiesGather
    // and GameUtility, and both steps hand out weak pointers, so holding either object does not by
    // itself prolong its life.
    check(vm.Class<IUtilitiesGather>("UtilitiesGather")
              .ReadOnly("GameUtility",
                        [](const IUtilitiesGather& g) { return std::weak_ptr<IGameUtility>(g.GameUtility()); })
              .Commit(),
          "UtilitiesGather");
    // The one class in these exports that is bound with a constructor. It takes no arguments, and
    // since the four fields are read-only, a script cannot fill them in through these bindings.
    check(vm.Class<SettlementData>("SettlementData")
              .Constructor<>()
              .ReadOnly("code", &SettlementData::code)
              .ReadOnly("result", &SettlementData::result)
              .ReadOnly("goldCount", &SettlementData::goldCount)
              .ReadOnly("monsterDeadCount", &SettlementData::monsterDeadCount)
              .Commit(),
          "SettlementData");

    using GS = GameplayService;
    // The instance is fetched through a function rather than captured at registration, so no
    // pointer to the service is fixed here. Writable members come in two kinds: paused,
    // isSpawnComplete and isEffectRoad are bound as plain fields, so assigning one sets that
    // member and calls no method, while assigning fixedTime goes through SetFixedTime. Start and
    // LoadingCombatResource are each registered twice, once for a GameplayDataInfo and once for an
    // id, and the arguments of the Lua call select the form. combatProxy is nil when the proxy is
    // native or absent.
    check(vm.Class<GS>("GameplayService")
              .Singleton([] { return GS::Instance(); })
              .ReadOnly("name", [](const GS& s) { return std::string(s.name()); })
              .ReadOnly("accumulativeTime", [](const GS& s) { return s.accumulativeTime; })
              .Property("fixedTime", [](const GS& s) { return s.fixedTime; },
                        [](GS& s, float seconds) { s.SetFixedTime(seconds); })
              .ReadOnly("started", [](const GS& s) { return s.started; })
              .Field("paused", &GS::paused)
              .ReadOnly("frameTime", [](const GS& s) { return s.frameTime; })
              .ReadOnly("inited", [](const GS& s) { return s.inited; })
              .ReadOnly("mainCharacter",
                        [](const GS& s) { return std::weak_ptr<EntityComponent>(s.mainCharacter); })
              .ReadOnly("characterTeam", [](const GS& s) { return WeakList(s.characterTeam); })
              .ReadOnly("frameId", [](const GS& s) { return s.frameId; })
              .ReadOnly("world", [](const GS& s) { return std::weak_ptr<EntityWorld>(s.world); })
              .ReadOnly("mapInfo", [](const GS& s) { return s.mapInfo; })
              .ReadOnly("mapRoadInfo", [](const GS& s) { return s.mapRoadInfo; })
              .Field("isSpawnComplete", &GS::isSpawnComplete)
              .ReadOnly("combatProxy", [](const GS& s) { return ScriptTable(s.combatProxy.get()); })
              .Field("isEffectRoad", &GS::isEffectRoad)
              .ReadOnly("gameCurrentTime", [](const GS& s) { return s.gameCurrentTime; })
              .ReadOnly("gameplayDataInfo", [](const GS& s) { return s.gameplayDataInfo; })
              .ReadOnly("utilitiesGather",
                        [](const GS& s) { return std::weak_ptr<IUtilitiesGather>(s.utilitiesGather()); })
              .ReadOnly("CurrentGamePlayTime", [](const GS& s) { return s.CurrentGamePlayTime(); })
              .Method("Start", [](GS& s, const GameplayDataInfo& data) { s.Start(data); })
              .Method("Start", [](GS& s, int id, bool isEffectRoad) { s.Start(id, isEffectRoad); })
              .Method("End", [](GS& s) { s.End(); })
              .Method("StopGameplay", [](GS& s) { s.StopGameplay(); })
              .Method("FrameUpdate", [](GS& s, int frameDuration) { s.FrameUpdate(frameDuration); })
              .Method("CreateWorld", [](GS& s) { s.CreateWorld(); })
              .Method("StartGameplay", [](GS& s, int id) { s.StartGameplay(id); })
              .Method("LoadingCombatResource",
                      [](GS& s, const GameplayDataInfo& data, LuaFunctionRef complete, LuaFunctionRef progress) {
                          // The function references are moved into the callbacks, which then own
                          // them, so they do not depend on this lambda's parameters once it
                          // returns. The completion callback takes no argument and the progress
                          // callback takes one float.
                          s.LoadingCombatResource(data, ReportingCallback<>(std::move(complete)),
                                                  ReportingCallback<float>(std::move(progress)));
                      })
              .Method("LoadingCombatResource",
                      [](GS& s, int id, LuaFunctionRef complete, LuaFunctionRef progress) {
                          (void)complete;
                          (void)progress;
                          // The id form accepts the same two functions as the data form, so both
                          // are called alike from Lua, but it passes null for each, and neither
                          // function reaches the service.
                          s.LoadingCombatResource(id, nullptr, nullptr);
                      })
              .Method("PauseGame", [](GS& s) { s.PauseGame(); })
              .Method("ResumeGame", [](GS& s) { s.ResumeGame(); })
              .Method("OnAppPause", [](GS& s, bool pause) { s.OnAppPause(pause); })
              .Commit(),
          "GameplayService");
}

void ExportExtensions(engine::LuaVm& vm, LuaExportCheck& check) {
    // Fixed-point values cross the Lua boundary as raw 64-bit integers, one argument for each
    // component. A vector therefore takes two or three integers and a quaternion four, and scripts
    // need no fixed-point type of their own.
    check(vm.Class<FPExtension>("FPExtension")
              .Static("FromFloat_UNSAFE", [](float v) { return FPExtension::FromFloat_UNSAFE(v); })
              .Static("AsFloat", [](std::int64_t raw) { return FPExtension::AsFloat(raw); })
              .Static("AsVector2", [](std::int64_t x, std::int64_t y) { return FPExtension::AsVector2(x, y); })
              .Static("AsVector3",
                      [](std::int64_t x, std::int64_t y, std::int64_t z) { return FPExtension::AsVector3(x, y, z); })
              .Static("AsQuaternion",
                      [](std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w) {
                          return FPExtension::AsQuaternion(x, y, z, w);
                      })
              .Commit(),
          "FPExtension");
    // The class may already be registered in this VM, and that registration is then kept.
    // Otherwise a bare class with only its Component base is added, so that SetStopAction below
    // has a type for its argument.
    if (!vm.HasClass("ParticleSystem")) {
        check(vm.Class<engine::ParticleSystem>("ParticleSystem").Base<engine::Component>().Commit(), "ParticleSystem");
    }
    using OE = ObjectExtension;
    // IsValid and IsNull take a raw LuaValue instead of an object pointer, so nil, a number or a
    // destroyed object can be tested without first being converted to a native type. They are
    // exact opposites: for nil, IsValid is false and IsNull is true. SetScale is registered twice
    // and told apart by its arguments, one number or three. The fixed-point setters take raw
    // integers, as FPExtension does.
    check(vm.Class<OE>("ObjectExtension")
              .Static("IsValid", [](LuaValue o) { return LiveObject(o); })
              .Static("IsNull", [](LuaValue o) { return !LiveObject(o); })
              .Static("SetFPPosition", [](engine::Transform* t, std::int64_t x, std::int64_t y,
                                          std::int64_t z) { OE::SetFPPosition(t, x, y, z); })
              .Static("SetFPLocalPosition", [](engine::Transform* t, std::int64_t x, std::int64_t y,
                                               std::int64_t z) { OE::SetFPLocalPosition(t, x, y, z); })
              .Static("SetFPRotation", [](engine::Transform* t, std::int64_t x, std::int64_t y, std::int64_t z,
                                          std::int64_t w) { OE::SetFPRotation(t, x, y, z, w); })
              .Static("SetFPLocalRotation", [](engine::Transform* t, std::int64_t x, std::int64_t y, std::int64_t z,
                                               std::int64_t w) { OE::SetFPLocalRotation(t, x, y, z, w); })
              .Static("SetScale", [](engine::Transform* t, float s) { OE::SetScale(t, s); })
              .Static("SetScale", [](engine::Transform* t, float x, float y, float z) { OE::SetScale(t, x, y, z); })
              .Static("SetStopAction", [](engine::ParticleSystem* ps,
                                          engine::ParticleSystemStopAction action) { OE::SetStopAction(ps, action); })
              .Static("SetLayerRecursively", [](engine::SceneObject* o, int layer) { OE::SetLayerRecursively(o, layer); })
              .Static("SetLayerRecursivelyByName",
                      [](engine::SceneObject* o, const std::string& name) { OE::SetLayerRecursivelyByName(o, name); })
              .Commit(),
          "ObjectExtension");
    // Most methods are bound by member pointer, which works only while the name has a single
    // overload: a second Play, for example, would make &EntityView::Play ambiguous and would need
    // a lambda or a cast. The speed property is another route to GetAnimatorSpeed and
    // SetAnimatorSpeed, so both spellings act on the same value.
    check(vm.Class<EntityView>("EntityView")
              .Base<engine::Component>()
              .Method("SetFPPosition", &EntityView::SetFPPosition)
              .Method("SetFPPositionXZ", &EntityView::SetFPPositionXZ)
              .Method("SetLocalFPPosition", &EntityView::SetLocalFPPosition)
              .Method("SetLocalFPPositionXZ", &EntityView::SetLocalFPPositionXZ)
              .Method("SetFPRotationY", &EntityView::SetFPRotationY)
              .Method("SetLocalFPRotationY", &EntityView::SetLocalFPRotationY)
              .Method("SetFPRotation", &EntityView::SetFPRotation)
              .Method("SetLocalFPRotation", &EntityView::SetLocalFPRotation)
              .Method("SetTeleportOnce", &EntityView::SetTeleportOnce)
              .Method("DestroyDelay", &EntityView::DestroyDelay)
              .Method("Pause", &EntityView::Pause)
              .Method("Resume", &EntityView::Resume)
              .Method("IsPaused", &EntityView::IsPaused)
              .Method("FindTransform", [](const EntityView& v, const std::string& name) { return v.FindTransform(name); })
              .Method("SetChildActive",
                      [](EntityView& v, const std::string& path, bool active) { v.SetChildActive(path, active); })
              .Method("GetChildActive", [](const EntityView& v, const std::string& path) { return v.GetChildActive(path); })
              .Method("HasChild", [](const EntityView& v, const std::string& path) { return v.HasChild(path); })
              .Method("SetAnimatorSpeed", &EntityView::SetAnimatorSpeed)
              .Method("GetAnimatorSpeed", &EntityView::GetAnimatorSpeed)
              .Property("speed", &EntityView::GetAnimatorSpeed, &EntityView::SetAnimatorSpeed)
              .Method("Play", &EntityView::Play)
              .Method("CrossFade", &EntityView::CrossFade)
              .Method("CrossFadeInFixedTime", &EntityView::CrossFadeInFixedTime)
              .Method("SetBool", &EntityView::SetBool)
              .Method("SetFloat", &EntityView::SetFloat)
              .Method("SetInteger", &EntityView::SetInteger)
              .Method("SetTrigger", &EntityView::SetTrigger)
              .Method("ResetTrigger", &EntityView::ResetTrigger)
              .Commit(),
          "EntityView");
}

}  // namespace

void ExportEntity(engine::LuaVm& vm) {
    LuaExportCheck check("entity");
    ExportEnums(vm, check);
    ExportEntities(vm, check);
    ExportHost(vm, check);
    ExportExtensions(vm, check);
    // Comes after all four groups, since they record their results in the same check. A new group
    // belongs above this call.
    check.Finish();
}

// Touches no VM: it only stores the function pointer, so the classes do not exist in Lua until
// ExportEntity is run with one.
void RegisterEntityLuaExports() { LuaExports::Add("entity", &ExportEntity); }

}  // namespace ZanGame
