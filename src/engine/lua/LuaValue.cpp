/*
 * Implements native-side Lua values: a variant that holds plain data directly and Lua objects
 * through references to shared registry slots. Type() turns the active variant alternative into a
 * LuaType, and the conversions, comparison and text output branch on that kind. Table operations
 * first obtain the VM through the slot, then hand the work to it, throwing LuaError when there is
 * none. Closing the VM is seen through the null state pointer in the shared core, which validity
 * checks and slot release both consult.
 */
#include "engine/lua/LuaValue.h"

#include <cmath>
#include <cstdio>

#include "engine/lua/LuaStack.h"
#include "engine/lua/LuaVm.h"

namespace engine {

std::string_view LuaTypeName(LuaType type) {
    switch (type) {
        case LuaType::Nil: return "nil";
        case LuaType::Boolean: return "boolean";
        case LuaType::Integer: return "integer";
        case LuaType::Number: return "number";
        case LuaType::String: return "string";
        case LuaType::Table: return "table";
        case LuaType::Function: return "function";
        case LuaType::Userdata: return "userdata";
        case LuaType::LightUserdata: return "userdata";
        case LuaType::Thread: return "thread";
    }
    // Reached only by a value outside the enumerators, since each of those returns above.
    return "nil";
}

namespace lua_detail {

// Releases on the main state, not on a coroutine. Off the main thread, or without stack space, it
// returns early and the registry entry stays in place.
RefSlot::~RefSlot() {
    if (!core || core->L == nullptr || ref < 0) return;  // closed (or closing): nothing to release
    if (!OnMainThread("release of a Lua reference")) return;
    lua_State* L = core->L;
    // lua_checkstack reports failure by its result instead of raising, which matters because a Lua
    // error must not jump out of a destructor.
    if (!lua_checkstack(L, 2)) return;
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

}  // namespace lua_detail

// ---- LuaRef -----------------------------------------------------------------------------------

bool LuaRef::IsValid() const { return slot_ && slot_->core && slot_->core->L != nullptr; }

// Read from the slot rather than from Lua, so the type still answers after the VM has closed.
LuaType LuaRef::Type() const { return slot_ ? slot_->type : LuaType::Nil; }

const void* LuaRef::Identity() const { return slot_ ? slot_->identity : nullptr; }

LuaVm* LuaRef::Vm() const { return IsValid() ? slot_->core->vm : nullptr; }

// Two slots made separately for one Lua object match by identity. The core is compared too, so an
// equal address in another VM does not count.
bool LuaRef::operator==(const LuaRef& other) const {
    if (slot_ == other.slot_) return true;
    if (!slot_ || !other.slot_) return false;
    return slot_->identity == other.slot_->identity && slot_->core == other.slot_->core;
}

// Equal references share an identity and therefore a hash; empty ones hash as the null pointer.
std::size_t LuaRef::Hash() const { return std::hash<const void*>()(Identity()); }

// ---- LuaTableRef ------------------------------------------------------------------------------

LuaValue LuaTableRef::Get(const LuaValue& key) const { return Get<LuaValue>(key); }

// Only nil means absent, so a key holding false is reported as present.
bool LuaTableRef::ContainsKey(const LuaValue& key) const { return !Get<LuaValue>(key).IsNil(); }

std::int64_t LuaTableRef::Length() const {
    LuaVm* vm = Vm();
    // Vm() is null for both an empty reference and a closed VM; IsEmpty() picks the message.
    if (vm == nullptr) throw LuaError(IsEmpty() ? "empty Lua reference" : "VM closed");
    return vm->Length(LuaValue(*this));
}

void LuaTableRef::ForEach(const std::function<void(const LuaValue&, const LuaValue&)>& action) const {
    LuaVm* vm = Vm();
    if (vm == nullptr) throw LuaError(IsEmpty() ? "empty Lua reference" : "VM closed");
    vm->ForEach(LuaValue(*this), action);
}

LuaValue LuaTableRef::GetInPath(std::string_view path) const {
    LuaVm* vm = Vm();
    if (vm == nullptr) throw LuaError(IsEmpty() ? "empty Lua reference" : "VM closed");
    return vm->GetInPath(LuaValue(*this), path);
}

// ---- LuaValue -----------------------------------------------------------------------------------

LuaValue::LuaValue(LuaTableRef t) {
    // An empty reference leaves the variant at its first alternative, so the value reads as nil
    // rather than as a table without an object.
    if (!t.IsEmpty()) v_ = std::move(t);
}
LuaValue::LuaValue(LuaFunctionRef f) {
    if (!f.IsEmpty()) v_ = std::move(f);
}
LuaValue::LuaValue(LuaObjectRef o) {
    if (!o.IsEmpty()) v_ = std::move(o);
}

LuaType LuaValue::Type() const {
    // The case numbers follow the order of alternatives in v_'s declaration and must change with
    // it. The last alternative covers several kinds, so its slot supplies the type.
    switch (v_.index()) {
        case 0: return LuaType::Nil;
        case 1: return LuaType::Boolean;
        case 2: return LuaType::Integer;
        case 3: return LuaType::Number;
        case 4: return LuaType::String;
        case 5: return LuaType::Table;
        case 6: return LuaType::Function;
        default: return std::get<LuaObjectRef>(v_).Type();
    }
}

// Zero and the empty string are true here, as in Lua.
bool LuaValue::Truthy() const {
    if (v_.index() == 0) return false;
    if (const bool* b = std::get_if<bool>(&v_)) return *b;
    return true;
}

bool LuaValue::AsBool(bool fallback) const {
    const bool* b = std::get_if<bool>(&v_);
    return b ? *b : fallback;
}

std::int64_t LuaValue::AsInteger(std::int64_t fallback) const {
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    if (const auto* d = std::get_if<double>(&v_)) {
        // The upper bound is exclusive because 2^63 is a double but does not fit in int64, while
        // -2^63 does. So 3.0 gives 3, whereas 3.5, NaN and 2^63 give the fallback.
        if (std::isfinite(*d) && *d == std::floor(*d) && *d >= -9223372036854775808.0 && *d < 9223372036854775808.0) {
            return static_cast<std::int64_t>(*d);
        }
    }
    return fallback;
}

double LuaValue::AsNumber(double fallback) const {
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v_)) return *d;
    return fallback;
}

const std::string& LuaValue::AsString() const {
    // Static, so that the returned reference stays valid when no string is held.
    static const std::string empty;
    const auto* s = std::get_if<std::string>(&v_);
    return s ? *s : empty;
}

LuaTableRef LuaValue::AsTable() const {
    const auto* t = std::get_if<LuaTableRef>(&v_);
    return t ? *t : LuaTableRef();
}

LuaFunctionRef LuaValue::AsFunction() const {
    const auto* f = std::get_if<LuaFunctionRef>(&v_);
    return f ? *f : LuaFunctionRef();
}

const LuaRef* LuaValue::AsRef() const {
    if (const auto* t = std::get_if<LuaTableRef>(&v_)) return t;
    if (const auto* f = std::get_if<LuaFunctionRef>(&v_)) return f;
    if (const auto* o = std::get_if<LuaObjectRef>(&v_)) return o;
    return nullptr;
}

bool LuaValue::operator==(const LuaValue& other) const {
    // Numbers come before the index check because integers and floats are different alternatives:
    // 1 and 1.0 have indexes 2 and 3, yet compare equal as doubles. Two integers are compared as
    // integers, which keeps all 64 bits.
    if (IsNumber() && other.IsNumber()) {
        if (IsInteger() && other.IsInteger()) return AsInteger() == other.AsInteger();
        return AsNumber() == other.AsNumber();
    }
    if (v_.index() != other.v_.index()) return false;
    // The indexes already match, so other.AsRef() is non-null whenever this one is.
    if (const LuaRef* r = AsRef()) return *r == *other.AsRef();
    return v_ == other.v_;
}

std::string LuaValue::ToString() const {
    switch (Type()) {
        case LuaType::Nil: return "nil";
        case LuaType::Boolean: return AsBool() ? "true" : "false";
        case LuaType::Integer: return std::to_string(AsInteger());
        case LuaType::Number: return lua_detail::NumberText(AsNumber());
        case LuaType::String: return AsString();
        // The remaining types are all held as references, so AsRef() is non-null here.
        default: {
            char buf[48];
            std::snprintf(buf, sizeof buf, ": %p", AsRef()->Identity());
            return std::string(LuaTypeName(Type())) + buf;
        }
    }
}

}  // namespace engine
