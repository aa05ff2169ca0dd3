#pragma once
// Binds one Lua class to the scene object that carries the component. The template (or
// a script) names the class's module below "Client/" and the class's global path; a
// script then calls Init, which loads the module, makes an instance and relays the
// component's life to the class's functions:
//
//     -- Lua/Client/Combat/CombatScreen.lua.txt
//     CombatScreen = {}
//     function CombatScreen.new(cls) return setmetatable({}, { __index = cls }) end
//     function CombatScreen:awake() print(self.sceneObject.name, self.component) end
//     function CombatScreen:luaFunc(method, value) ... end
//
//     behaviour._scriptName = "Combat/CombatScreen"
//     behaviour._scriptClassName = "CombatScreen"
//     behaviour:Init()
//
// The class table answers to "new" (required: it gets the class, returns the instance),
// "awake" and "onEnable" (both once, inside Init, whatever the component's state),
// "start" (at the component's first frame, when the binding came before it), "update"
// (every frame while enabled and active), "onDisable" (every disable, also just before
// the destruction of an enabled component), "onDestroy" (once, at destruction) and
// "luaFunc" (CallLuaMethod). The functions are looked up once, at binding; each call
// gets the instance. The instance gets the fields `sceneObject` and "component" at
// binding and loses them at destruction. Deactivating and reactivating calls
// "onDisable", never "onEnable".
//
// Failures: without a script host or VM, or with an empty module or class name, Init
// does nothing; a module name with anything but letters, digits, "_", "." and "/" is
// refused with a logged error. A module that does not load, or a class path that names
// no table, raises an error to the caller of Init (the script). A class without "new", or
// a "new" that gives nil, binds nothing. An error of a relayed function leaves the engine
// callback (the engine logs it); the binding stays.
//
// A second Init binds anew: the module is required again, a new instance receives
// "awake" and "onEnable" and replaces the first one, which gets no "onDestroy" but loses
// its two fields. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/ScriptComponent.h"
#include "engine/lua/LuaVm.h"

namespace ZanGame {

class LuaBehaviour : public engine::ScriptComponent {
public:
    // The module's name below "Client/" (further slashes allowed) and the class table's
    // dotted global path.
    std::string _scriptName;
    std::string _scriptClassName;

    // Makes the binding (see the file comment).
    void Init();
    // The instance table (empty until a binding succeeded and again after destruction).
    const engine::LuaTableRef& LuaObject() const { return _luaObject; }
    bool IsBound() const { return _luaObject.IsValid(); }

    // Calls the class's "luaFunc" with the instance, the method name and the value;
    // nothing when the class has none or nothing is bound.
    template <class V>
    void CallLuaMethod(const std::string& methodName, const V& options);
    void CallLuaMethod(const std::string& methodName) { CallLuaMethod(methodName, engine::LuaValue()); }

    // Runs the action once after `time` seconds (real time when `realtime`, else scaled
    // game time: a time scale of 0 holds it back), never inside the call itself. The
    // routine lives on this component.
    engine::RoutineHandle CallDelay(std::function<void()> action, float time, bool realtime);
    void StopDelayCall(const engine::RoutineHandle& handle);
    // Does nothing.
    void CallStop() {}

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Where Init takes its VM: by default the process's script host (ScriptService's
    // Env, none while there is no host or VM). Null restores the default.
    static void SetVmSource(std::function<engine::LuaVm*()> source);

    static constexpr std::string_view kModulePrefix = "Client/";

protected:
    engine::LuaTableRef _luaObject;
    engine::LuaFunctionRef _luaStart;
    engine::LuaFunctionRef _luaUpdate;
    engine::LuaFunctionRef _luaOnDisable;
    engine::LuaFunctionRef _luaOnDestroy;
    engine::LuaFunctionRef _luaFunc;

private:
    static engine::Routine DoCall(std::function<void()> action, float time, bool realtime);
    // Forgets the callbacks and takes the two fields off the instance.
    void Unbind();
    void Relay(const engine::LuaFunctionRef& fn) const;
};

ZAN_COMPONENT(LuaBehaviour, engine::ScriptComponent, _scriptName, _scriptClassName)

// Whether a module name may reach `require`: only letters, digits, "_", "." and "/".
bool IsAllowedModuleName(std::string_view name);

template <class V>
void LuaBehaviour::CallLuaMethod(const std::string& methodName, const V& options) {
    if (!_luaFunc.IsValid() || !_luaObject.IsValid()) return;
    _luaFunc.Call(_luaObject, methodName, options);
}

}  // namespace ZanGame
