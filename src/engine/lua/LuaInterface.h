#pragma once
// Native interfaces implemented by Lua tables.
//
// An adapter is a class implementing the interface on top of LuaTableAdapter. Each
// method forwards to the table's function of the same name, the table first; each
// property reads (or writes) the table's field:
//
//     class ICombatProxy {
//     public:
//         virtual ~ICombatProxy() = default;
//         virtual void onUpdateBullet(int count) = 0;
//         virtual bool enabled() const = 0;
//     };
//
//     class CombatProxyAdapter final : public ICombatProxy, public engine::LuaTableAdapter {
//     public:
//         explicit CombatProxyAdapter(engine::LuaTableRef t) : LuaTableAdapter(std::move(t), "ICombatProxy") {}
//         void onUpdateBullet(int count) override { Call("onUpdateBullet", count); }
//         bool enabled() const override { return Field<bool>("enabled"); }
//     };
//
//     // In the interface's namespace: lets the bridge cast tables to the interface.
//     inline std::shared_ptr<ICombatProxy> ZanLuaAdapter(engine::TypeTag<ICombatProxy>, engine::LuaTableRef t) {
//         return std::make_shared<CombatProxyAdapter>(std::move(t));
//     }
//
// Then engine::LuaCast<ICombatProxy>(value) casts a value (nil gives null, a table an
// adapter, anything else throws LuaCastError), exported members taking a
// std::shared_ptr<ICombatProxy> accept tables, and an adapter handed back to Lua is its
// table again.
//
// Calls: t.M is read with an ordinary get (so functions inherited through the table's
// metatable count), then called as M(t, args...) under a protected call. A missing
// function is logged once per table and name and the call is skipped (the result is
// the empty value). A Lua error in the function throws LuaError to the native caller.

#include "engine/lua/LuaConvert.h"

namespace engine {

namespace lua_detail {
// Logs, once per table and name, that the table has no function `name`.
void ReportMissingFunction(const LuaTableAdapter& adapter, std::string_view name);
}  // namespace lua_detail

template <class R, class... A>
R LuaTableAdapter::Call(std::string_view name, const A&... args) const {
    lua_State* L = lua_detail::EnterRef(table_, "LuaTableAdapter::Call");
    if (L == nullptr) return lua_detail::EmptyValue<R>();
    lua_detail::StackKeeper keep(L);
    bool missing = false;
    auto body = [&](lua_State* s) noexcept -> int {
        luaL_checkstack(s, static_cast<int>(sizeof...(A)) + 4, "too many arguments");
        lua_detail::PushRef(s, table_);
        lua_pushlstring(s, name.data(), name.size());
        lua_gettable(s, -2);
        if (lua_type(s, -1) != LUA_TFUNCTION) {
            missing = true;
            return 0;
        }
        lua_insert(s, -2);
        (LuaConv<lua_detail::PushAs<A>>::Push(s, args), ...);
        lua_call(s, static_cast<int>(sizeof...(A)) + 1, 1);
        return 1;
    };
    lua_detail::NeedStack(L, 4);
    int status = lua_detail::Protect(L, 0, 1, body, true);
    if (status != LUA_OK) throw lua_detail::TakeError(L, status);
    if (missing) {
        lua_detail::ReportMissingFunction(*this, name);
        return lua_detail::EmptyValue<R>();
    }
    if constexpr (std::is_void_v<R>) {
        return;
    } else {
        if (lua_isnil(L, -1)) return lua_detail::EmptyValue<R>();
        return lua_detail::ReadAs<R>(L, -1, std::string(interface_) + "." + std::string(name) + " result");
    }
}

template <class T>
T LuaTableAdapter::Field(std::string_view name) const {
    lua_State* L = lua_detail::EnterRef(table_, "LuaTableAdapter::Field");
    if (L == nullptr) return lua_detail::EmptyValue<T>();
    lua_detail::StackKeeper keep(L);
    lua_detail::GetToStack(L, LuaValue(table_), LuaValue(name));
    if (lua_isnil(L, -1)) return lua_detail::EmptyValue<T>();
    if constexpr (std::is_same_v<T, LuaValue>) {
        return lua_detail::ReadValue(L, -1);
    } else {
        return lua_detail::ReadAs<T>(L, -1, interface_ + "." + std::string(name));
    }
}

template <class T>
void LuaTableAdapter::SetField(std::string_view name, const T& value) const {
    lua_State* L = lua_detail::EnterRef(table_, "LuaTableAdapter::SetField");
    if (L == nullptr) return;
    lua_detail::TableSet(L, LuaValue(table_), LuaValue(name), value);
}

template <class T>
    requires LuaAdaptable<T>
std::shared_ptr<T> LuaCast(const LuaValue& value) {
    if (value.IsNil()) return nullptr;
    if (!value.IsTable()) {
        throw LuaCastError("cannot cast a " + std::string(LuaTypeName(value.Type())) + " to a Lua-implemented interface");
    }
    return ZanLuaAdapter(TypeTag<T>{}, value.AsTable());
}

}  // namespace engine
