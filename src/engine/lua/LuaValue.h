#pragma once
// Values exchanged with Lua, and references to Lua objects held by native code.
//
// LuaValue holds nil, a boolean, an integer (64-bit), a number (double), a string
// (any bytes, NUL included) or a reference to a table, a function or another Lua
// object (userdata, light userdata, coroutine).
//
// References (LuaTableRef, LuaFunctionRef, LuaObjectRef) keep their Lua object
// alive through the VM's registry. Copies share one registry slot, released with
// the last copy. A reference is tied to its VM: once the VM is shut down the
// reference is inert (operations throw LuaError "VM closed", destruction does
// nothing). References compare equal when they refer to the same Lua object (raw
// equality), so two references to one function, taken at different times, are
// equal, and they hash by that identity.
//
// Lua is used from the main thread only: operations from another thread are logged
// and dropped.
//
// The templated operations (LuaFunctionRef::Call, typed Get/Set, ...) are defined in
// LuaConvert.h; include "engine/lua/LuaVm.h" to use them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class LuaVm;
class LuaValue;

namespace lua_detail {
struct VmCore;
struct RefSlot;
struct RefAccess;
}  // namespace lua_detail

enum class LuaType : std::uint8_t { Nil, Boolean, Integer, Number, String, Table, Function, Userdata, LightUserdata, Thread };

// "nil", "boolean", "integer", "number", "string", "table", "function", "userdata", "thread".
std::string_view LuaTypeName(LuaType type);

// A registry reference to a Lua object.
class LuaRef {
public:
    LuaRef() = default;

    // Holds an object and its VM is still open.
    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    bool IsEmpty() const { return slot_ == nullptr; }
    LuaType Type() const;
    // The address of the Lua object; stable while referenced. Null when empty.
    const void* Identity() const;
    // The owning VM, null when empty or closed.
    LuaVm* Vm() const;
    void Reset() { slot_.reset(); }

    // Raw equality: the same Lua object of the same VM (both empty counts as equal).
    bool operator==(const LuaRef& other) const;
    std::size_t Hash() const;

protected:
    std::shared_ptr<const lua_detail::RefSlot> slot_;
    friend struct lua_detail::RefAccess;
};

class LuaTableRef : public LuaRef {
public:
    // Ordinary (metamethod-aware) access; see the LuaVm operations of the same names.
    LuaValue Get(const LuaValue& key) const;
    template <class V>
    V Get(const LuaValue& key) const;
    template <class V>
    void Set(const LuaValue& key, const V& value) const;
    bool ContainsKey(const LuaValue& key) const;
    std::int64_t Length() const;
    void ForEach(const std::function<void(const LuaValue& key, const LuaValue& value)>& action) const;
    LuaValue GetInPath(std::string_view path) const;
    template <class V>
    void SetInPath(std::string_view path, const V& value) const;
};

class LuaFunctionRef : public LuaRef {
public:
    // Protected call with any arguments (converted as exported members convert them);
    // every result comes back. A Lua error throws LuaError with the traceback.
    template <class... A>
    std::vector<LuaValue> Call(const A&... args) const;
    // The same, converting the first result to R (nil reads as R's empty value for
    // references and optionals; a mismatch throws LuaCastError). R = void drops results.
    template <class R, class... A>
    R Invoke(const A&... args) const;
    // A typed callable over this function (Invoke with the signature's result).
    template <class Sig>
    std::function<Sig> As() const;
};

// Userdata, light userdata or a coroutine.
class LuaObjectRef : public LuaRef {};

class LuaValue {
public:
    LuaValue() = default;
    LuaValue(std::nullptr_t) {}
    LuaValue(bool b) : v_(b) {}
    // Integers; uint64 values above the int64 range keep their bits (they read negative in Lua).
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    LuaValue(I i) : v_(static_cast<std::int64_t>(i)) {}
    LuaValue(double d) : v_(d) {}
    LuaValue(float f) : v_(static_cast<double>(f)) {}
    LuaValue(std::string s) : v_(std::move(s)) {}
    LuaValue(std::string_view s) : v_(std::string(s)) {}
    LuaValue(const char* s) : v_(std::string(s ? s : "")) {}
    LuaValue(LuaTableRef t);
    LuaValue(LuaFunctionRef f);
    LuaValue(LuaObjectRef o);

    LuaType Type() const;
    bool IsNil() const { return Type() == LuaType::Nil; }
    bool IsBoolean() const { return Type() == LuaType::Boolean; }
    bool IsInteger() const { return Type() == LuaType::Integer; }
    // An integer or a float.
    bool IsNumber() const { return Type() == LuaType::Integer || Type() == LuaType::Number; }
    bool IsString() const { return Type() == LuaType::String; }
    bool IsTable() const { return Type() == LuaType::Table; }
    bool IsFunction() const { return Type() == LuaType::Function; }

    // Lua truth: only nil and false are false.
    bool Truthy() const;
    // The boolean, else `fallback`.
    bool AsBool(bool fallback = false) const;
    // An integer, or a float with an integral value in range; else `fallback`.
    std::int64_t AsInteger(std::int64_t fallback = 0) const;
    // Any number; else `fallback`.
    double AsNumber(double fallback = 0) const;
    // The string's bytes; empty for other kinds.
    const std::string& AsString() const;
    // The reference, or an empty one for other kinds.
    LuaTableRef AsTable() const;
    LuaFunctionRef AsFunction() const;
    // Any reference held (table, function or other object), else null.
    const LuaRef* AsRef() const;

    // Raw equality as Lua sees it (1 == 1.0; references by identity).
    bool operator==(const LuaValue& other) const;
    // For logs: "nil", "true", "12", "0.5", the string, "table: 0x...".
    std::string ToString() const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, LuaTableRef, LuaFunctionRef, LuaObjectRef> v_;
};

}  // namespace engine

template <>
struct std::hash<engine::LuaRef> {
    std::size_t operator()(const engine::LuaRef& r) const noexcept { return r.Hash(); }
};
template <>
struct std::hash<engine::LuaTableRef> {
    std::size_t operator()(const engine::LuaTableRef& r) const noexcept { return r.Hash(); }
};
template <>
struct std::hash<engine::LuaFunctionRef> {
    std::size_t operator()(const engine::LuaFunctionRef& r) const noexcept { return r.Hash(); }
};
