#pragma once
// Pieces shared by the Lua exports of the game's areas:
// - LuaRecord: a record known only by its field table (what the configuration store
//   hands out for a type named at run time), pushed to Lua as the shared record itself;
// - ComponentTypeArg: a component type named by a script, as a registered component
//   name ("Image") or an exported class table (`Image`);
// - ReportingCallback: a Lua function handed to native code as a callback;
// - StartScriptRoutine: a routine a script starts through an exported member, run on
//   the application's routine host, with a handle the script can stop;
// - BadArgument: the bridge's argument error, for checks the conversions cannot make.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/lua/LuaVm.h"

namespace ZanGame {

struct LuaRecord {
    std::shared_ptr<void> object;            // a complete instance of *type
    const engine::TypeInfo* type = nullptr;  // a reflected record type
};

struct ComponentTypeArg {
    std::string name;
    const engine::ComponentType* type = nullptr;  // registered under `name`
};

// Reports an error raised by script code that native code called back (a callback, a
// table cast to an interface) where the bridge reports the errors of event handlers: to
// the script whose call made it run, else to the log. `ref` is any reference of that VM.
void ReportScriptError(const engine::LuaRef& ref, const std::exception& error) noexcept;

// Throws the bridge's argument error "bad argument #n to 'member' (reason)"; the script
// sees it with the position of its call in front.
[[noreturn]] void BadArgument(int n, std::string_view member, std::string_view reason);

// A Lua function as a native callback. An error the function raises goes where the
// bridge sends the errors of event handlers (to the script whose call made the callback
// run, else to the log) and never to the native caller. Once the VM is closed the
// callback does nothing. Empty for an empty reference (nil).
template <class... A>
std::function<void(A...)> ReportingCallback(engine::LuaFunctionRef fn) {
    if (fn.IsEmpty()) return nullptr;
    return [fn = std::move(fn)](A... args) {
        if (!fn.IsValid()) return;
        try {
            fn.Call(args...);
        } catch (const std::exception& e) {
            ReportScriptError(fn, e);
        }
    };
}

// Starts the routine on the application's routine host. Null (logged, the routine
// dropped unrun) when no host can be had.
std::shared_ptr<engine::RoutineHandle> StartScriptRoutine(engine::Routine routine, std::string_view what);

}  // namespace ZanGame

namespace engine {

template <>
struct LuaConv<ZanGame::LuaRecord> {
    using Storage = ZanGame::LuaRecord;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Any, typeid(void), true}; }
    // A shared record userdata (nil gives an empty record).
    static bool Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e);
    static Storage& Pass(Storage& s) { return s; }
    // Lua context: nil for an empty record, else the record's userdata (one per record).
    static void Push(lua_State* L, const Storage& v) noexcept;
};

template <>
struct LuaConv<ZanGame::ComponentTypeArg> {
    using Storage = ZanGame::ComponentTypeArg;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::TypeName}; }
    static bool Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e);
    static Storage& Pass(Storage& s) { return s; }
    static void Push(lua_State* L, const Storage& v) noexcept { lua_pushlstring(L, v.name.data(), v.name.size()); }
};

}  // namespace engine
