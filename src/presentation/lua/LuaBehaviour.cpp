/*
 * Ties a scene component to an instance of a Lua class. Init loads the module, creates the
 * instance, runs its first two callbacks and caches the other functions; the component's own
 * callbacks then go through Relay, which passes the instance. Destruction and a successful second
 * Init both use Unbind to drop the old references. Delayed calls are routines on the component and
 * need no binding.
 */
#include "presentation/lua/LuaBehaviour.h"

#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"
#include "scripting/ScriptService.h"

namespace ZanGame {

namespace {

// One source shared by all components. As a local static it is created on first use, whatever the
// order in which other globals are set up.
std::function<engine::LuaVm*()>& VmSource() {
    static std::function<engine::LuaVm*()> source;
    return source;
}

engine::LuaVm* CurrentVm() {
    // A source that is set decides alone: when it returns null, the script host is not asked.
    if (VmSource()) return VmSource()();
    std::shared_ptr<ScriptService> host = ScriptService::Current();
    return host ? host->Env() : nullptr;
}

bool IsModuleChar(char c) {
    // The ranges are written out, so the locale has no influence: "Combat/Screen_2" passes, while
    // a space, a quote or a non-ASCII byte does not.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '/';
}

// The class's function of that name (looked up on the class table, metamethods
// included), or an empty reference.
engine::LuaFunctionRef FunctionOf(const engine::LuaTableRef& cls, std::string_view name) {
    return cls.Get(engine::LuaValue(name)).AsFunction();
}

}  // namespace

bool IsAllowedModuleName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!IsModuleChar(c)) return false;
    }
    return true;
}

void LuaBehaviour::SetVmSource(std::function<engine::LuaVm*()> source) { VmSource() = std::move(source); }

void LuaBehaviour::Init() {
    engine::LuaVm* vm = CurrentVm();
    if (vm == nullptr || !vm->IsOpen() || _scriptName.empty() || _scriptClassName.empty()) return;
    if (!IsAllowedModuleName(_scriptName)) {
        engine::Log::Error("LuaBehaviour: the module name \"{0}\" is refused (only letters, digits, '_', '.' and '/')",
                           _scriptName);
        return;
    }
    // The name goes to require as an argument, never into the text of a chunk.
    vm->Require(std::string(kModulePrefix) + _scriptName);

    // Looked up after Require, because loading the module is what defines the global table.
    const engine::LuaValue clsValue = vm->GetInPath(_scriptClassName);
    if (!clsValue.IsTable()) {
        throw std::runtime_error("LuaBehaviour: the class path '" + _scriptClassName + "' names no table");
    }
    engine::LuaTableRef cls = clsValue.AsTable();
    const engine::LuaFunctionRef create = FunctionOf(cls, "new");
    if (create.IsEmpty()) return;
    const std::vector<engine::LuaValue> made = create.Call(cls);
    // All checks on the new class and instance come before Unbind, so a failure among them leaves
    // an existing binding as it was.
    if (made.empty() || made.front().IsNil()) return;
    if (!made.front().IsTable()) {
        throw std::runtime_error("LuaBehaviour: " + _scriptClassName + ".new gave a " +
                                 std::string(engine::LuaTypeName(made.front().Type())) + ", not a table");
    }

    // A binding made before is replaced without its "onDestroy".
    Unbind();
    _luaObject = made.front().AsTable();
    // Both fields are set before "awake" runs, so that it can already read them.
    _luaObject.Set(engine::LuaValue("sceneObject"), Owner());
    _luaObject.Set(engine::LuaValue("component"), this);

    // A local reference, so "awake" and "onEnable" get the same instance even if "awake" calls
    // Init again and replaces _luaObject.
    const engine::LuaTableRef instance = _luaObject;
    if (const engine::LuaFunctionRef awake = FunctionOf(cls, "awake"); !awake.IsEmpty()) awake.Call(instance);
    if (const engine::LuaFunctionRef enable = FunctionOf(cls, "onEnable"); !enable.IsEmpty()) enable.Call(instance);

    // Cached only now, so functions that "awake" or "onEnable" put on the class are picked up;
    // replacing one later has no effect on this binding.
    _luaStart = FunctionOf(cls, "start");
    _luaUpdate = FunctionOf(cls, "update");
    _luaOnDisable = FunctionOf(cls, "onDisable");
    _luaOnDestroy = FunctionOf(cls, "onDestroy");
    _luaFunc = FunctionOf(cls, "luaFunc");
    cls.Reset();
}

void LuaBehaviour::Relay(const engine::LuaFunctionRef& fn) const {
    // References are no longer valid once their VM has closed, so a late engine callback ends here
    // without calling into it.
    if (fn.IsEmpty() || !fn.IsValid() || !_luaObject.IsValid()) return;
    fn.Call(_luaObject);
}

void LuaBehaviour::Start() { Relay(_luaStart); }

void LuaBehaviour::Update() { Relay(_luaUpdate); }

void LuaBehaviour::OnDisable() { Relay(_luaOnDisable); }

void LuaBehaviour::OnDestroy() {
    // The callbacks go even when "onDestroy" raises.
    const engine::LuaFunctionRef onDestroy = std::move(_luaOnDestroy);
    // This destructor also runs while an error from "onDestroy" unwinds. Unbind therefore has to
    // keep Lua errors inside, as an exception leaving a destructor then would end the program.
    struct Teardown {
        LuaBehaviour* self;
        ~Teardown() { self->Unbind(); }
    } teardown{this};
    Relay(onDestroy);
}

void LuaBehaviour::Unbind() {
    _luaStart.Reset();
    _luaUpdate.Reset();
    _luaOnDisable.Reset();
    _luaOnDestroy.Reset();
    _luaFunc.Reset();
    if (_luaObject.IsEmpty()) return;
    // Moved out first, so the component already counts as unbound if setting the fields below runs
    // a metamethod that comes back to it.
    engine::LuaTableRef instance = std::move(_luaObject);
    _luaObject.Reset();
    if (!instance.IsValid()) return;  // its VM has closed
    try {
        // Setting nil removes the field, so a script that still holds the instance no longer
        // reaches the object through it.
        instance.Set(engine::LuaValue("sceneObject"), engine::LuaValue());
        instance.Set(engine::LuaValue("component"), engine::LuaValue());
    } catch (const std::exception& e) {
        // A __newindex of the instance that raises keeps the two fields; the binding is gone.
        engine::Log::Error("LuaBehaviour: the instance of {0} keeps its fields: {1}", _scriptClassName, e.what());
    }
}

engine::RoutineHandle LuaBehaviour::CallDelay(std::function<void()> action, float time, bool realtime) {
    return StartRoutine(DoCall(std::move(action), time, realtime));
}

void LuaBehaviour::StopDelayCall(const engine::RoutineHandle& handle) { StopRoutine(handle); }

// The parameters are taken by value because the routine outlives the call: its frame keeps the
// action during the wait.
engine::Routine LuaBehaviour::DoCall(std::function<void()> action, float time, bool realtime) {
    if (realtime) {
        co_await engine::WaitForSecondsRealtime(time);
    } else {
        co_await engine::WaitForSeconds(time);
    }
    // Tested after the wait, so an empty action is reported when it falls due, not when CallDelay
    // is called.
    if (!action) {
        engine::Log::Error("LuaBehaviour.CallDelay: the delayed call has no action");
        co_return;
    }
    action();
}

}  // namespace ZanGame
