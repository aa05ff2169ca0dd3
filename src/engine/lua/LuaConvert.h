#pragma once
// How native values cross into and out of Lua, and the generic native-call glue.
//
// LuaConv<T> describes one C++ type:
//   Storage                      what holds a converted argument during a call
//   Spec()                       what Lua values fit (overload resolution, messages)
//   Read(L, i, storage, error)   Lua -> native; C++ context, false with a reason
//   Pass(storage)                the value handed to the native parameter
//   Push(L, value)               native -> Lua; Lua context (see LuaStack.h)
//
// The conversions:
// - nil <-> null pointers, empty refs, std::nullopt, empty std::function;
// - boolean <-> bool (only booleans are accepted);
// - integers <-> every integral type, range-checked; a float with an integral value
//   is accepted, one with a fraction is an argument error; uint64 crosses bit-exact
//   (values above 2^63 read negative in Lua); enumerations as integers;
// - numbers <-> float and double (integers are accepted);
// - strings <-> std::string, std::string_view, const char* (any bytes; a number
//   passed for a string is converted to its Lua text);
// - std::vector, std::map, std::unordered_map <-> fresh table copies;
// - Lua functions -> std::function (calling a LuaFunctionRef; a Lua error throws
//   LuaError); a std::function made from a Lua function goes back as that function,
//   any other becomes a native Lua function;
// - LuaValue, LuaTableRef, LuaFunctionRef as they are;
// - engine objects (T*, T&, Handle<T> of classes derived from engine::Object) as one
//   userdata per object holding a handle; std::shared_ptr<T> / std::weak_ptr<T> as one
//   userdata per object holding the pointer; T* of other classes as an unowned
//   pointer (only for objects that live as long as the process: singletons);
// - class types by value (value types such as Vector3, records) as fresh copies;
// - tables -> std::shared_ptr<I> for interfaces with a Lua adapter (LuaInterface.h),
//   and the adapter back to its table.
// Non-const lvalue references to value-like types (numbers, strings, containers,
// value types) are out parameters: they take no Lua argument and come back as extra
// results after the return value.

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Reflection.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/lua/LuaStack.h"

namespace engine {

// Types copied into Lua as values (fresh userdata with fields) and usable as out
// parameters. Specialise to true for more value types.
template <class T>
inline constexpr bool kLuaValueType = false;
template <>
inline constexpr bool kLuaValueType<Vector2> = true;
template <>
inline constexpr bool kLuaValueType<Vector3> = true;
template <>
inline constexpr bool kLuaValueType<Quaternion> = true;
template <>
inline constexpr bool kLuaValueType<Color> = true;

class LuaTableAdapter;

// Interfaces that Lua tables can implement declare, in their own namespace,
//     std::shared_ptr<IFoo> ZanLuaAdapter(engine::TypeTag<IFoo>, engine::LuaTableRef table);
// returning an adapter (see LuaInterface.h).
template <class T>
concept LuaAdaptable = requires(LuaTableRef t) {
    { ZanLuaAdapter(TypeTag<T>{}, std::move(t)) } -> std::convertible_to<std::shared_ptr<T>>;
};

// A table cast to interface T: nil gives null, a table an adapter holding it, anything
// else throws LuaCastError.
template <class T>
    requires LuaAdaptable<T>
std::shared_ptr<T> LuaCast(const LuaValue& value);

template <class T, class Enable = void>
struct LuaConv;

namespace lua_detail {

struct ParamSpec {
    enum class Kind : std::uint8_t { Boolean, Integer, Number, String, Table, Function, Object, TypeName, Any };
    Kind kind = Kind::Any;
    std::type_index type = typeid(void);  // Object: the C++ class
    bool nilable = false;

    bool SameKey(const ParamSpec& o) const { return kind == o.kind && type == o.type; }
};

// How well the value at index fits (0: not at all; higher is better). Never raises.
int Score(lua_State* L, int index, const ParamSpec& spec) noexcept;
// "integer", "string", the class name, ...
std::string ExpectedName(lua_State* L, const ParamSpec& spec);
std::string SpecListText(lua_State* L, const std::vector<ParamSpec>& specs);

ReadError Mismatch(lua_State* L, int index, std::string_view expected);
ReadError Mismatch(lua_State* L, int index, const ParamSpec& spec);

// Integer reads: any Lua integer, or a float with an integral value within int64.
bool ReadInteger(lua_State* L, int index, std::int64_t& out, ReadError& error);
bool ReadUInt64(lua_State* L, int index, std::uint64_t& out, ReadError& error);
bool ReadNumber(lua_State* L, int index, double& out, ReadError& error);
bool ReadString(lua_State* L, int index, std::string& out, ReadError& error);

template <class I>
constexpr std::string_view IntegerName() {
    if constexpr (std::is_signed_v<I>) {
        if constexpr (sizeof(I) == 1) return "int8";
        if constexpr (sizeof(I) == 2) return "int16";
        if constexpr (sizeof(I) == 4) return "int32";
        return "int64";
    } else {
        if constexpr (sizeof(I) == 1) return "uint8";
        if constexpr (sizeof(I) == 2) return "uint16";
        if constexpr (sizeof(I) == 4) return "uint32";
        return "uint64";
    }
}

ReadError OutOfRange(std::string_view typeName);

template <class T>
concept EngineObject = std::is_base_of_v<Object, T>;

// The type an argument of type A is pushed as ("text" literals as const char*).
template <class A>
using PushAs = std::decay_t<const A>;

template <class T>
struct IsStdVector : std::false_type {};
template <class E, class A>
struct IsStdVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsStdMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsStdMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsStdMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

// Types whose non-const lvalue references are out parameters.
template <class T>
inline constexpr bool kValueLike = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
                                   IsStdVector<T>::value || IsStdMap<T>::value || kLuaValueType<T>;

// The class exported for T; for reflected records one made from the field table on
// first use. Null when neither. Never throws.
const ClassInfo* RecordClassOf(lua_State* L, const TypeInfo& type) noexcept;
template <class T>
const ClassInfo* ClassFor(lua_State* L) noexcept {
    const ClassInfo* cls = FindClass(L, typeid(T));
    if constexpr (Reflected<T>) {
        if (cls == nullptr) cls = RecordClassOf(L, TypeInfoOf<T>());
    }
    return cls;
}

// Lua context: pushes a copy of value (class of T must be exported or reflected).
template <class T>
void PushCopy(lua_State* L, const T& value) noexcept {
    const ClassInfo* cls = ClassFor<T>(L);
    if (cls == nullptr) RaiseNotExported(L, typeid(T));
    luaL_checkstack(L, 3, nullptr);
    PushMetatable(L, cls);
    NewBox<ValueBox<T>>(L, lua_gettop(L), 0, cls, value);
    lua_remove(L, -2);
}

// The table of an adapter, when p is one.
const LuaTableRef* AdapterTable(const LuaTableAdapter* adapter) noexcept;
template <class T>
const LuaTableRef* AdapterTableOf(const T* p) noexcept {
    if constexpr (std::is_polymorphic_v<T>) {
        return AdapterTable(dynamic_cast<const LuaTableAdapter*>(p));
    } else {
        return nullptr;
    }
}

template <class T>
const void* CompleteAddress(const T* p) noexcept {
    if constexpr (std::is_polymorphic_v<T>) {
        return dynamic_cast<const void*>(p);
    } else {
        return p;
    }
}

// The class and the pointer (of that class's type) to push for p: the dynamic class
// when it is exported, else T's. The class is null when neither is exported.
template <class T>
std::pair<const ClassInfo*, void*> ClassAndPointer(lua_State* L, T* p) noexcept {
    using U = std::remove_const_t<T>;
    const ClassInfo* cls = ClassFor<U>(L);
    void* ptr = const_cast<U*>(p);
    if constexpr (std::is_polymorphic_v<U>) {
        const std::type_info& dyn = typeid(*p);
        if (dyn != typeid(U)) {
            const ClassInfo* d = DynamicClass(L, dyn, nullptr);
            if (d != nullptr) {
                cls = d;
                ptr = const_cast<void*>(dynamic_cast<const void*>(p));
            }
        }
    }
    return {cls, ptr};
}

template <class T>
void PushPointer(lua_State* L, T* p) noexcept {
    using U = std::remove_const_t<T>;
    if (p == nullptr) {
        lua_pushnil(L);
        return;
    }
    if constexpr (EngineObject<U>) {
        PushEngineObject(L, const_cast<U*>(p), typeid(U));
    } else {
        if (const LuaTableRef* t = AdapterTableOf<U>(p)) {
            PushRef(L, *t);
            return;
        }
        auto [cls, ptr] = ClassAndPointer(L, p);
        if (cls == nullptr) RaiseNotExported(L, typeid(U));
        PushRawObject(L, ptr, CompleteAddress<U>(p), cls);
    }
}

// Lua context; only trivially destructible locals while Lua may raise.
template <class T>
void PushShared(lua_State* L, const std::shared_ptr<T>& p) noexcept {
    using U = std::remove_const_t<T>;
    if (!p) {
        lua_pushnil(L);
        return;
    }
    if (const LuaTableRef* t = AdapterTableOf<U>(p.get())) {
        PushRef(L, *t);
        return;
    }
    auto [cls, ptr] = ClassAndPointer(L, p.get());
    if (cls == nullptr) RaiseNotExported(L, typeid(U));
    const void* complete = CompleteAddress<U>(p.get());
    if (PushCachedPointer(L, complete, cls)) return;
    luaL_checkstack(L, 3, nullptr);
    PushMetatable(L, cls);
    NewBox<SharedBox>(L, lua_gettop(L), 0, cls, p, ptr, complete);
    lua_remove(L, -2);
    CachePointer(L, complete);
}

struct WeakPlan {
    const ClassInfo* cls = nullptr;
    bool complete = false;
    const void* identity = nullptr;
};
template <class T>
WeakPlan PlanWeak(lua_State* L, const std::weak_ptr<T>& v) noexcept {
    using U = std::remove_const_t<T>;
    std::shared_ptr<T> p = v.lock();
    if (!p) return {};
    auto [cls, ptr] = ClassAndPointer(L, p.get());
    return {cls, ptr != static_cast<const void*>(p.get()), CompleteAddress<U>(p.get())};
}

template <class T>
void PushWeak(lua_State* L, const std::weak_ptr<T>& v) noexcept {
    using U = std::remove_const_t<T>;
    const WeakPlan plan = PlanWeak(L, v);
    if (plan.identity == nullptr) {
        lua_pushnil(L);
        return;
    }
    if (plan.cls == nullptr) RaiseNotExported(L, typeid(U));
    if (PushCachedPointer(L, plan.identity, plan.cls)) return;
    luaL_checkstack(L, 3, nullptr);
    PushMetatable(L, plan.cls);
    NewBox<WeakBox<T>>(L, lua_gettop(L), 0, plan.cls, v, plan.complete, plan.identity);
    lua_remove(L, -2);
    CachePointer(L, plan.identity);
}

// A callable made from a Lua function: calls it through its reference.
template <class Sig>
struct LuaCallback;
template <class R, class... A>
struct LuaCallback<R(A...)> {
    LuaFunctionRef function;
    R operator()(A... args) const { return function.template Invoke<R>(args...); }
};

// Lua context: pushes a native function as a Lua function.
template <class R, class... A>
void PushNativeFunction(lua_State* L, const std::function<R(A...)>& fn) noexcept;

}  // namespace lua_detail

// ---- scalars ------------------------------------------------------------------------------

template <>
struct LuaConv<bool> {
    using Storage = bool;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Boolean}; }
    static bool Read(lua_State* L, int i, bool& out, lua_detail::ReadError& e) {
        if (lua_type(L, i) != LUA_TBOOLEAN) {
            e = lua_detail::Mismatch(L, i, "boolean");
            return false;
        }
        out = lua_toboolean(L, i) != 0;
        return true;
    }
    static bool& Pass(bool& s) { return s; }
    static void Push(lua_State* L, bool v) noexcept { lua_pushboolean(L, v ? 1 : 0); }
};

template <class I>
struct LuaConv<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    using Storage = I;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Integer}; }
    static bool Read(lua_State* L, int i, I& out, lua_detail::ReadError& e) {
        if constexpr (std::is_same_v<I, std::uint64_t> || (std::is_unsigned_v<I> && sizeof(I) == 8)) {
            std::uint64_t v = 0;
            if (!lua_detail::ReadUInt64(L, i, v, e)) return false;
            out = static_cast<I>(v);
            return true;
        } else {
            std::int64_t v = 0;
            if (!lua_detail::ReadInteger(L, i, v, e)) return false;
            if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
                (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))) {
                e = lua_detail::OutOfRange(lua_detail::IntegerName<I>());
                return false;
            }
            out = static_cast<I>(v);
            return true;
        }
    }
    static I& Pass(I& s) { return s; }
    static void Push(lua_State* L, I v) noexcept { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
};

template <class F>
struct LuaConv<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    using Storage = F;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Number}; }
    static bool Read(lua_State* L, int i, F& out, lua_detail::ReadError& e) {
        double d = 0;
        if (!lua_detail::ReadNumber(L, i, d, e)) return false;
        if constexpr (std::is_same_v<F, float>) {
            out = FloatFromDouble(d);
        } else {
            out = static_cast<F>(d);
        }
        return true;
    }
    static F& Pass(F& s) { return s; }
    static void Push(lua_State* L, F v) noexcept { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <class E>
struct LuaConv<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    using Storage = E;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Integer}; }
    static bool Read(lua_State* L, int i, E& out, lua_detail::ReadError& e) {
        U u{};
        if (!LuaConv<U>::Read(L, i, u, e)) return false;
        out = static_cast<E>(u);
        return true;
    }
    static E& Pass(E& s) { return s; }
    static void Push(lua_State* L, E v) noexcept { lua_pushinteger(L, static_cast<lua_Integer>(static_cast<U>(v))); }
};

template <>
struct LuaConv<std::string> {
    using Storage = std::string;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::String}; }
    static bool Read(lua_State* L, int i, std::string& out, lua_detail::ReadError& e) {
        return lua_detail::ReadString(L, i, out, e);
    }
    static std::string& Pass(std::string& s) { return s; }
    static void Push(lua_State* L, const std::string& v) noexcept { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct LuaConv<std::string_view> {
    using Storage = std::string;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::String}; }
    static bool Read(lua_State* L, int i, std::string& out, lua_detail::ReadError& e) {
        return lua_detail::ReadString(L, i, out, e);
    }
    static std::string_view Pass(std::string& s) { return s; }
    static void Push(lua_State* L, std::string_view v) noexcept { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct LuaConv<const char*> {
    using Storage = std::string;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::String}; }
    static bool Read(lua_State* L, int i, std::string& out, lua_detail::ReadError& e) {
        return lua_detail::ReadString(L, i, out, e);
    }
    static const char* Pass(std::string& s) { return s.c_str(); }
    static void Push(lua_State* L, const char* v) noexcept {
        if (v == nullptr) {
            lua_pushnil(L);
        } else {
            lua_pushstring(L, v);
        }
    }
};

// ---- Lua values and references ---------------------------------------------------------------

template <>
struct LuaConv<LuaValue> {
    using Storage = LuaValue;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Any, typeid(void), true}; }
    static bool Read(lua_State* L, int i, LuaValue& out, lua_detail::ReadError&) {
        out = lua_detail::ReadValue(L, i);
        return true;
    }
    static LuaValue& Pass(LuaValue& s) { return s; }
    static void Push(lua_State* L, const LuaValue& v) noexcept { lua_detail::PushValue(L, v); }
};

template <class R>
struct LuaRefConv {
    using Storage = R;
    static bool Accepts(int type) {
        if constexpr (std::is_same_v<R, LuaTableRef>) return type == LUA_TTABLE;
        if constexpr (std::is_same_v<R, LuaFunctionRef>) return type == LUA_TFUNCTION;
        return type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA || type == LUA_TTHREAD;
    }
    static lua_detail::ParamSpec Spec() {
        if constexpr (std::is_same_v<R, LuaTableRef>) return {lua_detail::ParamSpec::Kind::Table, typeid(void), true};
        if constexpr (std::is_same_v<R, LuaFunctionRef>) {
            return {lua_detail::ParamSpec::Kind::Function, typeid(void), true};
        }
        return {lua_detail::ParamSpec::Kind::Any, typeid(void), true};
    }
    static bool Read(lua_State* L, int i, R& out, lua_detail::ReadError& e) {
        int type = lua_type(L, i);
        if (type == LUA_TNIL || type == LUA_TNONE) {
            out = R();
            return true;
        }
        if (!Accepts(type)) {
            e = lua_detail::Mismatch(L, i, Spec());
            return false;
        }
        out = lua_detail::MakeRef<R>(L, i);
        return true;
    }
    static R& Pass(R& s) { return s; }
    static void Push(lua_State* L, const R& v) noexcept {
        if (v.IsEmpty()) {
            lua_pushnil(L);
        } else {
            lua_detail::PushRef(L, v);
        }
    }
};
template <>
struct LuaConv<LuaTableRef> : LuaRefConv<LuaTableRef> {};
template <>
struct LuaConv<LuaFunctionRef> : LuaRefConv<LuaFunctionRef> {};
template <>
struct LuaConv<LuaObjectRef> : LuaRefConv<LuaObjectRef> {};

// A type argument of an exported member: a type-name string ("GunInfo", "GunInfo[]",
// "Image") or an exported class table (`GunInfo`). The name must be an exported class
// or a reflected record; anything else is an argument error.
struct LuaTypeArg {
    std::string name;                            // without "[]"
    bool array = false;                          // "Name[]"
    const TypeInfo* record = nullptr;            // the reflected record of that name, if any
    std::type_index type = typeid(void);         // the exported class's or the record's C++ type
};

namespace lua_detail {
bool ReadTypeArg(lua_State* L, int index, LuaTypeArg& out, ReadError& error);
}  // namespace lua_detail

template <>
struct LuaConv<LuaTypeArg> {
    using Storage = LuaTypeArg;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::TypeName}; }
    static bool Read(lua_State* L, int i, LuaTypeArg& out, lua_detail::ReadError& e) {
        return lua_detail::ReadTypeArg(L, i, out, e);
    }
    static LuaTypeArg& Pass(LuaTypeArg& s) { return s; }
    static void Push(lua_State* L, const LuaTypeArg& v) noexcept {
        lua_pushlstring(L, v.name.data(), v.name.size());
        if (v.array) {
            lua_pushliteral(L, "[]");
            lua_concat(L, 2);
        }
    }
};

// ---- wrappers and containers -----------------------------------------------------------------

template <class T>
struct LuaConv<std::optional<T>> {
    using Storage = std::optional<T>;
    static lua_detail::ParamSpec Spec() {
        lua_detail::ParamSpec s = LuaConv<T>::Spec();
        s.nilable = true;
        return s;
    }
    static bool Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e) {
        if (lua_isnoneornil(L, i)) {
            out.reset();
            return true;
        }
        typename LuaConv<T>::Storage s{};
        if (!LuaConv<T>::Read(L, i, s, e)) return false;
        out.emplace(LuaConv<T>::Pass(s));
        return true;
    }
    static Storage& Pass(Storage& s) { return s; }
    static void Push(lua_State* L, const Storage& v) noexcept {
        if (v) {
            LuaConv<T>::Push(L, *v);
        } else {
            lua_pushnil(L);
        }
    }
};

template <class E, class A>
struct LuaConv<std::vector<E, A>> {
    using Storage = std::vector<E, A>;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Table}; }
    static bool Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e) {
        if (lua_type(L, i) != LUA_TTABLE) {
            e = lua_detail::Mismatch(L, i, "table");
            return false;
        }
        i = lua_absindex(L, i);
        lua_detail::NeedStack(L, 2);
        const lua_Unsigned n = lua_rawlen(L, i);
        Storage result;
        result.reserve(static_cast<std::size_t>(n));
        for (lua_Unsigned k = 1; k <= n; ++k) {
            lua_rawgeti(L, i, static_cast<lua_Integer>(k));
            typename LuaConv<E>::Storage s{};
            bool ok = LuaConv<E>::Read(L, -1, s, e);
            if (ok) result.push_back(LuaConv<E>::Pass(s));
            lua_pop(L, 1);
            if (!ok) {
                e.reason = "element [" + std::to_string(k) + "]: " + e.reason;
                return false;
            }
        }
        out = std::move(result);
        return true;
    }
    static Storage& Pass(Storage& s) { return s; }
    static void Push(lua_State* L, const Storage& v) noexcept {
        luaL_checkstack(L, 3, nullptr);
        lua_createtable(L, static_cast<int>(std::min<std::size_t>(v.size(), 1u << 24)), 0);
        lua_Integer k = 0;
        for (auto&& element : v) {
            LuaConv<E>::Push(L, element);
            lua_rawseti(L, -2, ++k);
        }
    }
};

template <class M>
struct LuaMapConv {
    using Storage = M;
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Table}; }
    static bool Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e) {
        if (lua_type(L, i) != LUA_TTABLE) {
            e = lua_detail::Mismatch(L, i, "table");
            return false;
        }
        i = lua_absindex(L, i);
        lua_detail::NeedStack(L, 3);
        Storage result;
        lua_pushnil(L);
        while (lua_next(L, i) != 0) {
            typename LuaConv<K>::Storage ks{};
            typename LuaConv<V>::Storage vs{};
            bool ok = LuaConv<K>::Read(L, -2, ks, e);
            if (!ok) {
                e.reason = "key: " + e.reason;
            } else if (!(ok = LuaConv<V>::Read(L, -1, vs, e))) {
                e.reason = "value: " + e.reason;
            }
            if (!ok) {
                lua_pop(L, 2);
                return false;
            }
            result.insert_or_assign(K(LuaConv<K>::Pass(ks)), V(LuaConv<V>::Pass(vs)));
            lua_pop(L, 1);
        }
        out = std::move(result);
        return true;
    }
    static Storage& Pass(Storage& s) { return s; }
    static void Push(lua_State* L, const Storage& v) noexcept {
        luaL_checkstack(L, 4, nullptr);
        lua_createtable(L, 0, static_cast<int>(std::min<std::size_t>(v.size(), 1u << 24)));
        for (const auto& [key, value] : v) {
            LuaConv<K>::Push(L, key);
            LuaConv<V>::Push(L, value);
            lua_rawset(L, -3);
        }
    }
};
template <class K, class V, class C, class A>
struct LuaConv<std::map<K, V, C, A>> : LuaMapConv<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct LuaConv<std::unordered_map<K, V, H, E, A>> : LuaMapConv<std::unordered_map<K, V, H, E, A>> {};

template <class R, class... A>
struct LuaConv<std::function<R(A...)>> {
    using Storage = std::function<R(A...)>;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Function, typeid(void), true}; }
    static bool Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e) {
        int type = lua_type(L, i);
        if (type == LUA_TNIL || type == LUA_TNONE) {
            out = nullptr;
            return true;
        }
        if (type != LUA_TFUNCTION) {
            e = lua_detail::Mismatch(L, i, "function");
            return false;
        }
        out = lua_detail::LuaCallback<R(A...)>{lua_detail::MakeRef<LuaFunctionRef>(L, i)};
        return true;
    }
    static Storage& Pass(Storage& s) { return s; }
    static void Push(lua_State* L, const Storage& v) noexcept {
        if (!v) {
            lua_pushnil(L);
        } else if (const auto* cb = v.template target<lua_detail::LuaCallback<R(A...)>>()) {
            lua_detail::PushRef(L, cb->function);
        } else {
            lua_detail::PushNativeFunction(L, v);
        }
    }
};

// ---- objects -----------------------------------------------------------------------------------

// Class types by value or reference (the primary template): the object of the
// userdata (copied when the parameter is a value); pushed as a copy (engine objects,
// which cannot be copied, as themselves).
template <class T, class Enable>
struct LuaConv {
    static_assert(std::is_class_v<T>, "no Lua conversion for this type");
    static constexpr bool kObject = true;
    using Storage = T*;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Object, typeid(T), false}; }
    static bool Read(lua_State* L, int i, T*& out, lua_detail::ReadError& e) {
        const lua_detail::ClassInfo* want = lua_detail::ClassFor<T>(L);
        void* p = lua_detail::ObjectAt(L, i, want, &e);
        if (p == nullptr) {
            if (e.reason.empty()) e = lua_detail::Mismatch(L, i, Spec());
            return false;
        }
        out = static_cast<T*>(p);
        return true;
    }
    static T& Pass(T*& s) { return *s; }
    static void Push(lua_State* L, const T& v) noexcept {
        if constexpr (lua_detail::EngineObject<T>) {
            lua_detail::PushPointer(L, &v);
        } else {
            lua_detail::PushCopy(L, v);
        }
    }
};

template <class T>
struct LuaConv<T*, std::enable_if_t<std::is_class_v<T>>> {
    using U = std::remove_const_t<T>;
    using Storage = T*;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Object, typeid(U), true}; }
    static bool Read(lua_State* L, int i, T*& out, lua_detail::ReadError& e) {
        if (lua_isnoneornil(L, i)) {
            out = nullptr;
            return true;
        }
        void* p = lua_detail::ObjectAt(L, i, lua_detail::ClassFor<U>(L), &e);
        if (p == nullptr) {
            if (e.reason.empty()) e = lua_detail::Mismatch(L, i, Spec());
            return false;
        }
        out = static_cast<T*>(p);
        return true;
    }
    static T* Pass(T* s) { return s; }
    static void Push(lua_State* L, T* v) noexcept { lua_detail::PushPointer(L, v); }
};

template <class T>
struct LuaConv<Handle<T>> {
    using Storage = Handle<T>;
    static lua_detail::ParamSpec Spec() { return {lua_detail::ParamSpec::Kind::Object, typeid(T), true}; }
    static bool Read(lua_State* L, int i, Handle<T>& out, lua_detail::ReadError& e) {
        T* p = nullptr;
        if (!LuaConv<T*>::Read(L, i, p, e)) return false;
        out = Handle<T>(p);
        return true;
    }
    static Handle<T>& Pass(Handle<T>& s) { return s; }
    static void Push(lua_State* L, const Handle<T>& v) noexcept { lua_detail::PushPointer(L, v.Get()); }
};

template <class T>
struct LuaConv<std::shared_ptr<T>> {
    using U = std::remove_const_t<T>;
    using Storage = std::shared_ptr<T>;
    static lua_detail::ParamSpec Spec() {
        if constexpr (LuaAdaptable<U>) {
            return {lua_detail::ParamSpec::Kind::Table, typeid(U), true};
        } else {
            return {lua_detail::ParamSpec::Kind::Object, typeid(U), true};
        }
    }
    static bool Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e) {
        if (lua_isnoneornil(L, i)) {
            out = nullptr;
            return true;
        }
        if constexpr (LuaAdaptable<U>) {
            if (lua_type(L, i) == LUA_TTABLE) {
                out = ZanLuaAdapter(TypeTag<U>{}, lua_detail::MakeRef<LuaTableRef>(L, i));
                return true;
            }
        }
        const lua_detail::ClassInfo* want = lua_detail::ClassFor<U>(L);
        if constexpr (LuaAdaptable<U>) {
            if (want == nullptr) {
                e = lua_detail::Mismatch(L, i, "table");
                return false;
            }
        }
        void* p = lua_detail::ObjectAt(L, i, want, &e);
        if (p == nullptr) {
            if (e.reason.empty()) e = lua_detail::Mismatch(L, i, Spec());
            return false;
        }
        std::shared_ptr<void> owner = lua_detail::BoxAt(L, i)->Owner();
        if (!owner) {
            e.reason = "shared " + lua_detail::ExpectedName(L, Spec()) + " expected, got an unshared one";
            return false;
        }
        out = std::shared_ptr<T>(owner, static_cast<T*>(p));
        return true;
    }
    static Storage& Pass(Storage& s) { return s; }
    static void Push(lua_State* L, const Storage& v) noexcept { lua_detail::PushShared(L, v); }
};

template <class T>
struct LuaConv<std::weak_ptr<T>> {
    using Storage = std::weak_ptr<T>;
    static lua_detail::ParamSpec Spec() { return LuaConv<std::shared_ptr<T>>::Spec(); }
    static bool Read(lua_State* L, int i, Storage& out, lua_detail::ReadError& e) {
        std::shared_ptr<T> s;
        if (!LuaConv<std::shared_ptr<T>>::Read(L, i, s, e)) return false;
        out = s;
        return true;
    }
    static Storage& Pass(Storage& s) { return s; }
    static void Push(lua_State* L, const Storage& v) noexcept { lua_detail::PushWeak(L, v); }
};

// ---- calls -------------------------------------------------------------------------------------

namespace lua_detail {

// Whether LuaConv<D> is the object conversion (the primary template).
template <class D>
constexpr bool IsObjectConv() {
    if constexpr (requires { LuaConv<D>::kObject; }) {
        return LuaConv<D>::kObject;
    } else {
        return false;
    }
}

// Where a call goes, for messages: "Class.Member" and whether arg 1 is self.
struct CallSite {
    std::string_view name;
    bool method = false;
    bool ignoreExtra = false;  // metamethods get a spare operand
};

[[noreturn]] void ThrowArgError(const CallSite& site, int luaIndex, const ReadError& error);
[[noreturn]] void ThrowSelfError(const CallSite& site, const ReadError& error);
[[noreturn]] void ThrowTooManyArgs(const CallSite& site, int expected, int got);

template <class P>
struct ArgTraits {
    using D = std::remove_cvref_t<P>;
    static constexpr bool kOut =
        std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> && kValueLike<D>;
    using Storage = std::conditional_t<kOut, D, typename LuaConv<D>::Storage>;

    static decltype(auto) Pass(Storage& s) {
        if constexpr (kOut) {
            return (s);
        } else if constexpr (std::is_rvalue_reference_v<P>) {
            static_assert(!IsObjectConv<D>(), "objects held by Lua cannot be moved from; take them by reference");
            return std::move(LuaConv<D>::Pass(s));
        } else {
            return LuaConv<D>::Pass(s);
        }
    }
};

template <class P>
ParamSpec SpecOf() {
    return LuaConv<typename ArgTraits<P>::D>::Spec();
}

// The parameter specs of the Lua-visible parameters (no self, no out parameters).
template <class... P>
std::vector<ParamSpec> LuaParams() {
    std::vector<ParamSpec> specs;
    (
        [&] {
            if constexpr (!ArgTraits<P>::kOut) specs.push_back(SpecOf<P>());
        }(),
        ...);
    return specs;
}

template <class P>
void ReadSelf(lua_State* L, const CallSite& site, typename ArgTraits<P>::Storage& out) {
    using D = typename ArgTraits<P>::D;
    using T = std::remove_cv_t<std::remove_pointer_t<D>>;
    static_assert(std::is_class_v<T>, "the self parameter of a method is a reference or pointer to its class");
    ReadError e;
    void* p = ObjectAt(L, 1, ClassFor<T>(L), &e);
    if (p == nullptr) {
        if (e.reason.empty()) e = Mismatch(L, 1, ParamSpec{ParamSpec::Kind::Object, typeid(T), false});
        ThrowSelfError(site, e);
    }
    out = static_cast<T*>(p);
}

template <class P>
void ReadParam(lua_State* L, const CallSite& site, typename ArgTraits<P>::Storage& out, int& luaIndex) {
    if constexpr (!ArgTraits<P>::kOut) {
        ReadError e;
        if (!LuaConv<typename ArgTraits<P>::D>::Read(L, luaIndex, out, e)) ThrowArgError(site, luaIndex, e);
        ++luaIndex;
    }
}

template <class T>
inline constexpr bool IsTupleV = false;
template <class... T>
inline constexpr bool IsTupleV<std::tuple<T...>> = true;

// How many Lua values a return type gives.
template <class R>
struct ResultCount {
    static constexpr int value = std::is_void_v<R> ? 0 : 1;
};
template <class... T>
struct ResultCount<std::tuple<T...>> {
    static constexpr int value = sizeof...(T);
};

// Lua context: pushes a returned value. A reference to an object (not a value type nor
// a record) pushes the object itself; everything else by value.
template <class R, class V>
void PushReturn(lua_State* L, V&& value) noexcept {
    using D = std::remove_cvref_t<R>;
    if constexpr (IsTupleV<D>) {
        std::apply([L](const auto&... items) { (PushReturn<std::remove_cvref_t<decltype(items)>>(L, items), ...); },
                   value);
    } else if constexpr (std::is_lvalue_reference_v<R> && IsObjectConv<D>() && !kLuaValueType<D> && !Reflected<D>) {
        PushPointer(L, &value);
    } else {
        LuaConv<D>::Push(L, value);
    }
}

template <class P>
constexpr int OutCount() {
    return ArgTraits<P>::kOut ? 1 : 0;
}

// Pushes the results of a call (C++ context): the return value, then the out params.
template <class R, class... P, class Tuple, std::size_t... I>
int PushCallResults(lua_State* L, std::add_pointer_t<std::remove_reference_t<R>> result, Tuple& storage,
                    std::index_sequence<I...>) {
    constexpr int count = ResultCount<std::remove_cvref_t<R>>::value + (OutCount<P>() + ... + 0);
    if constexpr (count == 0) {
        return 0;
    } else {
        auto body = [&](lua_State* s) noexcept -> int {
            luaL_checkstack(s, count + 2, "too many results");
            if constexpr (!std::is_void_v<R>) PushReturn<R>(s, *result);
            (
                [&] {
                    if constexpr (ArgTraits<P>::kOut) LuaConv<typename ArgTraits<P>::D>::Push(s, std::get<I>(storage));
                }(),
                ...);
            return count;
        };
        int status = Protect(L, 0, count, body);
        if (status != LUA_OK) throw TakeError(L, status);
        return count;
    }
}

// Reads the arguments from the stack (self first when hasSelf), calls fn and pushes the
// results. C++ context; argument errors throw BridgeError.
template <bool HasSelf, class R, class... P, class F, std::size_t... I>
int CallNativeImpl(lua_State* L, const CallSite& site, F& fn, std::index_sequence<I...> seq) {
    std::tuple<typename ArgTraits<P>::Storage...> storage{};
    int luaIndex = 1;
    (
        [&] {
            if constexpr (HasSelf && I == 0) {
                ReadSelf<P>(L, site, std::get<I>(storage));
                luaIndex = 2;
            } else {
                ReadParam<P>(L, site, std::get<I>(storage), luaIndex);
            }
        }(),
        ...);
    const int top = lua_gettop(L);
    if (!site.ignoreExtra) {
        for (int k = luaIndex; k <= top; ++k) {
            if (!lua_isnil(L, k)) ThrowTooManyArgs(site, luaIndex - 1 - (HasSelf ? 1 : 0), top - (HasSelf ? 1 : 0));
        }
    }
    if constexpr (std::is_void_v<R>) {
        fn(ArgTraits<P>::Pass(std::get<I>(storage))...);
        return PushCallResults<void, P...>(L, nullptr, storage, seq);
    } else if constexpr (std::is_reference_v<R>) {
        R r = fn(ArgTraits<P>::Pass(std::get<I>(storage))...);
        return PushCallResults<R, P...>(L, &r, storage, seq);
    } else {
        R r = fn(ArgTraits<P>::Pass(std::get<I>(storage))...);
        return PushCallResults<R, P...>(L, &r, storage, seq);
    }
}

// Signatures of callables.
template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Ret = R;
    using Params = std::tuple<P...>;
    using Function = std::function<R(P...)>;
};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class R, class... P>
struct Signature<R(P...)> : Signature<R (*)(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const> : Signature<R (*)(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...)> : Signature<R (*)(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Signature<R (*)(P...)> {};
template <class C, class R, class... P>
struct Signature<R (C::*)(P...) noexcept> : Signature<R (*)(P...)> {};

template <bool HasSelf, class F, class R, class... P>
int CallNativeTyped(lua_State* L, const CallSite& site, F& fn, std::tuple<P...>*) {
    return CallNativeImpl<HasSelf, R, P...>(L, site, fn, std::index_sequence_for<P...>{});
}

// Calls a callable (a lambda or function pointer) with the arguments on the stack.
template <bool HasSelf, class F>
int CallNative(lua_State* L, const CallSite& site, F& fn) {
    using S = Signature<std::decay_t<F>>;
    return CallNativeTyped<HasSelf, F, typename S::Ret>(L, site, fn, static_cast<typename S::Params*>(nullptr));
}

// Member function pointers as callables whose first parameter is the object.
template <class M>
struct MemberCallable;
#define ZAN_LUA_MEMBER_CALLABLE(CV, NOEXCEPT)                                              \
    template <class C, class R, class... P>                                                \
    struct MemberCallable<R (C::*)(P...) CV NOEXCEPT> {                                    \
        using Class = C;                                                                   \
        R (C::*method)(P...) CV NOEXCEPT;                                                  \
        R operator()(CV C& self, P... args) const {                                        \
            return (self.*method)(std::forward<P>(args)...);                               \
        }                                                                                  \
    };
ZAN_LUA_MEMBER_CALLABLE(, )
ZAN_LUA_MEMBER_CALLABLE(const, )
ZAN_LUA_MEMBER_CALLABLE(, noexcept)
ZAN_LUA_MEMBER_CALLABLE(const, noexcept)
#undef ZAN_LUA_MEMBER_CALLABLE

// The parameter specs of a callable's Lua-visible parameters.
template <bool HasSelf, class P0, class... P>
std::vector<ParamSpec> LuaParamsOfTuple(std::tuple<P0, P...>*) {
    if constexpr (HasSelf) {
        return LuaParams<P...>();
    } else {
        return LuaParams<P0, P...>();
    }
}
template <bool HasSelf>
std::vector<ParamSpec> LuaParamsOfTuple(std::tuple<>*) {
    static_assert(!HasSelf, "a method needs its self parameter");
    return {};
}
template <bool HasSelf, class F>
std::vector<ParamSpec> LuaParamsOf() {
    using S = Signature<std::decay_t<F>>;
    return LuaParamsOfTuple<HasSelf>(static_cast<typename S::Params*>(nullptr));
}

}  // namespace lua_detail

// ---- the adapter base (see LuaInterface.h) ---------------------------------------------------

// Base of native adapters over Lua tables implementing an interface.
class LuaTableAdapter {
public:
    LuaTableAdapter(LuaTableRef table, std::string interfaceName);
    virtual ~LuaTableAdapter();
    LuaTableAdapter(const LuaTableAdapter&) = delete;
    LuaTableAdapter& operator=(const LuaTableAdapter&) = delete;

    const LuaTableRef& Table() const { return table_; }
    const std::string& InterfaceName() const { return interface_; }

protected:
    // t.name(t, args...) as a protected call: an ordinary get of `name` on the table
    // (metatable __index counts), then the call with the table first. When the value is
    // not a function the call is skipped (logged once per table and name) and R's empty
    // value comes back. A Lua error throws LuaError; a result that does not fit R throws
    // LuaCastError (nil gives R's empty value).
    template <class R = void, class... A>
    R Call(std::string_view name, const A&... args) const;
    // Whether t.name is a function.
    bool HasFunction(std::string_view name) const;
    // t.name converted to T; nil reads as T's empty value (false, 0, "", null).
    template <class T>
    T Field(std::string_view name) const;
    template <class T>
    void SetField(std::string_view name, const T& value) const;

private:
    LuaTableRef table_;
    std::string interface_;
};


// ---- template definitions ---------------------------------------------------------------------

namespace lua_detail {

// Lua context: the metatable of boxes that only need their destructor run.
void PushPlainMetatable(lua_State* L) noexcept;

template <class R, class... A>
int NativeFunctionBody(lua_State* L) noexcept {
    return Guarded(L, [](lua_State* s) -> int {
        auto* box = dynamic_cast<ValueBox<std::function<R(A...)>>*>(BoxAt(s, lua_upvalueindex(1)));
        if (box == nullptr || !box->value) throw BridgeError("native function is gone");
        CallSite site{"native function", false, false};
        return CallNativeImpl<false, R, A...>(s, site, box->value, std::index_sequence_for<A...>{});
    });
}

template <class R, class... A>
void PushNativeFunction(lua_State* L, const std::function<R(A...)>& fn) noexcept {
    luaL_checkstack(L, 3, nullptr);
    PushPlainMetatable(L);
    NewBox<ValueBox<std::function<R(A...)>>>(L, lua_gettop(L), 0, nullptr, fn);
    lua_remove(L, -2);
    lua_pushcclosure(L, &Trampoline<&NativeFunctionBody<R, A...>>, 1);
}

// Calls the function `fn` refers to with args (protected, with traceback); the results
// are left on the stack. Returns their count. Throws LuaError.
template <class... A>
int CallRefRaw(lua_State* L, const LuaRef& fn, const A&... args) {
    const int base = lua_gettop(L);
    auto body = [&](lua_State* s) noexcept -> int {
        luaL_checkstack(s, static_cast<int>(sizeof...(A)) + 2, "too many arguments");
        PushRef(s, fn);
        (LuaConv<lua_detail::PushAs<A>>::Push(s, args), ...);
        lua_call(s, static_cast<int>(sizeof...(A)), LUA_MULTRET);
        return lua_gettop(s);
    };
    NeedStack(L, 4);
    int status = Protect(L, 0, LUA_MULTRET, body, true);
    if (status != LUA_OK) throw TakeError(L, status);
    return lua_gettop(L) - base;
}

// The value at index as R; a mismatch throws LuaCastError naming `what`.
template <class R>
R ReadAs(lua_State* L, int index, std::string_view what) {
    using D = std::remove_cvref_t<R>;
    static_assert(!std::is_reference_v<R>, "read values, not references");
    typename LuaConv<D>::Storage s{};
    ReadError e;
    if (!LuaConv<D>::Read(L, index, s, e)) throw LuaCastError(std::string(what) + ": " + e.reason);
    return R(LuaConv<D>::Pass(s));
}

template <class R>
R EmptyValue() {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_default_constructible_v<R>) {
        return R{};
    } else {
        throw LuaError("Lua call dropped");
    }
}

// Throws LuaCastError when the value is not a table.
void CheckTable(const LuaValue& table, std::string_view operation);

// Pushes table[key] (an ordinary get) onto the stack. C++ context; throws
// LuaCastError for a non-table, LuaError when a metamethod raises.
void GetToStack(lua_State* L, const LuaValue& table, const LuaValue& key);

template <class V>
V TableGetAs(lua_State* L, const LuaValue& table, const LuaValue& key) {
    StackKeeper keep(L);
    GetToStack(L, table, key);
    if constexpr (std::is_same_v<V, LuaValue>) {
        return ReadValue(L, -1);
    } else {
        return ReadAs<V>(L, -1, "Get");
    }
}

template <class V>
void TableSet(lua_State* L, const LuaValue& table, const LuaValue& key, const V& value) {
    CheckTable(table, "Set");
    StackKeeper keep(L);
    NeedStack(L, 4);
    ProtectOrThrow(
        L, 0, 0,
        [&](lua_State* s) noexcept -> int {
            luaL_checkstack(s, 4, nullptr);
            PushValue(s, table);
            PushValue(s, key);
            LuaConv<lua_detail::PushAs<V>>::Push(s, value);
            lua_settable(s, -3);
            return 0;
        },
        true);
}

// Lua context: walks `path` ("a.b.c") from the table on the top with ordinary gets,
// leaving the table the last step is to be set in. Returns the index of the first
// step that is not a table (1-based), 0 when every step is one.
int WalkToParent(lua_State* L, std::string_view path, std::string_view& last) noexcept;
[[noreturn]] void ThrowPathError(std::string_view path, int badStep);

template <class V>
void TableSetInPath(lua_State* L, const LuaValue& table, std::string_view path, const V& value) {
    CheckTable(table, "SetInPath");
    StackKeeper keep(L);
    NeedStack(L, 4);
    int badStep = 0;
    ProtectOrThrow(
        L, 0, 0,
        [&](lua_State* s) noexcept -> int {
            luaL_checkstack(s, 6, nullptr);
            PushValue(s, table);
            std::string_view last;
            badStep = WalkToParent(s, path, last);
            if (badStep != 0) return 0;
            lua_pushlstring(s, last.data(), last.size());
            LuaConv<lua_detail::PushAs<V>>::Push(s, value);
            lua_settable(s, -3);
            return 0;
        },
        true);
    if (badStep != 0) ThrowPathError(path, badStep);
}

// The state for a VM-level operation; null (logged) off the main thread, throws when closed.
lua_State* EnterVm(const std::shared_ptr<VmCore>& core, std::string_view entry);

}  // namespace lua_detail

template <class... A>
std::vector<LuaValue> LuaFunctionRef::Call(const A&... args) const {
    lua_State* L = lua_detail::EnterRef(*this, "LuaFunctionRef::Call");
    if (L == nullptr) return {};
    lua_detail::StackKeeper keep(L);
    const int base = lua_gettop(L);
    const int n = lua_detail::CallRefRaw(L, *this, args...);
    return lua_detail::ReadValues(L, base + 1, base + n);
}

template <class R, class... A>
R LuaFunctionRef::Invoke(const A&... args) const {
    lua_State* L = lua_detail::EnterRef(*this, "LuaFunctionRef::Invoke");
    if (L == nullptr) return lua_detail::EmptyValue<R>();
    lua_detail::StackKeeper keep(L);
    const int base = lua_gettop(L);
    const int n = lua_detail::CallRefRaw(L, *this, args...);
    if constexpr (std::is_void_v<R>) {
        (void)n;
        return;
    } else {
        if (n == 0) lua_pushnil(L);
        return lua_detail::ReadAs<R>(L, base + 1, "result of a Lua function");
    }
}

template <class Sig>
std::function<Sig> LuaFunctionRef::As() const {
    if (IsEmpty()) return nullptr;
    return lua_detail::LuaCallback<Sig>{*this};
}

template <class V>
V LuaTableRef::Get(const LuaValue& key) const {
    lua_State* L = lua_detail::EnterRef(*this, "LuaTableRef::Get");
    if (L == nullptr) return lua_detail::EmptyValue<V>();
    return lua_detail::TableGetAs<V>(L, LuaValue(*this), key);
}

template <class V>
void LuaTableRef::Set(const LuaValue& key, const V& value) const {
    lua_State* L = lua_detail::EnterRef(*this, "LuaTableRef::Set");
    if (L == nullptr) return;
    lua_detail::TableSet(L, LuaValue(*this), key, value);
}

template <class V>
void LuaTableRef::SetInPath(std::string_view path, const V& value) const {
    lua_State* L = lua_detail::EnterRef(*this, "LuaTableRef::SetInPath");
    if (L == nullptr) return;
    lua_detail::TableSetInPath(L, LuaValue(*this), path, value);
}

}  // namespace engine
