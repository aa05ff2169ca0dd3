/*
 * Implements the run-time half of reflection: scalar conversion in and out of fields, name lookup,
 * base-class walks and the registry of record types. The templates in the header fill ValueType
 * and TypeInfo tables with function pointers, and the code here works only through those tables
 * and void pointers. Field::Get and Field::Set turn a record address into a member address and
 * pass it to GetValue and SetValue, which switch on the field's kind. Registered types sit in one
 * mutex-guarded list that Deref consults to find the dynamic type behind a pointer field.
 */
#include "engine/core/Reflection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

// The switch has no default, so a compiler can warn when a new FieldKind is left out. The question
// mark is reached only by a value outside the enumeration.
std::string_view FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int32: return "int32";
        case FieldKind::UInt32: return "uint32";
        case FieldKind::Int64: return "int64";
        case FieldKind::UInt64: return "uint64";
        case FieldKind::Float: return "float";
        case FieldKind::Double: return "double";
        case FieldKind::String: return "string";
        case FieldKind::Enum: return "enum";
        case FieldKind::Array: return "array";
        case FieldKind::Record: return "record";
        case FieldKind::Pointer: return "pointer";
        case FieldKind::Tree: return "tree";
        case FieldKind::Vector2: return "Vector2";
        case FieldKind::Vector3: return "Vector3";
        case FieldKind::Vector4: return "Vector4";
        case FieldKind::Quaternion: return "Quaternion";
        case FieldKind::Color: return "Color";
        case FieldKind::Rect: return "Rect";
        case FieldKind::Layer: return "layer";
        case FieldKind::LayerMask: return "layer mask";
        case FieldKind::Reference: return "reference";
    }
    return "?";
}

bool IsMathKind(FieldKind kind) { return MathFloatCount(kind) > 0; }

// IsMathKind is derived from this count, so a new math kind needs an entry here to be recognised
// at all.
int MathFloatCount(FieldKind kind) {
    switch (kind) {
        case FieldKind::Vector2: return 2;
        case FieldKind::Vector3: return 3;
        case FieldKind::Vector4:
        case FieldKind::Quaternion:
        case FieldKind::Color:
        case FieldKind::Rect: return 4;
        default: return 0;
    }
}

// Only A to Z are folded, by hand, so the result does not depend on the C locale and bytes of
// UTF-8 text are never altered.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x == y) continue;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

const EnumEntry* EnumInfo::FindName(std::string_view text) const {
    for (const EnumEntry& e : entries) {
        if (e.name == text) return &e;
    }
    // The second pass runs only after every exact comparison has failed. With the names Fast and
    // FAST, the text FAST finds the second entry, while fast finds the first.
    for (const EnumEntry& e : entries) {
        if (EqualsIgnoreCase(e.name, text)) return &e;
    }
    return nullptr;
}

std::string_view EnumInfo::NameOf(long long value) const {
    for (const EnumEntry& e : entries) {
        if (e.value == value) return e.name;
    }
    return {};
}

// Builds the name recursively through the element type, so a vector of vectors of int reads as
// int32[][]. Only the accessors belonging to the kind are set, which is why each case calls just
// its own.
std::string ValueType::Name() const {
    switch (kind) {
        case FieldKind::Enum: return std::string(enumInfo().name);
        case FieldKind::Record: return std::string(record().name);
        case FieldKind::Pointer: return std::string(record().name) + "*";
        case FieldKind::Array: return element->Name() + "[]";
        case FieldKind::Reference: return "Handle<" + std::string(reference->targetName()) + ">";
        default: return std::string(FieldKindName(kind));
    }
}

namespace {

bool IsIntegerKind(FieldKind k) {
    return k == FieldKind::Int32 || k == FieldKind::UInt32 || k == FieldKind::Int64 || k == FieldKind::UInt64 ||
           k == FieldKind::Enum;
}

// A null error pointer means the caller does not want the reason. The text has already been
// formatted by then.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The case numbers are the positions of the alternatives in FieldValue, so reordering that variant
// means changing this switch as well.
std::string_view ValueKindName(const FieldValue& v) {
    switch (v.index()) {
        case 0: return "nothing";
        case 1: return "a boolean";
        case 2:
        case 3: return "an integer";
        case 4: return "a number";
        default: return "a string";
    }
}

}  // namespace

// NaN fails both range comparisons and goes through the plain cast, staying NaN.
float FloatFromDouble(double v) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<float>::max());
    if (v > kMax || v < -kMax) {
        // Beyond the largest float: values within half a step of it still round to it,
        // anything larger becomes an infinity (as IEEE rounding would have it).
        float big = std::fabs(v) < 0x1.ffffffp127 ? std::numeric_limits<float>::max()
                                                  : std::numeric_limits<float>::infinity();
        // The bound 0x1.ffffffp127 lies midway between the largest float, 0x1.fffffep127, and
        // 2^128. The comparison is strict because a tie rounds to even, which here means infinity.
        // The work is done on the magnitude and the sign is put back at the end.
        return v > 0 ? big : -big;
    }
    return static_cast<float>(v);
}

// Needs an integer or enumeration type, since other kinds leave the setters null.
bool SetIntegerFromDouble(const ValueType& type, void* value, double v) {
    if (!std::isfinite(v) || std::trunc(v) != v) return false;
    // The upper bound is 2^63 and exclusive, because the largest int64 has no exact double and
    // would round up to 2^63, making the cast undefined. Values from 2^63 up to but not including
    // 2^64 take the unsigned setter below. The setter then checks the real width: 3000000000
    // passes here but is refused by an int32.
    if (v >= -0x1p63 && v < 0x1p63) return type.setSigned(value, static_cast<std::int64_t>(v));
    if (v >= 0 && v < 0x1p64) return type.setUnsigned(value, static_cast<std::uint64_t>(v));
    return false;
}

FieldValue GetValue(const ValueType& type, const void* value) {
    switch (type.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(value);
        case FieldKind::Int32:
        case FieldKind::Int64: return type.getSigned(value);
        // Every uint32 fits in an int64, so callers see uint64 only for UInt64 fields and for very
        // large enumeration values.
        case FieldKind::UInt32: return static_cast<std::int64_t>(type.getUnsigned(value));
        case FieldKind::UInt64: return type.getUnsigned(value);
        case FieldKind::Enum:
            if (type.isUnsigned) {
                std::uint64_t u = type.getUnsigned(value);
                // An unsigned enumeration reads as int64 while it can, so the usual small values
                // have the same variant type as those of a signed one. Only values above 2^63 - 1
                // come back as uint64.
                if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                    return static_cast<std::int64_t>(u);
                }
                return u;
            }
            return type.getSigned(value);
        case FieldKind::Float: return static_cast<double>(*static_cast<const float*>(value));
        case FieldKind::Double: return *static_cast<const double*>(value);
        case FieldKind::String: return *static_cast<const std::string*>(value);
        case FieldKind::Layer: return static_cast<std::int64_t>(static_cast<const LayerField*>(value)->value);
        case FieldKind::LayerMask: return static_cast<std::int64_t>(static_cast<const LayerMaskField*>(value)->value);
        default: return std::monostate{};
    }
}

// Each branch writes to the target only after its checks have passed. Numbers widen to float and
// double fields, but a boolean is never taken as a number, nor a number as a boolean.
bool SetValue(const ValueType& type, void* value, const FieldValue& v, std::string* error) {
    const FieldKind kind = type.kind;
    // Both helpers return false, so a branch can report the reason and leave in one statement.
    auto mismatch = [&] {
        SetError(error, Format("{0} cannot be stored as {1}", ValueKindName(v), type.Name()));
        return false;
    };
    auto outOfRange = [&] {
        SetError(error, Format("value out of range for {0}", type.Name()));
        return false;
    };
    switch (kind) {
        case FieldKind::Bool:
            if (const bool* b = std::get_if<bool>(&v)) {
                *static_cast<bool*>(value) = *b;
                return true;
            }
            return mismatch();
        case FieldKind::Float:
        case FieldKind::Double: {
            double d;
            if (const auto* i = std::get_if<std::int64_t>(&v)) {
                d = static_cast<double>(*i);
            } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
                d = static_cast<double>(*u);
            } else if (const auto* x = std::get_if<double>(&v)) {
                d = *x;
            } else {
                return mismatch();
            }
            if (kind == FieldKind::Float) {
                *static_cast<float*>(value) = FloatFromDouble(d);
            } else {
                *static_cast<double*>(value) = d;
            }
            return true;
        }
        case FieldKind::String:
            if (const auto* s = std::get_if<std::string>(&v)) {
                *static_cast<std::string*>(value) = *s;
                return true;
            }
            return mismatch();
        case FieldKind::Layer: {
            // Here -1 stands for any unusable number, and the shared check after the branches
            // turns it into the range message. An unknown layer name returns earlier with its own
            // message.
            int layer = -1;
            if (const auto* i = std::get_if<std::int64_t>(&v)) {
                layer = *i >= 0 && *i < Layers::Count ? static_cast<int>(*i) : -1;
            } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
                layer = *u < static_cast<std::uint64_t>(Layers::Count) ? static_cast<int>(*u) : -1;
            } else if (const auto* d = std::get_if<double>(&v)) {
                // The range is tested before the cast, as converting an out-of-range double to int
                // is undefined. NaN fails the first comparison, 7.0 is accepted as layer 7 and 7.5
                // is refused.
                layer = *d >= 0 && *d < Layers::Count && std::trunc(*d) == *d ? static_cast<int>(*d) : -1;
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                layer = Layers::NameToLayer(*s);
                if (layer < 0) {
                    SetError(error, Format("\"{0}\" is not a layer name", *s));
                    return false;
                }
            } else {
                return mismatch();
            }
            if (layer < 0) {
                SetError(error, Format("a layer is 0..{0}", Layers::Count - 1));
                return false;
            }
            static_cast<LayerField*>(value)->value = layer;
            return true;
        }
        case FieldKind::LayerMask: {
            std::uint64_t bits = 0;
            if (const auto* i = std::get_if<std::int64_t>(&v)) {
                // -1 (every bit) is the usual way to write "all layers".
                if (*i < INT32_MIN || *i > static_cast<std::int64_t>(UINT32_MAX)) return outOfRange();
                // The conversion wraps modulo 2^32, so -1 becomes 4294967295, with all 32 bits
                // set. Bounds from INT32_MIN to UINT32_MAX let a mask be written as either a
                // signed or an unsigned 32-bit number.
                bits = static_cast<std::uint32_t>(*i);
            } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
                if (*u > UINT32_MAX) return outOfRange();
                bits = *u;
            } else {
                return mismatch();
            }
            static_cast<LayerMaskField*>(value)->value = static_cast<LayerMask>(bits);
            return true;
        }
        default: break;
    }
    // Arrays, records, pointers, trees, math values and references stop here. Past this point the
    // integer setters are known to be present.
    if (!IsIntegerKind(kind)) {
        SetError(error, Format("a {0} field holds no scalar value", type.Name()));
        return false;
    }
    // The error is written only when the setter refuses: -1 for a uint32 field gives false, then
    // outOfRange supplies the message and the same false.
    if (const auto* i = std::get_if<std::int64_t>(&v)) return type.setSigned(value, *i) || outOfRange();
    if (const auto* u = std::get_if<std::uint64_t>(&v)) return type.setUnsigned(value, *u) || outOfRange();
    if (const auto* d = std::get_if<double>(&v)) {
        if (SetIntegerFromDouble(type, value, *d)) return true;
        // SetIntegerFromDouble gives no reason, so the tests are repeated to choose one: 1e20 is
        // whole but out of range, while 2.5, NaN and the infinities are reported as not an
        // integer.
        if (std::isfinite(*d) && std::trunc(*d) == *d) return outOfRange();
        SetError(error, Format("{0} is not an integer", *d));
        return false;
    }
    if (kind == FieldKind::Enum) {
        if (const auto* s = std::get_if<std::string>(&v)) {
            const EnumInfo& info = type.enumInfo();
            const EnumEntry* e = info.FindName(*s);
            if (e == nullptr) {
                SetError(error, Format("\"{0}\" is not a name of {1}", *s, info.name));
                return false;
            }
            // Entries keep their values as long long, so an unsigned value above 2^63 - 1 is
            // negative there. Casting back to uint64 restores it, whereas the signed setter would
            // refuse the negative number.
            bool ok = type.isUnsigned ? type.setUnsigned(value, static_cast<std::uint64_t>(e->value))
                                      : type.setSigned(value, e->value);
            return ok || outOfRange();
        }
    }
    return mismatch();
}

FieldValue Field::Get(const void* record) const { return GetValue(*type, Address(record)); }

bool Field::Set(void* record, const FieldValue& value, std::string* error) const {
    return SetValue(*type, Address(record), value, error);
}

const Field* TypeInfo::FindExact(std::string_view fieldName) const {
    for (const Field& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

// The exact pass comes first so that two fields differing only in letter case both stay reachable.
const Field* TypeInfo::Find(std::string_view fieldName) const {
    if (const Field* f = FindExact(fieldName)) return f;
    for (const Field& f : fields) {
        if (EqualsIgnoreCase(f.name, fieldName)) return &f;
    }
    return nullptr;
}

// Same also compares the C++ type, so two TypeInfo objects describing one type still match.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t != nullptr; t = t->base) {
        if (t->Same(other)) return true;
    }
    return false;
}

// The address is moved one base at a time, since a base subobject need not start where the derived
// object does. Each toBase expects a pointer to exactly the type it belongs to, so object and t
// must advance together. A null object gives null.
void* TypeInfo::Upcast(void* object, const TypeInfo& to) const {
    const TypeInfo* t = this;
    while (t != nullptr && object != nullptr) {
        if (t->Same(to)) return object;
        if (t->base == nullptr) break;
        object = t->toBase(object);
        t = t->base;
    }
    return nullptr;
}

// Address and type are always returned as a matching pair: the complete object with its dynamic
// type, or the declared pointee with the declared type. Mixing them would make field offsets wrong
// whenever the base subobject is not at the start of the object.
ObjectRef Deref(const ValueType& pointerType, const void* pointer) {
    if (pointerType.kind != FieldKind::Pointer) return {};
    const void* declared = pointerType.pointer->get(pointer);
    if (declared == nullptr) return {};
    const std::type_info* dynamicType = pointerType.pointer->dynamicType(pointer);
    if (dynamicType != nullptr) {
        if (const TypeInfo* t = TypeRegistry::Find(*dynamicType)) {
            return {const_cast<void*>(pointerType.pointer->complete(pointer)), t};
        }
    }
    // Reached when the dynamic type has no registered table. Only the fields of the declared type
    // are then visible.
    return {const_cast<void*>(declared), &pointerType.record()};
}

namespace reflect_detail {

// For A::Box<B::C> the inner separator is at depth 1 and is skipped, giving Box<B::C>. The result
// is a view into the argument and lives no longer than that text.
std::string_view SimpleName(std::string_view qualified) {
    // The last "::" outside template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < qualified.size(); ++i) {
        char c = qualified[i];
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (depth == 0 && c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':') start = i + 2;
    }
    return qualified.substr(start);
}

// Both bounds start at 0, so zero is always in the range, and an empty list gives 0 to 1.
ValueRange EnumBitRange(std::span<const EnumEntry> entries) {
    long long lo = 0;
    long long hi = 0;
    for (const EnumEntry& e : entries) {
        lo = std::min(lo, e.value);
        hi = std::max(hi, e.value);
    }
    if (lo >= 0) {
        // Grows through 1, 3, 7 and so on, the all-ones values. A highest entry of 4 gives 0 to 7.
        long long bmax = 1;
        while (bmax < hi) bmax = bmax * 2 + 1;
        return {0, bmax};
    }
    // With a negative entry the range is that of a two's complement bit-field. Entries from -1 to
    // 4 need bmax 7 and give -8 to 7.
    long long bmax = 0;
    while (bmax < hi || -bmax - 1 > lo) bmax = bmax * 2 + 1;
    return {-bmax - 1, bmax};
}

// Compares each field with those before it, so a name used three times is reported three times.
// Base fields come first in the table, so a derived field reusing a base name is the one that
// lookups by name cannot reach.
void CheckFields(const TypeInfo& info) {
    for (std::size_t i = 0; i < info.fields.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (info.fields[i].name == info.fields[j].name) {
                Log::Warning("Reflection: {0} declares the field \"{1}\" twice; the first one is used",
                             info.qualifiedName, info.fields[i].name);
            }
        }
    }
}

}  // namespace reflect_detail

namespace {

struct RegistryState {
    std::mutex mutex;
    std::vector<const TypeInfo*> types;
};

// Created on first use, because records register from static initialisers in several translation
// units whose order is not fixed.
RegistryState& Registry() {
    static RegistryState* state = new RegistryState();  // never destroyed: usable during teardown
    return *state;
}

}  // namespace

// Only the address is kept, so the TypeInfo must stay alive and in place for as long as lookups
// can return it. The mutex is not recursive, so nothing called under the lock may come back to the
// registry.
bool TypeRegistry::Add(const TypeInfo& type) {
    RegistryState& r = Registry();
    std::lock_guard lock(r.mutex);
    for (const TypeInfo* t : r.types) {
        // Identity is tested before the name, so registering a type again from another translation
        // unit succeeds instead of looking like a name clash.
        if (t->Same(type)) return true;
        if (t->qualifiedName == type.qualifiedName) return false;
    }
    r.types.push_back(&type);
    return true;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    RegistryState& r = Registry();
    const TypeInfo* found = nullptr;
    int count = 0;
    {
        std::lock_guard lock(r.mutex);
        for (const TypeInfo* t : r.types) {
            // A qualified match ends the search at once, so a type Gun in the global namespace is
            // found by Gun even if A::Gun is registered too.
            if (t->qualifiedName == name) return t;
        }
        // Counts every type with the short name instead of stopping at the first. With A::Gun and
        // B::Gun registered, Gun counts 2 and yields null, while A::Gun is still found above.
        for (const TypeInfo* t : r.types) {
            if (t->name == name) {
                if (found == nullptr) found = t;
                ++count;
            }
        }
    }
    // The lock has been released by now, so logging does not run while the registry is held.
    if (count > 1) {
        Log::Error("Reflection: the type name \"{0}\" is ambiguous ({1} types); use the qualified name", name, count);
        return nullptr;
    }
    return found;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) {
    RegistryState& r = Registry();
    std::lock_guard lock(r.mutex);
    for (const TypeInfo* t : r.types) {
        if (*t->cppType == type) return t;
    }
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    RegistryState& r = Registry();
    std::lock_guard lock(r.mutex);
    for (const TypeInfo* t : r.types) {
        if (std::type_index(*t->cppType) == type) return t;
    }
    return nullptr;
}

// Returns a copy taken under the lock, so callers can iterate while other types are being added.
// Later additions do not appear in it.
std::vector<const TypeInfo*> TypeRegistry::All() {
    RegistryState& r = Registry();
    std::lock_guard lock(r.mutex);
    return r.types;
}

}  // namespace engine
