#pragma once
// Internals of the bridge shared by its templates: the protected-call helpers, the
// userdata boxes, reference slots and the error plumbing. Not for game code.
//
// The two rules every piece of the bridge follows, because liblua is C and a Lua
// error is a longjmp:
//
// 1. "Lua context": code that may raise a Lua error (allocation, metamethods, calls,
//    luaL_error) runs either in a plain C trampoline with no live C++ objects, or
//    inside Protect(), whose body is a noexcept lambda holding only trivially
//    destructible locals across Lua API calls. Such code reports failures as Lua
//    errors, never as C++ exceptions.
// 2. "C++ context": code that builds C++ values (strings, vectors, refs) uses only
//    Lua API calls that cannot raise (type tests, reads, raw gets within the stack
//    space it checked), and reports failures as C++ exceptions. The exported-member
//    bodies catch every exception and turn it into a Lua error in their trampoline,
//    after all C++ objects are gone.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/lua/LuaError.h"
#include "engine/lua/LuaValue.h"

namespace engine {

class LuaVm;
class Object;

namespace lua_detail {

struct ClassInfo;
struct NativeFrame;

// State shared by a VM and every reference to it; outlives both.
struct VmCore {
    lua_State* L = nullptr;  // the main state; null once the VM is closed
    LuaVm* vm = nullptr;
    NativeFrame* frame = nullptr;  // innermost exported call in progress
    std::string warning;           // a warning being assembled from pieces
    bool warningsOn = true;
    // The state to run native-started work on: the coroutine of the innermost
    // exported call in progress, else the main state.
    lua_State* ActiveState() const;
};

// A registry slot; released (when the VM is still open) with the last reference.
struct RefSlot {
    std::shared_ptr<VmCore> core;
    int ref = LUA_NOREF;
    const void* identity = nullptr;
    LuaType type = LuaType::Nil;
    ~RefSlot();
};

struct RefAccess {
    static const RefSlot* Slot(const LuaRef& r) { return r.slot_.get(); }
    template <class R>
    static R Make(std::shared_ptr<const RefSlot> slot) {
        R r;
        r.slot_ = std::move(slot);
        return r;
    }
};

// The VM owning a state (its main state or one of its coroutines).
inline LuaVm& VmOf(lua_State* L) noexcept { return **static_cast<LuaVm**>(lua_getextraspace(L)); }
VmCore& CoreOf(lua_State* L) noexcept;

// Gate of native entry points: false, after an error in the log (and an assertion in
// debug builds), when called from a thread other than the main thread.
bool OnMainThread(std::string_view entry) noexcept;

// ---- protected calls ----------------------------------------------------------------

struct ProtectedBody {
    void* self;
    int (*run)(void* self, lua_State* L) noexcept;
};

// Status returned when not even the stack space for the call could be had.
inline constexpr int kStackFailure = -1;

int ProtectedCall(lua_State* L, int nargs, int nresults, ProtectedBody body, bool traceback) noexcept;

// Runs fn(L) under lua_pcall. fn sees the top `nargs` values as its stack (1..nargs)
// and returns how many of its top values are results; `nresults` of them (or all,
// LUA_MULTRET) are left in their place. On failure the error value is left instead
// (nothing for kStackFailure). With `traceback` a message handler records the Lua
// traceback for TakeError. fn follows the Lua-context rule; it must not throw.
template <class F>
int Protect(lua_State* L, int nargs, int nresults, F&& fn, bool traceback = false) noexcept {
    using Fn = std::remove_reference_t<F>;
    ProtectedBody body{const_cast<void*>(static_cast<const void*>(std::addressof(fn))),
                       [](void* self, lua_State* s) noexcept -> int { return (*static_cast<Fn*>(self))(s); }};
    return ProtectedCall(L, nargs, nresults, body, traceback);
}

// The error of a failed protected call as a LuaError; pops the error value.
LuaError TakeError(lua_State* L, int status);

template <class F>
void ProtectOrThrow(lua_State* L, int nargs, int nresults, F&& fn, bool traceback = false) {
    int status = Protect(L, nargs, nresults, fn, traceback);
    if (status != LUA_OK) throw TakeError(L, status);
}

// Restores the stack top when leaving a native entry point.
class StackKeeper {
public:
    explicit StackKeeper(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackKeeper() { lua_settop(L_, top_); }
    StackKeeper(const StackKeeper&) = delete;
    StackKeeper& operator=(const StackKeeper&) = delete;

private:
    lua_State* L_;
    int top_;
};

// Stack space for native work; throws LuaError when it cannot be had.
void NeedStack(lua_State* L, int slots);

// ---- errors raised to Lua ---------------------------------------------------------------

// An error found by the bridge itself (bad argument, unknown member, destroyed
// object). Raised to Lua with the position of the calling Lua code in front.
class BridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a Lua value could not be read as a native value ("integer expected, got string").
struct ReadError {
    std::string reason;
};

// One exported call in progress (see ReportHandlerError).
struct NativeFrame {
    explicit NativeFrame(lua_State* L);
    ~NativeFrame();
    NativeFrame(const NativeFrame&) = delete;
    NativeFrame& operator=(const NativeFrame&) = delete;

    VmCore* core;
    lua_State* L;
    NativeFrame* previous;
    std::optional<LuaError> pendingError;  // the first error of a Lua event handler run meanwhile
};

// An error of a Lua handler run by an engine event. During an exported call (a script
// raised the event through a member) the first one is kept and raised to that script
// when the call returns; otherwise it is logged.
void ReportHandlerError(VmCore* core, const std::exception& error) noexcept;

struct GuardedBody {
    void* self;
    int (*run)(void* self, lua_State* L);
};

// Runs a body (C++ context) for a trampoline inside a NativeFrame and a try block:
// returns the body's result count, or -1 with an error value on the top of the stack
// made from whatever it threw (or from a pending handler error).
int GuardedBodyImpl(lua_State* L, GuardedBody body) noexcept;
// Pushes an error message (with the calling Lua position in front when asked); when
// even that fails the memory error is left instead. Returns -1.
int PushErrorMessage(lua_State* L, std::string_view message, bool withPosition) noexcept;

template <class F>
int Guarded(lua_State* L, F&& fn) noexcept {
    using Fn = std::remove_reference_t<F>;
    GuardedBody body{const_cast<void*>(static_cast<const void*>(std::addressof(fn))),
                     [](void* self, lua_State* s) -> int { return (*static_cast<Fn*>(self))(s); }};
    return GuardedBodyImpl(L, body);
}

// The C entry of a body: raises the error value the body left, with no C++ object alive.
template <int (*Body)(lua_State*) noexcept>
int Trampoline(lua_State* L) {
    int n = Body(L);
    if (n < 0) return lua_error(L);
    return n;
}

// ---- type names and values ----------------------------------------------------------------

// "no value", "nil", "boolean", "number", "string", "table", "function", the class
// name of bridge userdata, "userdata", "thread".
std::string TypeNameAt(lua_State* L, int index);
// Lua's text of a number ("%.14g" for floats, with ".0" when it reads as an integer).
std::string NumberText(lua_Number n);

// Reads any value (C++ context).
LuaValue ReadValue(lua_State* L, int index);
std::vector<LuaValue> ReadValues(lua_State* L, int first, int last);
// A reference to the value at index (C++ context). R = LuaTableRef, LuaFunctionRef or LuaObjectRef.
std::shared_ptr<const RefSlot> MakeRefSlot(lua_State* L, int index);
template <class R>
R MakeRef(lua_State* L, int index) {
    return RefAccess::Make<R>(MakeRefSlot(L, index));
}
// Pushes a value (Lua context): raises for a reference of another or a closed VM.
void PushValue(lua_State* L, const LuaValue& value) noexcept;
void PushRef(lua_State* L, const LuaRef& ref) noexcept;
// The state to use for an operation on `ref`; throws LuaError when the ref is empty or
// its VM is closed, null when called off the main thread (already logged).
lua_State* EnterRef(const LuaRef& ref, std::string_view entry);

// ---- userdata boxes ---------------------------------------------------------------------

enum class BoxKind : std::uint8_t { Value, Shared, Weak, Handle, Raw, View, Event };

// What a bridge userdata holds. The userdata memory starts with a BoxHeader, followed
// by the box object itself; __gc runs the box's destructor.
struct Box {
    Box(const ClassInfo* c, BoxKind k) : cls(c), kind(k) {}
    virtual ~Box() = default;
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    // The object as a pointer to cls's C++ type; null once it is gone.
    virtual void* Get() const noexcept = 0;
    // The owning pointer of shared objects (aliasing Get()); empty for other kinds.
    virtual std::shared_ptr<void> Owner() const noexcept { return {}; }
    // Identity for ==: the complete object (or, for engine objects, the instance id).
    virtual std::uintptr_t Identity() const noexcept { return reinterpret_cast<std::uintptr_t>(Get()); }

    const ClassInfo* cls;
    BoxKind kind;
};

inline constexpr std::uint64_t kBoxMagic = 0x7a616e4c75614278ull;  // "zanLuaBx"

struct BoxHeader {
    std::uint64_t magic;
    Box* box;
};

// The box of a bridge userdata at index, else null (not ours, or already collected).
inline Box* BoxAt(lua_State* L, int index) noexcept {
    if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
    if (lua_rawlen(L, index) < sizeof(BoxHeader)) return nullptr;
    BoxHeader h;
    std::memcpy(&h, lua_touserdata(L, index), sizeof h);
    return h.magic == kBoxMagic ? h.box : nullptr;
}

// Lua context. Pushes a new userdata holding B(args...) with `uservalues` user values and
// the metatable at `metatableIndex` (absolute). Raises when memory runs out (also when
// constructing B throws).
template <class B, class... A>
B* NewBox(lua_State* L, int metatableIndex, int uservalues, A&&... args) noexcept {
    const std::size_t size = sizeof(BoxHeader) + alignof(B) + sizeof(B);
    void* mem = lua_newuserdatauv(L, size, uservalues);
    BoxHeader h{kBoxMagic, nullptr};
    std::memcpy(mem, &h, sizeof h);
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mem) + sizeof(BoxHeader);
    at = (at + alignof(B) - 1) & ~(std::uintptr_t(alignof(B)) - 1);
    B* box = nullptr;
    try {
        box = ::new (reinterpret_cast<void*>(at)) B(std::forward<A>(args)...);
    } catch (...) {
        box = nullptr;
    }
    if (box == nullptr) {
        luaL_error(L, "not enough memory");
        return nullptr;
    }
    h.box = box;
    std::memcpy(mem, &h, sizeof h);
    lua_pushvalue(L, metatableIndex);
    lua_setmetatable(L, -2);
    return box;
}

template <class T>
struct ValueBox final : Box {
    template <class... A>
    ValueBox(const ClassInfo* c, A&&... args) : Box(c, BoxKind::Value), value(std::forward<A>(args)...) {}
    void* Get() const noexcept override { return const_cast<T*>(&value); }
    T value;
};

struct SharedBox final : Box {
    // Shares ownership with `owner` and points at `object` (of cls's type).
    template <class U>
    SharedBox(const ClassInfo* c, const std::shared_ptr<U>& owner, void* object, const void* complete)
        : Box(c, BoxKind::Shared), ptr(owner, object), identity(complete) {}
    void* Get() const noexcept override { return ptr.get(); }
    std::shared_ptr<void> Owner() const noexcept override { return ptr; }
    std::uintptr_t Identity() const noexcept override { return reinterpret_cast<std::uintptr_t>(identity); }
    std::shared_ptr<void> ptr;
    const void* identity;
};

// An object owned elsewhere; reads as gone once its owners let it go. `complete`: the
// class is the object's dynamic class, reached through the complete object.
template <class U>
struct WeakBox final : Box {
    WeakBox(const ClassInfo* c, const std::weak_ptr<U>& p, bool complete, const void* id)
        : Box(c, BoxKind::Weak), ptr(p), useComplete(complete), identity(id) {}
    // The pointer stays valid while the owners keep the object, as a Handle target does.
    void* Get() const noexcept override {
        std::shared_ptr<U> p = ptr.lock();
        if (!p) return nullptr;
        if constexpr (std::is_polymorphic_v<U>) {
            if (useComplete) return const_cast<void*>(dynamic_cast<const void*>(p.get()));
        }
        return const_cast<std::remove_const_t<U>*>(p.get());
    }
    std::shared_ptr<void> Owner() const noexcept override {
        std::shared_ptr<U> p = ptr.lock();
        return p ? std::shared_ptr<void>(p, Get()) : nullptr;
    }
    std::uintptr_t Identity() const noexcept override { return reinterpret_cast<std::uintptr_t>(identity); }
    std::weak_ptr<U> ptr;
    bool useComplete;
    const void* identity;
};

// An object that lives as long as the process (singletons, static services).
struct RawBox final : Box {
    RawBox(const ClassInfo* c, void* p, const void* complete) : Box(c, BoxKind::Raw), ptr(p), identity(complete) {}
    void* Get() const noexcept override { return ptr; }
    std::uintptr_t Identity() const noexcept override { return reinterpret_cast<std::uintptr_t>(identity); }
    void* ptr;
    const void* identity;
};

// ---- classes ----------------------------------------------------------------------------

// The class exported for a C++ type, or null.
const ClassInfo* FindClass(lua_State* L, std::type_index type) noexcept;
// The class of an exported class table at index, or null.
const ClassInfo* ClassOfTable(lua_State* L, int index) noexcept;
const std::string& ClassName(const ClassInfo* cls) noexcept;
// `from` is `to` or derives from it: the number of steps, else -1.
int ClassDistance(const ClassInfo* from, const ClassInfo* to) noexcept;
// A pointer of class `from` converted to class `to` (a base); null when unrelated.
void* Upcast(void* object, const ClassInfo* from, const ClassInfo* to) noexcept;
// The dynamic class of a polymorphic object, else `fallback`.
const ClassInfo* DynamicClass(lua_State* L, const std::type_info& dynamicType, const ClassInfo* fallback) noexcept;

// Lua context: pushes the metatable of instances of cls (created on first use).
void PushMetatable(lua_State* L, const ClassInfo* cls) noexcept;

// The object of class `want` (or derived) at index, as a pointer of `want`'s type.
// Null with `error` set when the value is not such an object or it is gone. Nil gives
// null with no error. C++ context, never raises.
void* ObjectAt(lua_State* L, int index, const ClassInfo* want, ReadError* error);

// Lua context. Native objects: engine objects by handle (one userdata per object);
// shared, weak and process-lifetime objects by pointer (one userdata per object, kept
// in a weak cache by the complete object's address); value copies always fresh.
void PushEngineObject(lua_State* L, Object* object, const std::type_info& staticType) noexcept;
// Pushes the cached userdata of the object at `complete` (of class cls or derived) and
// returns true, or pushes nothing and returns false.
bool PushCachedPointer(lua_State* L, const void* complete, const ClassInfo* cls) noexcept;
// Caches the userdata on the top of the stack for the object at `complete`, unless
// another live object of that address is cached.
void CachePointer(lua_State* L, const void* complete) noexcept;
void PushRawObject(lua_State* L, void* ptr, const void* complete, const ClassInfo* cls) noexcept;
[[noreturn]] void RaiseNotExported(lua_State* L, const std::type_info& type) noexcept;

// Metamethods of event proxies and the finalizer of every box.
int EventIndexEntry(lua_State* L) noexcept;
int EventToStringEntry(lua_State* L) noexcept;
int BoxGcEntry(lua_State* L);

}  // namespace lua_detail
}  // namespace engine
