#pragma once
// Export of native classes to Lua.
//
// Each exported class has one descriptor (its members by name) and one metatable,
// and is published as a global class table:
//
//     vm.Class<Gun>("Gun")
//         .Base<Weapon>()                              // Weapon's members too (export Weapon first)
//         .Constructor<int>()                          // Gun.new(5)
//         .Method("Fire", &Gun::Fire)                  // gun:Fire(...)
//         .Method("Fire", &Gun::FireAt)                // an overload, picked by argument count and type
//         .Static("Find", &Gun::Find)                  // Gun.Find(...)
//         .ReadOnly("ammo", &Gun::Ammo)                // gun.ammo
//         .Property("speed", &Gun::Speed, &Gun::SetSpeed)  // gun.speed, gun.speed = 2
//         .Field("name", &Gun::name)                   // a data member, read-write
//         .Event("fired", &Gun::fired)                 // gun.fired:Add(fn), gun.fired:Remove(fn)
//         .Singleton(&Gun::Instance)                   // Gun.Instance
//         .Commit();                                   // false (and an error in the log) when refused
//
// Methods take a member function pointer or any callable whose first parameter is the
// object (T&, const T& or T*); statics any callable. Getters are member functions, data
// member pointers or callables taking the object; setters member functions, data member
// pointers or callables (object, value).
//
// Rules:
// - `obj.m` reads and `obj.m = v` writes; reading or writing an unknown member, or
//   writing a read-only one, is a Lua error naming the class and the member. Class
//   tables hold the static members, the constructor `new` and the methods.
// - Overloads resolve by argument count, then by Lua type: nil fits any reference,
//   integer before number, userdata by class (derived classes fit, the closest wins).
//   Two overloads of one member that no arguments can tell apart make Commit fail.
// - `==` on objects means the same object; value types (Value()) compare their values.
//   `tostring` gives the class and the name of engine objects.
// - Calling a member of a destroyed engine object raises "destroyed object <Class>".
// - Reflected records (Fields()) expose every field of their field table, read-write.
//   Nested records, records behind pointer fields and elements of arrays of records
//   read as views resolved on every access (they read as destroyed once the record or
//   the element is gone); assigning a record copies it in, assigning a shared record
//   to a pointer field shares it, assigning a table to an array field replaces the
//   array (a bad element leaves it unchanged). JSON tree fields are read-only.
// - Events: engine::Event<A...> members appear as objects with Add(fn) and Remove(fn).
//   Add twice runs the function twice; Remove takes out the last equal function and
//   ignores an absent one. A raise runs the handlers present when it starts. A Lua
//   handler that raises is reported and the rest still run; when a script raised the
//   event through an exported member, the first such error is raised to that script
//   when the member returns, else it is logged.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/lua/LuaConvert.h"

namespace engine {

enum class LuaMemberKind : std::uint8_t {
    Method,
    StaticMethod,
    Field,
    ReadOnlyField,
    StaticField,
    ReadOnlyStaticField,
    Event,
    StaticEvent,
    Constructor,
};

// Short notation: "I", "S", "F", "F R", "S F", "S F R", "E", "S E", "C".
std::string_view LuaMemberKindCode(LuaMemberKind kind);

struct LuaMemberInfo {
    std::string name;
    LuaMemberKind kind;
    std::string declaringClass;
};

enum class LuaOperator : std::uint8_t { Add, Sub, Mul, Div, Unm, Lt, Le };

namespace lua_detail {

struct Overload {
    std::vector<ParamSpec> params;
    std::function<int(lua_State*, const CallSite&)> invoke;
};

struct FunctionInfo {
    std::string qualifiedName;  // "Class.Member"
    bool method = false;        // argument 1 is the object
    bool ignoreExtra = false;   // metamethods: a spare operand may follow
    std::vector<Overload> overloads;
    int closureRef = LUA_NOREF;

    // Picks the overload for the arguments on the stack and calls it (C++ context).
    int Call(lua_State* L) const;
};

// A key identifying a Lua function inside engine delegates.
struct LuaFunctionKey {
    const void* identity = nullptr;
    const void* core = nullptr;
    bool operator==(const LuaFunctionKey&) const = default;
};
LuaFunctionKey KeyOf(const LuaFunctionRef& fn);
VmCore* CoreOfRef(const LuaFunctionRef& fn);

struct EventOps {
    // The engine::Event<A...> of an object (a pointer of the declaring class; null for
    // static events).
    std::function<void*(void* self)> access;
    void (*add)(void* event, const LuaFunctionRef& fn) = nullptr;
    bool (*remove)(void* event, const LuaFunctionKey& key) = nullptr;
};

struct Member {
    std::string name;
    LuaMemberKind kind = LuaMemberKind::Method;
    const ClassInfo* owner = nullptr;
    std::unique_ptr<FunctionInfo> function;                         // methods, statics, constructors
    std::function<int(lua_State*, void* self)> get;                 // fields (self null for statics)
    std::function<void(lua_State*, void* self, int valueIndex)> set;  // writable fields
    std::unique_ptr<EventOps> event;                                // events
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;         // a pointer of this class -> of the base
    void* (*fromObject)(Object*) = nullptr;   // engine objects: Object* -> this class
    const TypeInfo* record = nullptr;         // reflected fields
    bool valueType = false;
    bool (*equals)(const void*, const void*) = nullptr;
    std::function<std::string(const void*)> toString;
    std::map<std::string, std::unique_ptr<Member>, std::less<>> members;
    std::map<std::string, std::unique_ptr<FunctionInfo>, std::less<>> operators;  // "__add", ...
    bool published = false;  // has a global class table
    int metatableRef = LUA_NOREF;
    int classTableRef = LUA_NOREF;

    // The member of that name here or in a base; `level` gets the class declaring it.
    const Member* FindMember(std::string_view memberName, const ClassInfo** level) const;
};

// A class definition being built, applied by Commit.
struct PendingClass {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    void* (*toBase)(void*) = nullptr;
    void* (*fromObject)(Object*) = nullptr;
    const TypeInfo* record = nullptr;
    bool valueType = false;
    bool (*equals)(const void*, const void*) = nullptr;
    std::function<std::string(const void*)> toString;
    std::vector<std::unique_ptr<Member>> members;  // overloads of one name may come in several entries
    std::vector<std::pair<std::string, std::unique_ptr<FunctionInfo>>> operators;
    std::vector<std::string> errors;
};

bool CommitClass(LuaVm& vm, PendingClass& pending);

template <class T, class... A>
struct EventGlue {
    struct Handler {
        LuaFunctionRef function;
        void operator()(A... args) const {
            // A handler whose VM has closed stays listed in engine events that outlive
            // the VM (static events); it does nothing from then on.
            if (!function.IsValid()) return;
            try {
                function.Call(args...);
            } catch (const std::exception& e) {
                ReportHandlerError(CoreOfRef(function), e);
            }
        }
    };
    static void Add(void* event, const LuaFunctionRef& fn) {
        static_cast<::engine::Event<A...>*>(event)->Add(
            Delegate<void(A...)>::WithKey(KeyOf(fn), Handler{fn}));
    }
    static bool Remove(void* event, const LuaFunctionKey& key) {
        return static_cast<::engine::Event<A...>*>(event)->Remove(Delegate<void(A...)>::WithKey(key, [](A...) {}));
    }
};

template <class E>
struct EventTraits;
template <class... A>
struct EventTraits<::engine::Event<A...>> {
    template <class T>
    using Glue = EventGlue<T, A...>;
};

template <bool HasSelf, class F>
Overload MakeOverload(F fn) {
    Overload o;
    o.params = LuaParamsOf<HasSelf, F>();
    o.invoke = [fn](lua_State* L, const CallSite& site) mutable -> int { return CallNative<HasSelf>(L, site, fn); };
    return o;
}

// Calls f(x...) and pushes its result (C++ context); returns the count.
template <class F, class... X>
int CallAndPush(lua_State* L, F& f, X&&... x) {
    using R = decltype(f(std::forward<X>(x)...));
    std::tuple<> none;
    if constexpr (std::is_void_v<R>) {
        f(std::forward<X>(x)...);
        return 0;
    } else if constexpr (std::is_reference_v<R>) {
        R r = f(std::forward<X>(x)...);
        return PushCallResults<R>(L, &r, none, std::index_sequence<>{});
    } else {
        R r = f(std::forward<X>(x)...);
        return PushCallResults<R>(L, &r, none, std::index_sequence<>{});
    }
}

template <class V>
void ReadSetterValue(lua_State* L, int index, std::string_view qualified, typename LuaConv<V>::Storage& out) {
    ReadError e;
    if (!LuaConv<V>::Read(L, index, out, e)) {
        throw BridgeError("bad value for '" + std::string(qualified) + "' (" + e.reason + ")");
    }
}

}  // namespace lua_detail

template <class T>
class LuaClassBuilder {
public:
    LuaClassBuilder(LuaVm& vm, std::string name) : vm_(&vm) {
        pending_.name = std::move(name);
        pending_.type = typeid(T);
        if constexpr (std::is_base_of_v<Object, T>) {
            pending_.fromObject = [](Object* o) -> void* { return static_cast<T*>(o); };
        }
        if constexpr (kLuaValueType<T>) Value();
    }

    // Members of B become members of T. B must be exported before T is committed.
    template <class B>
    LuaClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>: B is not a base of the class");
        pending_.baseType = typeid(B);
        pending_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

    // Copied in and out of Lua; == compares values; tostring uses ToString() when T has it.
    LuaClassBuilder& Value() {
        pending_.valueType = true;
        if constexpr (std::equality_comparable<T>) {
            pending_.equals = [](const void* a, const void* b) {
                return *static_cast<const T*>(a) == *static_cast<const T*>(b);
            };
        }
        if constexpr (requires(const T& t) {
                          { t.ToString() } -> std::convertible_to<std::string>;
                      }) {
            pending_.toString = [](const void* p) { return static_cast<const T*>(p)->ToString(); };
        }
        return *this;
    }

    // Every field of T's reflection field table, as read-write members.
    LuaClassBuilder& Fields()
        requires Reflected<T>
    {
        pending_.record = &TypeInfoOf<T>();
        return *this;
    }

    template <class F>
    LuaClassBuilder& Method(std::string name, F f) {
        if constexpr (std::is_member_function_pointer_v<F>) {
            return AddFunction(std::move(name), LuaMemberKind::Method,
                               lua_detail::MakeOverload<true>(lua_detail::MemberCallable<F>{f}));
        } else {
            return AddFunction(std::move(name), LuaMemberKind::Method, lua_detail::MakeOverload<true>(std::move(f)));
        }
    }

    template <class F>
    LuaClassBuilder& Static(std::string name, F f) {
        return AddFunction(std::move(name), LuaMemberKind::StaticMethod, lua_detail::MakeOverload<false>(std::move(f)));
    }

    // Class.new(args...): a value copy for value types, else a shared object.
    template <class... A>
    LuaClassBuilder& Constructor() {
        if constexpr (kLuaValueType<T>) {
            return Constructor([](A... args) { return T(args...); });
        } else {
            return Constructor([](A... args) { return std::make_shared<T>(args...); });
        }
    }
    // Class.new(args...) through a factory; what it returns is pushed as usual.
    template <class F>
    LuaClassBuilder& Constructor(F factory) {
        return AddFunction("new", LuaMemberKind::Constructor, lua_detail::MakeOverload<false>(std::move(factory)));
    }

    template <class G>
    LuaClassBuilder& ReadOnly(std::string name, G getter) {
        auto m = NewMember(std::move(name), LuaMemberKind::ReadOnlyField);
        m->get = MakeGetter(std::move(getter));
        return Add(std::move(m));
    }

    template <class G, class S>
    LuaClassBuilder& Property(std::string name, G getter, S setter) {
        auto m = NewMember(std::move(name), LuaMemberKind::Field);
        m->get = MakeGetter(std::move(getter));
        m->set = MakeSetter(std::move(setter), QualifiedName(m->name));
        return Add(std::move(m));
    }

    // A read-write data member (of T or a base).
    template <class V, class C>
        requires std::is_base_of_v<C, T>
    LuaClassBuilder& Field(std::string name, V C::*member) {
        return Property(std::move(name), member, member);
    }

    // Static properties: getter(), setter(value); or a pointer to a variable.
    template <class G>
    LuaClassBuilder& StaticReadOnly(std::string name, G getter) {
        auto m = NewMember(std::move(name), LuaMemberKind::ReadOnlyStaticField);
        m->get = MakeStaticGetter(std::move(getter));
        return Add(std::move(m));
    }
    template <class G, class S>
    LuaClassBuilder& StaticProperty(std::string name, G getter, S setter) {
        auto m = NewMember(std::move(name), LuaMemberKind::StaticField);
        m->get = MakeStaticGetter(std::move(getter));
        m->set = MakeStaticSetter(std::move(setter), QualifiedName(m->name));
        return Add(std::move(m));
    }
    template <class V>
    LuaClassBuilder& StaticField(std::string name, V* variable) {
        return StaticProperty(std::move(name), variable, variable);
    }

    // Class.Instance: the process-lifetime instance returned by `instance` (T& or T*).
    template <class F>
    LuaClassBuilder& Singleton(F instance) {
        return StaticReadOnly("Instance", std::move(instance));
    }

    // An engine::Event<A...> of the object: a data member pointer, or a callable taking
    // the object and returning the event by reference.
    template <class E>
    LuaClassBuilder& Event(std::string name, E accessor) {
        auto m = NewMember(std::move(name), LuaMemberKind::Event);
        m->event = std::make_unique<lua_detail::EventOps>();
        using Ev = EventTypeOf<E>;
        using Glue = typename lua_detail::EventTraits<Ev>::template Glue<T>;
        if constexpr (std::is_member_object_pointer_v<E>) {
            m->event->access = [accessor](void* self) -> void* { return &(static_cast<T*>(self)->*accessor); };
        } else {
            m->event->access = [accessor](void* self) mutable -> void* {
                return &accessor(*static_cast<T*>(self));
            };
        }
        m->event->add = &Glue::Add;
        m->event->remove = &Glue::Remove;
        return Add(std::move(m));
    }

    // A static engine::Event<A...>: a pointer to it, or a callable returning it by reference.
    template <class E>
    LuaClassBuilder& StaticEvent(std::string name, E accessor) {
        auto m = NewMember(std::move(name), LuaMemberKind::StaticEvent);
        m->event = std::make_unique<lua_detail::EventOps>();
        if constexpr (std::is_pointer_v<E>) {
            using Ev = std::remove_pointer_t<E>;
            using Glue = typename lua_detail::EventTraits<Ev>::template Glue<T>;
            m->event->access = [accessor](void*) -> void* { return accessor; };
            m->event->add = &Glue::Add;
            m->event->remove = &Glue::Remove;
        } else {
            using Ev = std::remove_cvref_t<decltype(accessor())>;
            using Glue = typename lua_detail::EventTraits<Ev>::template Glue<T>;
            m->event->access = [accessor](void*) mutable -> void* { return &accessor(); };
            m->event->add = &Glue::Add;
            m->event->remove = &Glue::Remove;
        }
        return Add(std::move(m));
    }

    // A metamethod (arithmetic and comparisons); overloads as for members.
    template <class F>
    LuaClassBuilder& Operator(LuaOperator op, F f) {
        auto fn = std::make_unique<lua_detail::FunctionInfo>();
        fn->qualifiedName = pending_.name + "." + std::string(OperatorName(op));
        fn->ignoreExtra = op == LuaOperator::Unm;
        fn->overloads.push_back(lua_detail::MakeOverload<false>(std::move(f)));
        pending_.operators.emplace_back(std::string(OperatorName(op)), std::move(fn));
        return *this;
    }

    LuaClassBuilder& ToString(std::function<std::string(const T&)> text) {
        pending_.toString = [text = std::move(text)](const void* p) { return text(*static_cast<const T*>(p)); };
        return *this;
    }

    // Applies the definition: the class (or the members added to an existing class) and
    // its global class table. False, with the reasons in the log, when refused.
    bool Commit() { return lua_detail::CommitClass(*vm_, pending_); }

private:
    template <class E>
    static auto EventTypeHelper() {
        if constexpr (std::is_member_object_pointer_v<E>) {
            return std::type_identity<std::remove_cvref_t<decltype(std::declval<T&>().*std::declval<E>())>>{};
        } else {
            return std::type_identity<std::remove_cvref_t<decltype(std::declval<E&>()(std::declval<T&>()))>>{};
        }
    }
    template <class E>
    using EventTypeOf = typename decltype(EventTypeHelper<E>())::type;

    static std::string_view OperatorName(LuaOperator op) {
        switch (op) {
            case LuaOperator::Add: return "__add";
            case LuaOperator::Sub: return "__sub";
            case LuaOperator::Mul: return "__mul";
            case LuaOperator::Div: return "__div";
            case LuaOperator::Unm: return "__unm";
            case LuaOperator::Lt: return "__lt";
            case LuaOperator::Le: return "__le";
        }
        return "__add";
    }

    std::string QualifiedName(std::string_view member) const { return pending_.name + "." + std::string(member); }

    std::unique_ptr<lua_detail::Member> NewMember(std::string name, LuaMemberKind kind) {
        auto m = std::make_unique<lua_detail::Member>();
        m->name = std::move(name);
        m->kind = kind;
        return m;
    }

    LuaClassBuilder& Add(std::unique_ptr<lua_detail::Member> m) {
        pending_.members.push_back(std::move(m));
        return *this;
    }

    LuaClassBuilder& AddFunction(std::string name, LuaMemberKind kind, lua_detail::Overload overload) {
        auto m = NewMember(std::move(name), kind);
        m->function = std::make_unique<lua_detail::FunctionInfo>();
        m->function->qualifiedName = QualifiedName(m->name);
        m->function->method = kind == LuaMemberKind::Method;
        m->function->overloads.push_back(std::move(overload));
        return Add(std::move(m));
    }

    template <class G>
    static auto AsCallable(G g) {
        if constexpr (std::is_member_object_pointer_v<G>) {
            using V = std::remove_cvref_t<decltype(std::declval<T&>().*g)>;
            return [g](T& self) -> V { return self.*g; };
        } else if constexpr (std::is_member_function_pointer_v<G>) {
            return lua_detail::MemberCallable<G>{g};
        } else {
            return g;
        }
    }

    template <class G>
    static std::function<int(lua_State*, void*)> MakeGetter(G g) {
        return [f = AsCallable(std::move(g))](lua_State* L, void* self) mutable -> int {
            return lua_detail::CallAndPush(L, f, *static_cast<T*>(self));
        };
    }

    template <class S>
    static std::function<void(lua_State*, void*, int)> MakeSetter(S s, std::string qualified) {
        if constexpr (std::is_member_object_pointer_v<S>) {
            using V = std::remove_cvref_t<decltype(std::declval<T&>().*s)>;
            return [s, qualified](lua_State* L, void* self, int index) {
                typename LuaConv<V>::Storage v{};
                lua_detail::ReadSetterValue<V>(L, index, qualified, v);
                static_cast<T*>(self)->*s = LuaConv<V>::Pass(v);
            };
        } else {
            auto f = AsCallable(std::move(s));
            using Params = typename lua_detail::Signature<decltype(f)>::Params;
            static_assert(std::tuple_size_v<Params> == 2, "a setter takes the object and the value");
            using V = std::remove_cvref_t<std::tuple_element_t<1, Params>>;
            return [f, qualified](lua_State* L, void* self, int index) mutable {
                typename LuaConv<V>::Storage v{};
                lua_detail::ReadSetterValue<V>(L, index, qualified, v);
                f(*static_cast<T*>(self), LuaConv<V>::Pass(v));
            };
        }
    }

    template <class G>
    static std::function<int(lua_State*, void*)> MakeStaticGetter(G g) {
        if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) {
            using V = std::remove_cv_t<std::remove_pointer_t<G>>;
            return [g](lua_State* L, void*) -> int {
                auto read = [g]() -> V { return *g; };
                return lua_detail::CallAndPush(L, read);
            };
        } else {
            return [g](lua_State* L, void*) mutable -> int { return lua_detail::CallAndPush(L, g); };
        }
    }

    template <class S>
    static std::function<void(lua_State*, void*, int)> MakeStaticSetter(S s, std::string qualified) {
        if constexpr (std::is_pointer_v<S> && !std::is_function_v<std::remove_pointer_t<S>>) {
            using V = std::remove_cv_t<std::remove_pointer_t<S>>;
            return [s, qualified](lua_State* L, void*, int index) {
                typename LuaConv<V>::Storage v{};
                lua_detail::ReadSetterValue<V>(L, index, qualified, v);
                *s = LuaConv<V>::Pass(v);
            };
        } else {
            using Params = typename lua_detail::Signature<std::decay_t<S>>::Params;
            static_assert(std::tuple_size_v<Params> == 1, "a static setter takes the value");
            using V = std::remove_cvref_t<std::tuple_element_t<0, Params>>;
            return [s, qualified](lua_State* L, void*, int index) mutable {
                typename LuaConv<V>::Storage v{};
                lua_detail::ReadSetterValue<V>(L, index, qualified, v);
                s(LuaConv<V>::Pass(v));
            };
        }
    }

    LuaVm* vm_;
    lua_detail::PendingClass pending_;
};

}  // namespace engine
