#pragma once
// Reflection: ordered field tables of plain records, declared names of enumerations,
// and a registry of record types by name.
//
// A record is a plain struct with public members. Its field table is declared once,
// beside the struct and in the struct's namespace:
//
//     struct InfoData { int id = 0; };
//     ZAN_RECORD(InfoData, id)
//
//     struct GunInfo : InfoData { std::string name; float damage = 1; EGunType type{}; };
//     ZAN_RECORD_DERIVED(GunInfo, InfoData, name, damage, type)
//
// Fields are named after the members exactly as spelled. A member whose name cannot be
// the data's name is given one explicitly: ZAN_RECORD(Foo, (class_, "class"), other).
// The base's fields come first in the table (the base must be declared before).
// Supported member types: bool, 32- and 64-bit integers, float, double, std::string,
// enumerations, std::vector of any supported type, records, std::shared_ptr<record>
// (polymorphic pointers and optional records), the JSON tree (engine/json/Tree.h), the
// math values Vector2/3/4, Quaternion, Color and Rect, layers and layer masks
// (engine::LayerField, engine::LayerMaskField) and handles (engine::Handle<T>) to scene
// objects, components and assets.
//
// Components declare their field table with ZAN_COMPONENT, which also registers the
// class in engine::ComponentRegistry under the same name as its reflected type, so that
// templates, scenes and the script bridge find it by name:
//
//     class Mover : public engine::ScriptComponent {
//     public:
//         float speed = 3;
//         engine::Vector3 direction{0, 0, 1};
//         engine::Handle<engine::SceneObject> target;
//         engine::Handle<engine::Camera> view;
//         std::vector<engine::Handle<engine::AudioClip>> sounds;
//         engine::LayerMaskField hits;
//         float cached = 0;                 // not in the table: transient, never copied
//     };
//     ZAN_COMPONENT(Mover, engine::ScriptComponent, speed, direction, target, view, sounds, hits)
//
// The base's fields come first when the base was declared with ZAN_COMPONENT too; a base
// without a table (ScriptComponent, Component) contributes none.
//
// Enumerations declare their names once, in their own namespace:
//
//     enum class EGunType { Noraml = 0, Fast = 1 };
//     ZAN_ENUM(EGunType, Noraml, Fast)
//
// The names serve engine::ToText (logs), JSON reading and the scripts.
//
// Access by name, without knowing the C++ type:
//
//     const engine::TypeInfo& info = engine::TypeInfoOf<GunInfo>();   // or TypeRegistry::Find("GunInfo")
//     const engine::Field* f = info.Find("damage");                     // exact, else any letter case
//     engine::FieldValue v = f->Get(&gun);                              // double 1.0
//     f->Set(&gun, 2.5);                                                // false when the kind does not fit
//
// Everything here is type-erased behind function pointers so that the JSON reader and
// writer, the script bridge and template loading share one table per type.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Text.h"

namespace engine {

class Component;
class SceneObject;
struct Vector2;
struct Vector3;
struct Vector4;
struct Quaternion;
struct Color;
struct Rect;

// Carries a type into an overloaded function found by argument-dependent lookup.
template <class T>
struct TypeTag {
    using type = T;
};

enum class FieldKind : std::uint8_t {
    Bool,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    Enum,
    Array,    // std::vector<element>
    Record,   // a nested record held by value
    Pointer,  // std::shared_ptr<record>: polymorphic or optional
    Tree,     // engine::json::Tree, any JSON value
    Vector2,
    Vector3,
    Vector4,
    Quaternion,  // documents write it as Euler angles in degrees
    Color,
    Rect,
    Layer,      // engine::LayerField: one layer, written by name
    LayerMask,  // engine::LayerMaskField: a set of layers, written by names
    Reference,  // engine::Handle<T>: a scene object, a component or an asset
};

// The math kinds, whose values are a fixed number of floats (Quaternion: x, y, z, w).
bool IsMathKind(FieldKind kind);
// Number of floats of a math kind (0 for other kinds).
int MathFloatCount(FieldKind kind);

// One layer as a field (a plain int would read as a number).
struct LayerField {
    int value = 0;
    constexpr LayerField() = default;
    constexpr LayerField(int layer) : value(layer) {}
    constexpr operator int() const { return value; }
    bool operator==(const LayerField&) const = default;
};

// A layer mask as a field (engine::LayerMask is a plain integer).
struct LayerMaskField {
    LayerMask value = 0;
    constexpr LayerMaskField() = default;
    constexpr LayerMaskField(LayerMask mask) : value(mask) {}
    constexpr operator LayerMask() const { return value; }
    bool operator==(const LayerMaskField&) const = default;
};

// What a Handle<T> field points at.
enum class ReferenceTarget : std::uint8_t {
    Object,     // Handle<SceneObject>
    Component,  // Handle<T> with T a component class
    Asset,      // any other Object: assets (materials, clips, templates, ...)
};

// Operations on an engine::Handle<T> seen through a void pointer.
struct ReferenceOps {
    ReferenceTarget (*target)();
    // typeid(T) and T's name without namespaces.
    const std::type_info& (*targetType)();
    std::string_view (*targetName)();
    // The live target, or null.
    Object* (*get)(const void* handle);
    // Points the handle at `object` (null clears it). False, handle unchanged, when the
    // object is not a T.
    bool (*set)(void* handle, Object* object);
    // The object is a T (null is not).
    bool (*accepts)(const Object* object);
};

std::string_view FieldKindName(FieldKind kind);

// ASCII letter case is ignored; other bytes compare as they are.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// A scalar value going into or out of a field without knowing its C++ type (scripts,
// tests). Integer kinds and enumerations read as int64 (uint64 for UInt64), floats as
// double. Composite kinds read as monostate; reach them through their address.
using FieldValue = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string>;

struct TypeInfo;

struct EnumInfo {
    std::string_view name;  // the enumeration's own name, without namespaces
    std::span<const EnumEntry> entries;
    bool isUnsigned = false;

    // Exact spelling first, else the first name equal without regard to letter case.
    const EnumEntry* FindName(std::string_view text) const;
    // The first declared name of the value, or empty.
    std::string_view NameOf(long long value) const;
};

// Operations on a std::vector<element> seen through a void pointer.
struct ArrayOps {
    std::size_t (*size)(const void* array);
    // Replaces the contents with `count` default elements.
    void (*resize)(void* array, std::size_t count);
    // Element address; null for std::vector<bool>, which has no element addresses.
    void* (*at)(void* array, std::size_t index);
    // std::vector<bool> only.
    bool (*getBit)(const void* array, std::size_t index);
    void (*setBit)(void* array, std::size_t index, bool value);
};

// Operations on a std::shared_ptr<pointee> seen through a void pointer.
struct PointerOps {
    // The pointee as the declared type; null when empty.
    const void* (*get)(const void* pointer);
    // The complete object behind the pointer and its dynamic type; null when empty.
    const void* (*complete)(const void* pointer);
    const std::type_info* (*dynamicType)(const void* pointer);
    void (*reset)(void* pointer);
    // Makes the pointer share `object`, a complete instance of `objectType`. False, and
    // the pointer left unchanged, when that type is not the pointee type or derived from it.
    bool (*assign)(void* pointer, std::shared_ptr<void> object, const TypeInfo& objectType);
};

// What a field (or an array element) holds, and how to reach into it.
struct ValueType {
    FieldKind kind = FieldKind::Bool;
    const std::type_info& (*cppType)() = nullptr;
    // Integer kinds and enumerations. The setters return false when the value does not
    // fit the C++ type (the target is then unchanged).
    bool (*setSigned)(void* value, std::int64_t v) = nullptr;
    bool (*setUnsigned)(void* value, std::uint64_t v) = nullptr;
    std::int64_t (*getSigned)(const void* value) = nullptr;     // signed representations
    std::uint64_t (*getUnsigned)(const void* value) = nullptr;  // unsigned representations
    bool isUnsigned = false;
    const EnumInfo& (*enumInfo)() = nullptr;  // Enum
    const TypeInfo& (*record)() = nullptr;    // Record; Pointer: the declared pointee
    const ValueType* element = nullptr;       // Array
    const ArrayOps* array = nullptr;          // Array
    const PointerOps* pointer = nullptr;      // Pointer
    bool pointeePolymorphic = false;          // Pointer: the pointee has virtual functions
    const ReferenceOps* reference = nullptr;  // Reference
    // Copy-assignment of a whole value (every kind; null for types that cannot be copied).
    void (*copy)(void* to, const void* from) = nullptr;

    // "int32", "string", "EGunType", "GunInfo", "GunInfo[]", ... for messages.
    std::string Name() const;
};

// One entry of a field table.
struct Field {
    std::string_view name;
    const ValueType* type = nullptr;
    // Address of the member in an instance of the table's record type.
    void* (*address)(void* record) = nullptr;

    FieldKind Kind() const { return type->kind; }
    void* Address(void* record) const { return address(record); }
    const void* Address(const void* record) const { return address(const_cast<void*>(record)); }

    // The member as a T, or null when the member is not exactly a T.
    template <class T>
    T* As(void* record) const {
        return type->cppType() == typeid(T) ? static_cast<T*>(Address(record)) : nullptr;
    }
    template <class T>
    const T* As(const void* record) const {
        return type->cppType() == typeid(T) ? static_cast<const T*>(Address(record)) : nullptr;
    }

    FieldValue Get(const void* record) const;
    // False (member unchanged, reason in `error`) when the value does not suit the field.
    bool Set(void* record, const FieldValue& value, std::string* error = nullptr) const;
};

// Scalar access to a value of any scalar kind (a field's member or an array element).
FieldValue GetValue(const ValueType& type, const void* value);
bool SetValue(const ValueType& type, void* value, const FieldValue& v, std::string* error = nullptr);
// Integer kinds and enumerations from a number that must be integral and in range.
bool SetIntegerFromDouble(const ValueType& type, void* value, double v);
// A double into a float: out-of-range values become infinities rather than undefined.
float FloatFromDouble(double v);

// A record instance together with its type.
struct ObjectRef {
    void* object = nullptr;
    const TypeInfo* type = nullptr;
    explicit operator bool() const { return object != nullptr && type != nullptr; }
};

// A record type: its names, base, ordered field table and factory.
struct TypeInfo {
    std::string_view name;      // as declared, e.g. "GunInfo"
    std::string qualifiedName;  // with namespaces, e.g. "ZanGame::GunInfo"
    const TypeInfo* base = nullptr;
    void* (*toBase)(void* object) = nullptr;  // the base subobject of an instance
    const std::type_info* cppType = nullptr;
    std::size_t size = 0;
    bool polymorphic = false;
    std::vector<Field> fields;  // base fields first, then own fields, in declaration order
    // A default instance; null when the type cannot be default-constructed.
    std::shared_ptr<void> (*create)() = nullptr;

    // The field named exactly `name`, else the first whose name is equal without
    // regard to letter case; null when none.
    const Field* Find(std::string_view fieldName) const;
    const Field* FindExact(std::string_view fieldName) const;
    // This type is `other` or derives from it.
    bool IsA(const TypeInfo& other) const;
    // The `to` subobject of an instance of this type; null when `to` is not this type or a base.
    void* Upcast(void* object, const TypeInfo& to) const;
    std::shared_ptr<void> Create() const { return create ? create() : nullptr; }
    bool Same(const TypeInfo& other) const { return this == &other || *cppType == *other.cppType; }
};

// The object behind a Pointer-kind value, typed as precisely as known: its dynamic type
// when that is a registered record, else the declared pointee. Empty when null.
ObjectRef Deref(const ValueType& pointerType, const void* pointer);

// Record types by name. Records declared with ZAN_RECORD register themselves when the
// program starts; Add is idempotent for the same type.
class TypeRegistry {
public:
    // False when a different type already has the same qualified name (the first stays).
    static bool Add(const TypeInfo& type);
    // By qualified name ("ZanGame::GunInfo"), else by declared name when exactly one type
    // has it; null (and an error in the log) when the declared name is ambiguous.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(const std::type_info& type);
    static const TypeInfo* Find(std::type_index type);
    static std::vector<const TypeInfo*> All();
};

namespace reflect_detail {

template <class T>
std::string_view QualifiedName() {
    std::string_view f = __PRETTY_FUNCTION__;
    std::size_t start = f.find("T = ");
    if (start == std::string_view::npos) return "?";
    start += 4;
    std::size_t end = f.find_first_of(";]", start);
    return f.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view SimpleName(std::string_view qualified);

template <class T>
const std::type_info& CppTypeOf() {
    return typeid(T);
}

template <auto M>
struct Member {
    std::string_view name;
};

template <class T, class B, class Members>
struct RecordDecl {
    using Type = T;
    using Base = B;
    std::string_view name;
    Members members;
};

template <class T, class B, class... Ms>
RecordDecl<T, B, std::tuple<Ms...>> MakeRecordDecl(std::string_view name, Ms... members) {
    return {name, std::tuple<Ms...>(members...)};
}

template <class T>
concept IsRecord = requires { ZanRecordDecl(TypeTag<T>{}); };

template <class T>
using BaseOf = typename decltype(ZanRecordDecl(TypeTag<T>{}))::Base;

template <class T>
concept HasCustomValueType = requires {
    { ZanCustomValueType(TypeTag<T>{}) } -> std::same_as<ValueType>;
};

template <class>
inline constexpr bool kAlwaysFalse = false;

template <class T>
struct Repr {
    using type = T;
};
template <class T>
    requires std::is_enum_v<T>
struct Repr<T> {
    using type = std::underlying_type_t<T>;
};

template <class R>
constexpr bool SignedFits(std::int64_t v) {
    if constexpr (std::is_signed_v<R>) {
        return v >= static_cast<std::int64_t>(std::numeric_limits<R>::min()) &&
               v <= static_cast<std::int64_t>(std::numeric_limits<R>::max());
    } else {
        return v >= 0 && static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(std::numeric_limits<R>::max());
    }
}

template <class R>
constexpr bool UnsignedFits(std::uint64_t v) {
    return v <= static_cast<std::uint64_t>(std::numeric_limits<R>::max());
}

// An enumeration with a fixed underlying type (every scoped one, and `enum E : int`)
// holds any value of that type.
template <class E>
concept FixedEnum = std::is_enum_v<E> && requires { E{std::underlying_type_t<E>{}}; };

struct ValueRange {
    long long lo;
    long long hi;
};
// The values of an enumeration without a fixed underlying type: those of the smallest
// bit-field that holds every declared value. Other values would be undefined behaviour.
ValueRange EnumBitRange(std::span<const EnumEntry> entries);

template <class T>
bool InEnumRange(std::int64_t v) {
    if constexpr (std::is_enum_v<T> && !FixedEnum<T>) {
        static const ValueRange range = EnumBitRange(EnumEntries<T>());
        return v >= range.lo && v <= range.hi;
    } else {
        return true;
    }
}

template <class T>
bool SetSigned(void* p, std::int64_t v) {
    using R = typename Repr<T>::type;
    if (!SignedFits<R>(v) || !InEnumRange<T>(v)) return false;
    *static_cast<T*>(p) = static_cast<T>(static_cast<R>(v));
    return true;
}

template <class T>
bool SetUnsigned(void* p, std::uint64_t v) {
    using R = typename Repr<T>::type;
    if (!UnsignedFits<R>(v)) return false;
    if constexpr (std::is_enum_v<T> && !FixedEnum<T>) {
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        if (!InEnumRange<T>(static_cast<std::int64_t>(v))) return false;
    }
    *static_cast<T*>(p) = static_cast<T>(static_cast<R>(v));
    return true;
}

template <class T>
std::int64_t GetSigned(const void* p) {
    using R = typename Repr<T>::type;
    return static_cast<std::int64_t>(static_cast<R>(*static_cast<const T*>(p)));
}

template <class T>
std::uint64_t GetUnsigned(const void* p) {
    using R = typename Repr<T>::type;
    return static_cast<std::uint64_t>(static_cast<R>(*static_cast<const T*>(p)));
}

template <class T>
constexpr void SetIntegerOps(ValueType& v) {
    using R = typename Repr<T>::type;
    static_assert(!std::is_same_v<R, bool>, "bool-based enumerations are not supported");
    v.setSigned = &SetSigned<T>;
    v.setUnsigned = &SetUnsigned<T>;
    v.getSigned = &GetSigned<T>;
    v.getUnsigned = &GetUnsigned<T>;
    v.isUnsigned = std::is_unsigned_v<R>;
}

template <class T>
struct VectorTraits : std::false_type {};
template <class U>
struct VectorTraits<std::vector<U>> : std::true_type {
    using Element = U;
};

template <class T>
struct SharedPtrTraits : std::false_type {};
template <class U>
struct SharedPtrTraits<std::shared_ptr<U>> : std::true_type {
    using Element = U;
};

template <class T>
struct HandleTraits : std::false_type {};
template <class U>
struct HandleTraits<Handle<U>> : std::true_type {
    using Target = U;
};

template <class V>
struct ArrayOpsOf {
    static std::size_t Size(const void* a) { return static_cast<const V*>(a)->size(); }
    static void Resize(void* a, std::size_t n) {
        V& v = *static_cast<V*>(a);
        v.clear();
        v.resize(n);
    }
    static void* At(void* a, std::size_t i) { return std::addressof((*static_cast<V*>(a))[i]); }
    static bool GetBit(const void* a, std::size_t i) { return (*static_cast<const V*>(a))[i]; }
    static void SetBit(void* a, std::size_t i, bool b) { (*static_cast<V*>(a))[i] = b; }
    static constexpr ArrayOps Make() {
        ArrayOps ops{&Size, &Resize, nullptr, nullptr, nullptr};
        if constexpr (std::is_same_v<V, std::vector<bool>>) {
            ops.getBit = &GetBit;
            ops.setBit = &SetBit;
        } else {
            ops.at = &At;
        }
        return ops;
    }
};

template <class V>
inline constexpr ArrayOps kArrayOps = ArrayOpsOf<V>::Make();

template <class T>
const TypeInfo& TypeInfoOfRecord();

template <class X>
struct PointerOpsOf {
    using P = std::shared_ptr<X>;
    static const void* Get(const void* p) { return static_cast<const P*>(p)->get(); }
    static const void* Complete(const void* p) {
        const X* x = static_cast<const P*>(p)->get();
        if (x == nullptr) return nullptr;
        if constexpr (std::is_polymorphic_v<X>) {
            return dynamic_cast<const void*>(x);
        } else {
            return x;
        }
    }
    static const std::type_info* DynamicType(const void* p) {
        const X* x = static_cast<const P*>(p)->get();
        if (x == nullptr) return nullptr;
        return &typeid(*x);
    }
    static void Reset(void* p) { static_cast<P*>(p)->reset(); }
    static bool Assign(void* p, std::shared_ptr<void> object, const TypeInfo& objectType) {
        void* x = object ? objectType.Upcast(object.get(), TypeInfoOfRecord<X>()) : nullptr;
        if (x == nullptr) return false;
        *static_cast<P*>(p) = P(std::move(object), static_cast<X*>(x));
        return true;
    }
};

template <class X>
inline constexpr PointerOps kPointerOps{&PointerOpsOf<X>::Get, &PointerOpsOf<X>::Complete,
                                        &PointerOpsOf<X>::DynamicType, &PointerOpsOf<X>::Reset,
                                        &PointerOpsOf<X>::Assign};

template <class X>
struct ReferenceOpsOf {
    using H = Handle<X>;
    static ReferenceTarget Target() {
        // A class that derives from Component can only be complete once Component is, so
        // the test is sound even where this header sees Component only declared.
        if constexpr (std::is_same_v<X, SceneObject>) {
            return ReferenceTarget::Object;
        } else if constexpr (std::is_base_of_v<Component, X>) {
            return ReferenceTarget::Component;
        } else {
            return ReferenceTarget::Asset;
        }
    }
    static const std::type_info& TargetType() { return typeid(X); }
    static std::string_view TargetName() { return SimpleName(QualifiedName<X>()); }
    static Object* Get(const void* h) { return static_cast<const H*>(h)->Get(); }
    static bool Accepts(const Object* o) {
        static_assert(std::is_base_of_v<Object, X>, "handles point to engine objects");
        return o != nullptr && dynamic_cast<const X*>(o) != nullptr;
    }
    static bool Set(void* h, Object* o) {
        if (o == nullptr) {
            static_cast<H*>(h)->Reset();
            return true;
        }
        X* x = dynamic_cast<X*>(o);
        if (x == nullptr) return false;
        *static_cast<H*>(h) = H(x);
        return true;
    }
};

template <class X>
inline constexpr ReferenceOps kReferenceOps{&ReferenceOpsOf<X>::Target,     &ReferenceOpsOf<X>::TargetType,
                                            &ReferenceOpsOf<X>::TargetName, &ReferenceOpsOf<X>::Get,
                                            &ReferenceOpsOf<X>::Set,        &ReferenceOpsOf<X>::Accepts};

template <class T>
void CopyAssign(void* to, const void* from) {
    *static_cast<T*>(to) = *static_cast<const T*>(from);
}

template <class T>
constexpr auto CopyOf() -> void (*)(void*, const void*) {
    if constexpr (std::is_copy_assignable_v<T>) {
        return &CopyAssign<T>;
    } else {
        return nullptr;
    }
}

template <class E>
const EnumInfo& EnumInfoOf() {
    static const EnumInfo info{SimpleName(QualifiedName<E>()), EnumEntries<E>(),
                               std::is_unsigned_v<std::underlying_type_t<E>>};
    return info;
}

template <class T>
constexpr ValueType MakeValueType();

template <class T>
inline constexpr ValueType kValueType = MakeValueType<T>();

template <class T>
constexpr ValueType MakeValueType() {
    static_assert(!std::is_const_v<T> && !std::is_reference_v<T>, "fields must be plain, non-const members");
    ValueType v{};
    v.cppType = &CppTypeOf<T>;
    if constexpr (!HasCustomValueType<T>) v.copy = CopyOf<T>();
    if constexpr (std::is_same_v<T, bool>) {
        v.kind = FieldKind::Bool;
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) == 4 || sizeof(T) == 8, "integer fields are 32 or 64 bits wide");
        if constexpr (sizeof(T) == 4) {
            v.kind = std::is_signed_v<T> ? FieldKind::Int32 : FieldKind::UInt32;
        } else {
            v.kind = std::is_signed_v<T> ? FieldKind::Int64 : FieldKind::UInt64;
        }
        SetIntegerOps<T>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        v.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<T, double>) {
        v.kind = FieldKind::Double;
    } else if constexpr (std::is_same_v<T, std::string>) {
        v.kind = FieldKind::String;
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(FixedEnum<T> || HasEnumNames<T>(),
                      "give the enumeration a fixed underlying type (enum E : int) or declare its names");
        v.kind = FieldKind::Enum;
        SetIntegerOps<T>(v);
        v.enumInfo = &EnumInfoOf<T>;
    } else if constexpr (std::is_same_v<T, Vector2>) {
        v.kind = FieldKind::Vector2;
    } else if constexpr (std::is_same_v<T, Vector3>) {
        v.kind = FieldKind::Vector3;
    } else if constexpr (std::is_same_v<T, Vector4>) {
        v.kind = FieldKind::Vector4;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        v.kind = FieldKind::Quaternion;
    } else if constexpr (std::is_same_v<T, Color>) {
        v.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<T, Rect>) {
        v.kind = FieldKind::Rect;
    } else if constexpr (std::is_same_v<T, LayerField>) {
        v.kind = FieldKind::Layer;
    } else if constexpr (std::is_same_v<T, LayerMaskField>) {
        v.kind = FieldKind::LayerMask;
    } else if constexpr (HandleTraits<T>::value) {
        v.kind = FieldKind::Reference;
        v.reference = &kReferenceOps<typename HandleTraits<T>::Target>;
    } else if constexpr (VectorTraits<T>::value) {
        v.kind = FieldKind::Array;
        v.element = &kValueType<typename VectorTraits<T>::Element>;
        v.array = &kArrayOps<T>;
    } else if constexpr (SharedPtrTraits<T>::value) {
        using X = typename SharedPtrTraits<T>::Element;
        static_assert(IsRecord<X>, "shared_ptr fields point to records declared with ZAN_RECORD");
        v.kind = FieldKind::Pointer;
        v.record = &TypeInfoOfRecord<X>;
        v.pointer = &kPointerOps<X>;
        v.pointeePolymorphic = std::is_polymorphic_v<X>;
    } else if constexpr (HasCustomValueType<T>) {
        ValueType custom = ZanCustomValueType(TypeTag<T>{});
        if (custom.copy == nullptr) custom.copy = CopyOf<T>();
        return custom;
    } else if constexpr (IsRecord<T>) {
        v.kind = FieldKind::Record;
        v.record = &TypeInfoOfRecord<T>;
    } else {
        static_assert(kAlwaysFalse<T>, "unsupported field type (declare records with ZAN_RECORD first)");
    }
    return v;
}

template <class M>
struct MemberPointerTraits;
template <class C, class V>
struct MemberPointerTraits<V C::*> {
    using Class = C;
    using Value = V;
};

template <class C, auto M>
void* MemberAddress(void* record) {
    return std::addressof(static_cast<C*>(record)->*M);
}

template <class C, auto M>
Field MakeField(const Member<M>& member) {
    using V = typename MemberPointerTraits<decltype(M)>::Value;
    static_assert(!std::is_function_v<V>, "only data members can be fields");
    return Field{member.name, &kValueType<V>, &MemberAddress<C, M>};
}

template <class C, class T>
void AppendFields(std::vector<Field>& out) {
    auto decl = ZanRecordDecl(TypeTag<T>{});
    using B = typename decltype(decl)::Base;
    if constexpr (!std::is_void_v<B>) AppendFields<C, B>(out);
    std::apply([&out](const auto&... m) { (out.push_back(MakeField<C>(m)), ...); }, decl.members);
}

template <class T, class B>
void* ToBase(void* object) {
    return static_cast<B*>(static_cast<T*>(object));
}

template <class T>
std::shared_ptr<void> CreateShared() {
    return std::make_shared<T>();
}

// Reports duplicate field names of a finished table.
void CheckFields(const TypeInfo& info);

template <class T>
TypeInfo BuildRecord() {
    auto decl = ZanRecordDecl(TypeTag<T>{});
    using B = typename decltype(decl)::Base;
    TypeInfo info;
    info.name = SimpleName(decl.name);
    info.qualifiedName = std::string(QualifiedName<T>());
    info.cppType = &typeid(T);
    info.size = sizeof(T);
    info.polymorphic = std::is_polymorphic_v<T>;
    if constexpr (!std::is_void_v<B>) {
        static_assert(IsRecord<B>, "the base must be declared with ZAN_RECORD before the derived record");
        static_assert(std::is_base_of_v<B, T>, "ZAN_RECORD_DERIVED names a class that is not a base");
        info.base = &TypeInfoOfRecord<B>();
        info.toBase = &ToBase<T, B>;
    }
    AppendFields<T, T>(info.fields);
    // Engine objects (components) are created by their owners, never through the table.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> && !std::is_base_of_v<Object, T>) {
        info.create = &CreateShared<T>;
    }
    CheckFields(info);
    return info;
}

template <class T>
const TypeInfo& TypeInfoOfRecord() {
    static const TypeInfo info = BuildRecord<T>();
    return info;
}

template <class T>
bool AutoRegister() {
    return TypeRegistry::Add(TypeInfoOfRecord<T>());
}

// The base whose fields a component inherits: the declared base when it has a table,
// else none.
template <class B>
using ReflectedBase = std::conditional_t<IsRecord<B>, B, void>;

// Registers a component class under the name of its reflected type.
template <class T>
bool RegisterComponent() {
    return ComponentRegistry::Register<T>(TypeInfoOfRecord<T>().name);
}

}  // namespace reflect_detail

// The type description of any supported field type T.
template <class T>
const ValueType& ValueTypeOf() {
    return reflect_detail::kValueType<T>;
}

// The field table of a record declared with ZAN_RECORD.
template <class T>
    requires reflect_detail::IsRecord<T>
const TypeInfo& TypeInfoOf() {
    return reflect_detail::TypeInfoOfRecord<T>();
}

// The declared names of an enumeration (or none).
template <class E>
    requires std::is_enum_v<E>
const EnumInfo& EnumInfoOf() {
    return reflect_detail::EnumInfoOf<E>();
}

template <class T>
concept Reflected = reflect_detail::IsRecord<T>;

}  // namespace engine

// ---- declaration macros --------------------------------------------------------------

#define ZAN_PP_CAT(a, b) ZAN_PP_CAT_I(a, b)
#define ZAN_PP_CAT_I(a, b) a##b
#define ZAN_PP_PARENS ()
#define ZAN_PP_EXPAND(...) ZAN_PP_EXPAND4(ZAN_PP_EXPAND4(ZAN_PP_EXPAND4(ZAN_PP_EXPAND4(__VA_ARGS__))))
#define ZAN_PP_EXPAND4(...) ZAN_PP_EXPAND3(ZAN_PP_EXPAND3(ZAN_PP_EXPAND3(ZAN_PP_EXPAND3(__VA_ARGS__))))
#define ZAN_PP_EXPAND3(...) ZAN_PP_EXPAND2(ZAN_PP_EXPAND2(ZAN_PP_EXPAND2(ZAN_PP_EXPAND2(__VA_ARGS__))))
#define ZAN_PP_EXPAND2(...) ZAN_PP_EXPAND1(ZAN_PP_EXPAND1(ZAN_PP_EXPAND1(ZAN_PP_EXPAND1(__VA_ARGS__))))
#define ZAN_PP_EXPAND1(...) __VA_ARGS__
// m(d, a) for each a, separated by commas (up to 256 items).
#define ZAN_PP_FOR_EACH(m, d, ...) __VA_OPT__(ZAN_PP_EXPAND(ZAN_PP_FOR_EACH_HELPER(m, d, __VA_ARGS__)))
#define ZAN_PP_FOR_EACH_HELPER(m, d, a, ...) m(d, a) __VA_OPT__(, ZAN_PP_FOR_EACH_AGAIN ZAN_PP_PARENS(m, d, __VA_ARGS__))
#define ZAN_PP_FOR_EACH_AGAIN() ZAN_PP_FOR_EACH_HELPER
// 1 when x is parenthesised, else 0.
#define ZAN_PP_IS_PAREN(x) ZAN_PP_IS_PAREN_CHECK(ZAN_PP_IS_PAREN_PROBE x)
#define ZAN_PP_IS_PAREN_PROBE(...) ~, 1
#define ZAN_PP_IS_PAREN_CHECK(...) ZAN_PP_IS_PAREN_SECOND(__VA_ARGS__, 0, ~)
#define ZAN_PP_IS_PAREN_SECOND(a, b, ...) b
#define ZAN_PP_UNPAREN(...) __VA_ARGS__

#define ZAN_RECORD_ITEM(T, x) ZAN_PP_CAT(ZAN_RECORD_ITEM_, ZAN_PP_IS_PAREN(x))(T, x)
#define ZAN_RECORD_ITEM_0(T, x) ::engine::reflect_detail::Member<&T::x>{#x}
#define ZAN_RECORD_ITEM_1(T, x) ZAN_RECORD_ITEM_NAMED_I(T, ZAN_PP_UNPAREN x)
#define ZAN_RECORD_ITEM_NAMED_I(T, ...) ZAN_RECORD_ITEM_NAMED(T, __VA_ARGS__)
#define ZAN_RECORD_ITEM_NAMED(T, member, jsonName) ::engine::reflect_detail::Member<&T::member>{jsonName}

#define ZAN_RECORD_IMPL(Type, Base, ...)                                                                     \
    inline auto ZanRecordDecl(::engine::TypeTag<Type>) {                                                     \
        return ::engine::reflect_detail::MakeRecordDecl<Type, Base>(                                         \
            #Type __VA_OPT__(, ZAN_PP_FOR_EACH(ZAN_RECORD_ITEM, Type, __VA_ARGS__)));                        \
    }                                                                                                        \
    [[maybe_unused]] static const bool ZAN_PP_CAT(zanRecordRegistered, __COUNTER__) =                        \
        ::engine::reflect_detail::AutoRegister<Type>();

// ZAN_RECORD(Type, member, (member, "name"), ...): the field table of a record without
// a reflected base. Place it at namespace scope in the record's namespace.
#define ZAN_RECORD(Type, ...) ZAN_RECORD_IMPL(Type, void __VA_OPT__(, ) __VA_ARGS__)
// ZAN_RECORD_DERIVED(Type, Base, members...): the base's fields come first.
#define ZAN_RECORD_DERIVED(Type, Base, ...) ZAN_RECORD_IMPL(Type, Base __VA_OPT__(, ) __VA_ARGS__)

// ZAN_COMPONENT(Type, Base, members...): the field table of a component class, placed at
// namespace scope in the class's namespace, after the class. It also registers the class
// in engine::ComponentRegistry under its reflected name (the class name without
// namespaces). Registration runs in every translation unit that includes the declaration;
// a component known only by name (templates, scripts) must be included by some linked
// object file, or registered explicitly at start-up, so that the linker keeps it.
#define ZAN_COMPONENT(Type, Base, ...)                                                                 \
    ZAN_RECORD_IMPL(Type, ::engine::reflect_detail::ReflectedBase<Base> __VA_OPT__(, ) __VA_ARGS__)       \
    [[maybe_unused]] static const bool ZAN_PP_CAT(zanComponentRegistered, __COUNTER__) =             \
        ::engine::reflect_detail::RegisterComponent<Type>();

#define ZAN_ENUM_ITEM(E, x) ::engine::EnumEntry{static_cast<long long>(E::x), #x}
// ZAN_ENUM(Enum, Name1, Name2, ...): the declared names of an enumeration, in its
// namespace. The values come from the enumeration itself.
#define ZAN_ENUM(Enum, ...)                                                                   \
    inline ::std::span<const ::engine::EnumEntry> ZanEnumEntries(Enum) {                      \
        static constexpr ::engine::EnumEntry zanEntries[] = {                                 \
            ZAN_PP_FOR_EACH(ZAN_ENUM_ITEM, Enum, __VA_ARGS__)};                               \
        return zanEntries;                                                                    \
    }
