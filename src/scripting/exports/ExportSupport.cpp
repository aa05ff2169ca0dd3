/*
 * Converts records and component types between Lua and native code, and gives the export areas
 * their error and routine helpers. A record travels as a shared pointer with its type description:
 * Read takes both out of a userdata, and Push finds or makes the userdata for them. A component
 * type is looked up in the registry while the argument is read, so an unknown name fails there and
 * not inside the exported member.
 */
#include "scripting/exports/ExportSupport.h"

#include "assets/AssetHost.h"
#include "engine/core/Log.h"

namespace ZanGame {

void ReportScriptError(const engine::LuaRef& ref, const std::exception& error) noexcept {
    const engine::lua_detail::RefSlot* slot = engine::lua_detail::RefAccess::Slot(ref);
    engine::lua_detail::ReportHandlerError(slot != nullptr ? slot->core.get() : nullptr, error);
}

void BadArgument(int n, std::string_view member, std::string_view reason) {
    throw engine::lua_detail::BridgeError("bad argument #" + std::to_string(n) + " to '" + std::string(member) + "' (" +
                                          std::string(reason) + ")");
}

std::shared_ptr<engine::RoutineHandle> StartScriptRoutine(engine::Routine routine, std::string_view what) {
    engine::ScriptComponent* host = AssetHost::RoutineHost();
    if (host == nullptr) {
        engine::Log::Error("{0}: no routine host; the routine does not run", what);
        return nullptr;
    }
    // The routine is moved into the host, and the handle is shared so that the script's reference
    // can outlive this call.
    return std::make_shared<engine::RoutineHandle>(host->StartRoutine(std::move(routine)));
}

}  // namespace ZanGame

namespace engine {

using lua_detail::ClassInfo;

bool LuaConv<ZanGame::LuaRecord>::Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e) {
    if (lua_isnoneornil(L, i)) {
        out = {};
        return true;
    }
    lua_detail::Box* box = lua_detail::BoxAt(L, i);
    if (box == nullptr || box->cls == nullptr || box->cls->record == nullptr) {
        e = lua_detail::Mismatch(L, i, "record");
        return false;
    }
    // A LuaRecord must keep its object alive after Lua has collected the userdata, so a box that
    // yields no shared owner is refused even if its class is a record.
    std::shared_ptr<void> owner = box->Owner();
    if (!owner) {
        e.reason = "shared record expected, got " + lua_detail::TypeNameAt(L, i);
        return false;
    }
    out = ZanGame::LuaRecord{std::move(owner), box->cls->record};
    return true;
}

void LuaConv<ZanGame::LuaRecord>::Push(lua_State* L, const Storage& v) noexcept {
    if (!v.object || v.type == nullptr) {
        lua_pushnil(L);
        return;
    }
    const ClassInfo* cls = lua_detail::RecordClassOf(L, *v.type);
    if (cls == nullptr) lua_detail::RaiseNotExported(L, *v.type->cppType);
    const void* complete = v.object.get();
    // Looks for an existing userdata by address and class first, so pushing one record twice gives
    // the script the same value.
    if (lua_detail::PushCachedPointer(L, complete, cls)) return;
    luaL_checkstack(L, 3, nullptr);
    lua_detail::PushMetatable(L, cls);
    lua_detail::NewBox<lua_detail::SharedBox>(L, lua_gettop(L), 0, cls, v.object, v.object.get(), complete);
    // The new box lies above its metatable on the stack; removing the metatable leaves only the
    // box, which is then cached.
    lua_remove(L, -2);
    lua_detail::CachePointer(L, complete);
}

bool LuaConv<ZanGame::ComponentTypeArg>::Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e) {
    ZanGame::ComponentTypeArg arg;
    if (const ClassInfo* cls = lua_detail::ClassOfTable(L, i)) {
        arg.name = cls->name;
        // A class table is resolved by its C++ type. If that type is not registered, the lookup by
        // name further down still gets its turn.
        arg.type = ComponentRegistry::Find(cls->type);
    } else if (lua_type(L, i) == LUA_TSTRING) {
        // The branch tests for LUA_TSTRING because lua_isstring also accepts numbers; a 5 passed
        // here is reported as a mismatch.
        std::size_t n = 0;
        const char* s = lua_tolstring(L, i, &n);
        arg.name.assign(s, n);
    } else {
        e = lua_detail::Mismatch(L, i, "component type name");
        return false;
    }
    if (arg.type == nullptr) arg.type = ComponentRegistry::Find(arg.name);
    if (arg.type == nullptr) {
        e.reason = "unknown component type '" + arg.name + "'";
        return false;
    }
    out = std::move(arg);
    return true;
}

}  // namespace engine
