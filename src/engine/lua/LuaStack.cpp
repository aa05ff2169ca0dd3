/*
 * Moves calls, values and errors between C++ and Lua while keeping their two ways of unwinding
 * apart. Work that may raise a Lua error runs as a protected body, and TakeError turns the failure
 * left on the stack into a C++ exception. In the other direction, GuardedBodyImpl catches C++
 * exceptions and leaves a message for Lua. Both share VmCore, whose chain of NativeFrame objects
 * tells which Lua state is active and where an event handler's error waits. EnterRef and EnterVm
 * check the thread and the VM before handing out a state to work on. Arguments are scored, read
 * and reported in separate steps.
 */
#include "engine/lua/LuaStack.h"

#include <cassert>
#include <charconv>
#include <cmath>

#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/lua/LuaVm.h"

namespace engine::lua_detail {

namespace {

// Registry key of the traceback recorded by the message handler.
const char kTracebackKey = 0;

// ProtectedCall puts the body pointer below the arguments. Removing it here lets a body find its
// first argument at index 1, as in an ordinary C function. A Lua error may leave the body by a
// long jump, so a body should not hold C++ objects with destructors across calls that can raise.
int BodyThunk(lua_State* L) {
    auto* body = static_cast<ProtectedBody*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return body->run(body->self, L);
}

// Message handler of native-started calls: records the traceback, keeps the error value.
int TracebackHandler(lua_State* L) {
    // Level 1 leaves this handler itself out of the trace. The store that follows pops the trace,
    // so the untouched error value is on top again and is what the handler returns.
    luaL_traceback(L, L, nullptr, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
    return 1;
}

// Integers are reported as Number here, since Lua has one type tag for both; ReadValue makes the
// distinction with lua_isinteger. Nil and an absent value both end in the default case.
LuaType TypeOf(int luaType) {
    switch (luaType) {
        case LUA_TBOOLEAN: return LuaType::Boolean;
        case LUA_TNUMBER: return LuaType::Number;
        case LUA_TSTRING: return LuaType::String;
        case LUA_TTABLE: return LuaType::Table;
        case LUA_TFUNCTION: return LuaType::Function;
        case LUA_TUSERDATA: return LuaType::Userdata;
        case LUA_TLIGHTUSERDATA: return LuaType::LightUserdata;
        case LUA_TTHREAD: return LuaType::Thread;
        default: return LuaType::Nil;
    }
}

}  // namespace

// Inside a call from Lua this is the state of that call, which can be a coroutine. The VM's own
// state is used only when no native frame is open.
lua_State* VmCore::ActiveState() const { return frame != nullptr ? frame->L : L; }

VmCore& CoreOf(lua_State* L) noexcept { return *VmOf(L).Core(); }

// A thread check that throws counts as being off the main thread. A failing log is swallowed, so
// the function keeps its noexcept promise; callers get false and must drop their work.
bool OnMainThread(std::string_view entry) noexcept {
    bool main = true;
    try {
        main = Dispatcher::IsMainThread();
    } catch (...) {
        main = false;
    }
    if (main) return true;
    try {
        Log::Error("Lua: '{0}' was called off the main thread and is dropped", entry);
    } catch (...) {
    }
    assert(false && "Lua is used off the main thread");
    return false;
}

// ---- protected calls ---------------------------------------------------------------------

int ProtectedCall(lua_State* L, int nargs, int nresults, ProtectedBody body, bool traceback) noexcept {
    // The three slots are for the handler, the thunk and the body pointer. On failure the
    // arguments are still consumed, but no error value is pushed, which is why TakeError handles
    // kStackFailure before it looks at the stack.
    if (!lua_checkstack(L, 3)) {
        lua_pop(L, nargs);
        return kStackFailure;
    }
    int base = lua_gettop(L) - nargs;
    int handler = 0;
    if (traceback) {
        lua_pushcfunction(L, &TracebackHandler);
        // The handler must lie below the function and its arguments, because lua_pcall removes
        // those. With two arguments at 5 and 6, base is 4 and the handler goes to 5; base then
        // becomes 5 and the arguments sit at 6 and 7.
        lua_insert(L, base + 1);
        handler = base + 1;
        ++base;
    }
    lua_pushcfunction(L, &BodyThunk);
    lua_pushlightuserdata(L, &body);
    // Turns "args, thunk, pointer" into "thunk, pointer, args", the order lua_pcall expects. The
    // pointer counts as an argument, hence nargs + 1. It refers to the local parameter, which
    // outlives the call.
    lua_rotate(L, base + 1, 2);
    int status = lua_pcall(L, nargs + 1, nresults, handler);
    if (traceback) lua_remove(L, handler);
    return status;
}

// Consumes the error value on top of the stack, except for kStackFailure, where there is none.
// Strings are copied by length, so embedded zeros survive, and before the pop, since Lua may free
// them afterwards.
LuaError TakeError(lua_State* L, int status) {
    if (status == kStackFailure) return LuaError("Lua stack overflow");
    std::string message;
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING) {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        message.assign(s, n);
    } else if (type == LUA_TNUMBER) {
        // lua_tolstring would rewrite the number on the stack as a string and could raise a memory
        // error outside a protected call, so the text is built in C++.
        message = lua_isinteger(L, -1) ? std::to_string(lua_tointeger(L, -1)) : NumberText(lua_tonumber(L, -1));
    } else {
        bool described = false;
        // luaL_getmetafield pushes nothing when the field is missing, so only a found field is
        // popped. The field's presence is all that matters here; luaL_tolstring looks it up again
        // and calls it. That runs script code which can itself fail, so it gets its own protected
        // call.
        if (lua_checkstack(L, 2) && luaL_getmetafield(L, -1, "__tostring") != LUA_TNIL) {
            lua_pop(L, 1);
            lua_pushvalue(L, -1);
            auto body = [](lua_State* s) noexcept -> int {
                luaL_tolstring(s, 1, nullptr);
                return 1;
            };
            if (Protect(L, 1, 1, body) == LUA_OK && lua_type(L, -1) == LUA_TSTRING) {
                std::size_t n = 0;
                const char* s = lua_tolstring(L, -1, &n);
                message.assign(s, n);
                described = true;
            }
            lua_pop(L, 1);
        }
        if (!described) message = "(error object is a " + TypeNameAt(L, -1) + " value)";
    }
    lua_pop(L, 1);
    std::string traceback;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kTracebackKey) == LUA_TSTRING) {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        traceback.assign(s, n);
        lua_pop(L, 1);
        // Clearing the entry keeps this traceback from being attached to a later error from a call
        // made without the traceback handler.
        lua_pushnil(L);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
    } else {
        lua_pop(L, 1);
    }
    if (status == LUA_ERRERR) message = "error in error handling: " + message;
    return LuaError(std::move(message), std::move(traceback));
}

// lua_checkstack reports failure by its result and raises no Lua error, so this may be called
// outside a protected call and throws a C++ exception instead.
void NeedStack(lua_State* L, int slots) {
    if (!lua_checkstack(L, slots)) throw LuaError("Lua stack overflow");
}

// ---- frames and errors raised to Lua ----------------------------------------------------------

NativeFrame::NativeFrame(lua_State* s) : core(&CoreOf(s)), L(s), previous(core->frame) { core->frame = this; }

// Frames form a linked stack through previous, so they must be destroyed in the reverse order of
// their creation. A Lua error jumping past this destructor would leave core->frame pointing at a
// dead object.
NativeFrame::~NativeFrame() { core->frame = previous; }

void ReportHandlerError(VmCore* core, const std::exception& error) noexcept {
    try {
        // Only the first handler error of a frame is held for GuardedBodyImpl to pass on to Lua.
        // Later ones, and those raised while no native call is open, are logged.
        if (core != nullptr && core->frame != nullptr && !core->frame->pendingError) {
            if (const auto* lua = dynamic_cast<const LuaError*>(&error)) {
                core->frame->pendingError.emplace(*lua);
            } else {
                core->frame->pendingError.emplace(error.what());
            }
            return;
        }
        LogLuaError(error, "Lua event handler");
    } catch (...) {
    }
}

// Building the string can run out of memory, so it happens in a protected body. The result -1 says
// that an error value is on top of the stack; nothing is raised here, so the caller's C++ objects
// can still be destroyed normally.
int PushErrorMessage(lua_State* L, std::string_view message, bool withPosition) noexcept {
    auto body = [&](lua_State* s) noexcept -> int {
        if (withPosition) {
            // Level 0 is this body, 1 the bridge's C function, 2 the Lua code calling it.
            luaL_where(s, 2);
            lua_pushlstring(s, message.data(), message.size());
            lua_concat(s, 2);
        } else {
            lua_pushlstring(s, message.data(), message.size());
        }
        return 1;
    };
    Protect(L, 0, 1, body);  // on failure the memory error is left instead
    return -1;
}

// No C++ exception passes this point, since it would otherwise have to cross Lua's own frames.
// Only a BridgeError gets the script position in front of its message; the other messages go to
// Lua as they are.
int GuardedBodyImpl(lua_State* L, GuardedBody body) noexcept {
    NativeFrame frame(L);
    int result = 0;
    try {
        result = body.run(body.self, L);
    } catch (const BridgeError& e) {
        return PushErrorMessage(L, e.what(), true);
    } catch (const LuaError& e) {
        return PushErrorMessage(L, e.Message(), false);
    } catch (const std::exception& e) {
        return PushErrorMessage(L, e.what(), false);
    } catch (...) {
        return PushErrorMessage(L, "unknown native exception", false);
    }
    // A body that returned normally can still have caused a handler to fail. The waiting error
    // then replaces the body's results.
    if (frame.pendingError) return PushErrorMessage(L, frame.pendingError->Message(), false);
    return result;
}

// ---- type names and values ------------------------------------------------------------------

std::string TypeNameAt(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type == LUA_TNONE) return "no value";
    if (type == LUA_TUSERDATA) {
        if (Box* box = BoxAt(L, index); box != nullptr && box->cls != nullptr) return ClassName(box->cls);
    }
    return lua_typename(L, type);
}

// Follows the usual Lua form with 14 significant digits. Text made only of digits and a minus sign
// gets ".0", so 3.0 becomes "3.0" and not "3", which would look like an integer. 1e15 gives
// "1e+15" and infinity gives letters, so neither gets the suffix.
std::string NumberText(lua_Number n) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::general, 14);
    std::string text(buf, r.ptr);
    if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
    return text;
}

// Scalars and strings are copied out, while tables, functions and the remaining types become
// references. Integers and floats stay apart, so 3 and 3.0 give different LuaValue types.
LuaValue ReadValue(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return {};
        case LUA_TBOOLEAN: return LuaValue(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER:
            if (lua_isinteger(L, index)) return LuaValue(static_cast<std::int64_t>(lua_tointeger(L, index)));
            return LuaValue(static_cast<double>(lua_tonumber(L, index)));
        case LUA_TSTRING: {
            std::size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            return LuaValue(std::string(s, n));
        }
        case LUA_TTABLE: return LuaValue(MakeRef<LuaTableRef>(L, index));
        case LUA_TFUNCTION: return LuaValue(MakeRef<LuaFunctionRef>(L, index));
        default: return LuaValue(MakeRef<LuaObjectRef>(L, index));
    }
}

// The range is inclusive: 2 to 4 reads three values. When last is below first the result is empty,
// and the guard keeps a negative difference from becoming a huge size.
std::vector<LuaValue> ReadValues(lua_State* L, int first, int last) {
    std::vector<LuaValue> values;
    if (last >= first) values.reserve(static_cast<std::size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) values.push_back(ReadValue(L, i));
    return values;
}

std::shared_ptr<const RefSlot> MakeRefSlot(lua_State* L, int index) {
    // A relative index such as -1 would name another value once something is pushed, so it is made
    // absolute first.
    index = lua_absindex(L, index);
    auto slot = std::make_shared<RefSlot>();
    slot->core = VmOf(L).Core();
    slot->identity = lua_topointer(L, index);
    slot->type = TypeOf(lua_type(L, index));
    NeedStack(L, 2);
    lua_pushvalue(L, index);
    int ref = LUA_NOREF;
    // luaL_ref grows the registry and can raise a memory error. The slot receives the reference
    // number only after the call has succeeded.
    auto body = [&ref](lua_State* s) noexcept -> int {
        ref = luaL_ref(s, LUA_REGISTRYINDEX);
        return 0;
    };
    int status = Protect(L, 1, 0, body);
    if (status != LUA_OK) throw TakeError(L, status);
    slot->ref = ref;
    return slot;
}

// May raise a Lua error, so it belongs inside a protected body, as in GetToStack.
void PushRef(lua_State* L, const LuaRef& ref) noexcept {
    const RefSlot* s = RefAccess::Slot(ref);
    if (s == nullptr) {
        lua_pushnil(L);
        return;
    }
    // Registry numbers have meaning only within one VM. The same number in another VM could name
    // an unrelated value, so the core is compared before the lookup.
    if (s->core.get() != &CoreOf(L) || s->core->L == nullptr) {
        luaL_error(L, "a Lua reference of another or a closed VM");
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, s->ref);
}

void PushValue(lua_State* L, const LuaValue& value) noexcept {
    switch (value.Type()) {
        case LuaType::Nil: lua_pushnil(L); break;
        case LuaType::Boolean: lua_pushboolean(L, value.AsBool() ? 1 : 0); break;
        case LuaType::Integer: lua_pushinteger(L, static_cast<lua_Integer>(value.AsInteger())); break;
        case LuaType::Number: lua_pushnumber(L, value.AsNumber()); break;
        case LuaType::String: {
            const std::string& s = value.AsString();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        default: PushRef(L, *value.AsRef()); break;
    }
}

// An empty reference throws on any thread, but the thread is checked before the VM state is read.
// A null result means the call was dropped, and callers must return without touching Lua.
lua_State* EnterRef(const LuaRef& ref, std::string_view entry) {
    const RefSlot* s = RefAccess::Slot(ref);
    if (s == nullptr) throw LuaError("empty Lua reference");
    if (!OnMainThread(entry)) return nullptr;
    if (s->core->L == nullptr) throw LuaError("VM closed");
    return s->core->ActiveState();
}

lua_State* EnterVm(const std::shared_ptr<VmCore>& core, std::string_view entry) {
    if (!OnMainThread(entry)) return nullptr;
    if (!core || core->L == nullptr) throw LuaError("VM closed");
    return core->ActiveState();
}

// ---- argument matching ---------------------------------------------------------------------

int Score(lua_State* L, int index, const ParamSpec& spec) noexcept {
    const int type = lua_type(L, index);
    const bool nil = type == LUA_TNIL || type == LUA_TNONE;
    using Kind = ParamSpec::Kind;
    switch (spec.kind) {
        case Kind::Boolean: return type == LUA_TBOOLEAN ? 100 : 0;
        case Kind::Integer:
            if (type != LUA_TNUMBER) return 0;
            if (lua_isinteger(L, index)) return 100;
            {
                lua_Number d = lua_tonumber(L, index);
                // Infinity equals its own floor, so the isfinite test is needed to keep it from
                // passing as a whole number.
                return std::isfinite(d) && d == std::floor(d) ? 40 : 0;
            }
        case Kind::Number:
            if (type != LUA_TNUMBER) return 0;
            return lua_isinteger(L, index) ? 70 : 100;
        case Kind::String:
            if (type == LUA_TSTRING) return 100;
            return type == LUA_TNUMBER ? 30 : 0;
        case Kind::Table:
            if (type == LUA_TTABLE) return 100;
            return nil && spec.nilable ? 10 : 0;
        case Kind::Function:
            if (type == LUA_TFUNCTION) return 100;
            return nil && spec.nilable ? 10 : 0;
        case Kind::Object: {
            if (nil) return spec.nilable ? 10 : 0;
            Box* box = BoxAt(L, index);
            if (box == nullptr) return 0;
            const ClassInfo* want = FindClass(L, spec.type);
            if (want == nullptr) return 0;
            int d = ClassDistance(box->cls, want);
            if (d < 0) return 0;
            // A nearer class wins: distance 0 gives 100 and distance 2 gives 98. From 50 on the
            // score stays at 50, so a distant base still ranks above nil for a nilable parameter
            // (10) and Any (5).
            return d < 50 ? 100 - d : 50;
        }
        case Kind::TypeName:
            if (type == LUA_TSTRING) return 100;
            return ClassOfTable(L, index) != nullptr ? 100 : 0;
        case Kind::Any: return 5;
    }
    return 0;
}

std::string ExpectedName(lua_State* L, const ParamSpec& spec) {
    using Kind = ParamSpec::Kind;
    switch (spec.kind) {
        case Kind::Boolean: return "boolean";
        case Kind::Integer: return "integer";
        case Kind::Number: return "number";
        case Kind::String: return "string";
        case Kind::Table: return "table";
        case Kind::Function: return "function";
        case Kind::Any: return "value";
        case Kind::TypeName: return "type name";
        case Kind::Object:
            // A type that this VM has no class for falls back to the C++ runtime's type name,
            // whose form depends on the compiler.
            if (const ClassInfo* cls = FindClass(L, spec.type)) return ClassName(cls);
            return spec.type.name();
    }
    return "value";
}

std::string SpecListText(lua_State* L, const std::vector<ParamSpec>& specs) {
    std::string text = "(";
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (i > 0) text += ", ";
        text += ExpectedName(L, specs[i]);
    }
    return text + ")";
}

ReadError Mismatch(lua_State* L, int index, std::string_view expected) {
    return ReadError{std::string(expected) + " expected, got " + TypeNameAt(L, index)};
}

ReadError Mismatch(lua_State* L, int index, const ParamSpec& spec) { return Mismatch(L, index, ExpectedName(L, spec)); }

ReadError OutOfRange(std::string_view typeName) { return ReadError{"value out of range for " + std::string(typeName)}; }

bool ReadInteger(lua_State* L, int index, std::int64_t& out, ReadError& error) {
    if (lua_type(L, index) != LUA_TNUMBER) {
        error = Mismatch(L, index, "integer");
        return false;
    }
    if (lua_isinteger(L, index)) {
        out = lua_tointeger(L, index);
        return true;
    }
    const lua_Number d = lua_tonumber(L, index);
    // The upper bound is exclusive because the largest int64 has no exact double; it would round
    // up to 2^63. Values outside these bounds must not reach the cast, where the result would be
    // undefined. So 3.0 is read as 3, while 3.5 and 2^63 fail and leave out unchanged.
    if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
        error.reason = "number has no integer representation";
        return false;
    }
    out = static_cast<std::int64_t>(d);
    return true;
}

bool ReadUInt64(lua_State* L, int index, std::uint64_t& out, ReadError& error) {
    if (lua_type(L, index) != LUA_TNUMBER) {
        error = Mismatch(L, index, "integer");
        return false;
    }
    if (lua_isinteger(L, index)) {
        // The integer -1 therefore reads as 18446744073709551615, whereas the float -1.0 is
        // refused below as out of range.
        out = static_cast<std::uint64_t>(lua_tointeger(L, index));  // bit-exact
        return true;
    }
    const lua_Number d = lua_tonumber(L, index);
    if (!std::isfinite(d) || d != std::floor(d)) {
        error.reason = "number has no integer representation";
        return false;
    }
    if (d < 0 || d >= 18446744073709551616.0) {
        error = OutOfRange("uint64");
        return false;
    }
    out = static_cast<std::uint64_t>(d);
    return true;
}

bool ReadNumber(lua_State* L, int index, double& out, ReadError& error) {
    if (lua_type(L, index) != LUA_TNUMBER) {
        error = Mismatch(L, index, "number");
        return false;
    }
    out = lua_tonumber(L, index);
    return true;
}

bool ReadString(lua_State* L, int index, std::string& out, ReadError& error) {
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING) {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, index, &n);
        out.assign(s, n);
        return true;
    }
    if (type == LUA_TNUMBER) {
        // Numbers are accepted as text, 5 as "5" and 5.0 as "5.0". The text is made without
        // lua_tolstring, which would change the argument on the stack into a string.
        out = lua_isinteger(L, index) ? std::to_string(lua_tointeger(L, index)) : NumberText(lua_tonumber(L, index));
        return true;
    }
    error = Mismatch(L, index, "string");
    return false;
}

// Accepts a class table or a type name, and writes to out only on success.
bool ReadTypeArg(lua_State* L, int index, LuaTypeArg& out, ReadError& error) {
    LuaTypeArg result;
    if (const ClassInfo* cls = ClassOfTable(L, index)) {
        result.name = cls->name;
        result.record = cls->record;
        result.type = cls->type;
        out = std::move(result);
        return true;
    }
    if (lua_type(L, index) != LUA_TSTRING) {
        error = Mismatch(L, index, "type name");
        return false;
    }
    std::size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    std::string_view name(s, n);
    // "Foo[]" becomes the name "Foo" with array set. Only one suffix is taken off, and a bare "[]"
    // is left as a name because nothing would remain of it.
    if (name.size() > 2 && name.substr(name.size() - 2) == "[]") {
        result.array = true;
        name.remove_suffix(2);
    }
    result.name = std::string(name);
    if (const ClassInfo* cls = VmOf(L).FindClass(name)) {
        result.type = cls->type;
        result.record = cls->record;
    }
    // The VM's own classes are asked first, and the registry fills in only what they left open. A
    // type still equal to void after both lookups means the name is unknown.
    if (result.record == nullptr) result.record = TypeRegistry::Find(name);
    if (result.type == typeid(void) && result.record != nullptr) result.type = *result.record->cppType;
    if (result.type == typeid(void)) {
        error.reason = "unknown type '" + result.name + "'";
        return false;
    }
    out = std::move(result);
    return true;
}

void ThrowArgError(const CallSite& site, int luaIndex, const ReadError& error) {
    // In a method call self occupies index 1, so Lua index 3 is reported as argument #2.
    const int n = site.method ? luaIndex - 1 : luaIndex;
    throw BridgeError("bad argument #" + std::to_string(n) + " to '" + std::string(site.name) + "' (" + error.reason +
                      ")");
}

void ThrowSelfError(const CallSite& site, const ReadError& error) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Such a reason already explains itself and is passed on without the "bad self" wrapping.
    if (error.reason.rfind("destroyed object", 0) == 0) throw BridgeError(error.reason);
    throw BridgeError("bad self to '" + std::string(site.name) + "' (" + error.reason + ")");
}

void ThrowTooManyArgs(const CallSite& site, int expected, int got) {
    throw BridgeError("wrong number of arguments to '" + std::string(site.name) + "' (expected " +
                      std::to_string(expected) + ", got " + std::to_string(got) + ")");
}

// ---- table helpers -------------------------------------------------------------------------

void CheckTable(const LuaValue& table, std::string_view operation) {
    if (!table.IsTable()) {
        throw LuaCastError(std::string(operation) + ": table expected, got " +
                           std::string(LuaTypeName(table.Type())));
    }
}

// Leaves the value on top of the stack for the caller to pop. The lookup honours __index, which
// may run script code and fail, so it takes place in a protected body.
void GetToStack(lua_State* L, const LuaValue& table, const LuaValue& key) {
    CheckTable(table, "Get");
    NeedStack(L, 3);
    ProtectOrThrow(
        L, 0, 1,
        [&](lua_State* s) noexcept -> int {
            PushValue(s, table);
            PushValue(s, key);
            lua_gettable(s, -2);
            return 1;
        },
        true);
}

// Expects the root table on top and needs a protected caller, as lookups can raise. For "a.b.c" it
// leaves the table at a.b on top, sets last to "c" and returns 0. If a.b is not a table it returns
// 2, counting steps from 1. A path without a dot leaves the root in place.
int WalkToParent(lua_State* L, std::string_view path, std::string_view& last) noexcept {
    std::size_t start = 0;
    int step = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        if (dot == std::string_view::npos) {
            last = path.substr(start);
            return 0;
        }
        ++step;
        const std::string_view name = path.substr(start, dot - start);
        lua_pushlstring(L, name.data(), name.size());
        lua_gettable(L, -2);
        if (lua_type(L, -1) != LUA_TTABLE) return step;
        // Drops the table just searched, so the stack holds one table however long the path is.
        lua_remove(L, -2);
        start = dot + 1;
    }
}

void ThrowPathError(std::string_view path, int badStep) {
    throw LuaCastError("SetInPath: step " + std::to_string(badStep) + " of '" + std::string(path) +
                       "' is not a table");
}

// ---- adapters --------------------------------------------------------------------------------

const LuaTableRef* AdapterTable(const LuaTableAdapter* adapter) noexcept {
    return adapter != nullptr ? &adapter->Table() : nullptr;
}

// Warns once for each pair of Lua table and function name. The record belongs to the table, so
// adapters sharing a table share it too.
void ReportMissingFunction(const LuaTableAdapter& adapter, std::string_view name) {
    lua_State* L = EnterRef(adapter.Table(), "LuaTableAdapter::Call");
    if (L == nullptr) return;
    StackKeeper keep(L);
    NeedStack(L, 2);
    const int logRef = VmOf(L).MissingLogRef();
    // Stays true if the bookkeeping fails, so a warning may be repeated but is not lost.
    bool first = true;
    auto body = [&](lua_State* s) noexcept -> int {
        luaL_checkstack(s, 6, nullptr);
        lua_rawgeti(s, LUA_REGISTRYINDEX, logRef);  // weak-keyed: table -> set of names
        PushRef(s, adapter.Table());
        lua_rawget(s, -2);
        if (lua_type(s, -1) != LUA_TTABLE) {
            lua_pop(s, 1);
            lua_newtable(s);
            PushRef(s, adapter.Table());
            lua_pushvalue(s, -2);
            // The stack is log, set, table, set at this point, so -4 is the log. Storing pops the
            // upper two and leaves log and set, the same layout as when the set already existed.
            lua_rawset(s, -4);
        }
        lua_pushlstring(s, name.data(), name.size());
        if (lua_rawget(s, -2) != LUA_TNIL) {
            first = false;
            return 0;
        }
        lua_pop(s, 1);
        lua_pushlstring(s, name.data(), name.size());
        lua_pushboolean(s, 1);
        lua_rawset(s, -3);
        return 0;
    };
    if (Protect(L, 0, 0, body) != LUA_OK) lua_pop(L, 1);
    // Logging waits until the protected call is over, so an exception from it cannot run into the
    // noexcept body.
    if (first) {
        Log::Warning("Lua: the table implementing {0} has no function '{1}'; the call is skipped",
                     adapter.InterfaceName(), name);
    }
}

}  // namespace engine::lua_detail

namespace engine {

LuaTableAdapter::LuaTableAdapter(LuaTableRef table, std::string interfaceName)
    : table_(std::move(table)), interface_(std::move(interfaceName)) {}

LuaTableAdapter::~LuaTableAdapter() = default;

}  // namespace engine
