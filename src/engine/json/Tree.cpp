/*
 * Gives forgiving access to a JSON value held in one variant. Const reads of the wrong kind return
 * a fallback or a shared empty object, while the mutating accessors replace the value with an
 * empty container of the kind they need, dropping what it held. Objects are vectors of pairs
 * searched from the front, which keeps member order. References handed out point into those
 * vectors and last only until the next change that moves their storage.
 */
#include "engine/json/Tree.h"

#include <charconv>
#include <cmath>

namespace engine::json {

namespace {
// Shared results for failed reads, which let the accessors return references. A chain such as
// tree[5][0] on an empty array just ends at kNull.
const Tree kNull;
const std::string kEmptyString;
const Tree::Elements kNoElements;
const Tree::Members kNoMembers;
}  // namespace

std::string_view TreeKindName(Tree::Kind kind) {
    switch (kind) {
        case Tree::Kind::Null: return "null";
        case Tree::Kind::Bool: return "boolean";
        case Tree::Kind::Int:
        case Tree::Kind::UInt: return "integer";
        case Tree::Kind::Double: return "number";
        case Tree::Kind::String: return "string";
        case Tree::Kind::Array: return "array";
        case Tree::Kind::Object: return "object";
    }
    return "?";
}

Tree::Tree(float f) {
    // Infinities and NaN have no shortest decimal, so they are widened directly. For other values
    // plain widening would expose the float's rounding: 0.1f would become 0.10000000149011612.
    if (!std::isfinite(f)) {
        value_ = static_cast<double>(f);
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    value_ = d;
}

bool Tree::AsBool(bool fallback) const {
    const bool* b = std::get_if<bool>(&value_);
    return b ? *b : fallback;
}

std::int64_t Tree::AsInt64(std::int64_t fallback) const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return *i;
    if (const auto* d = std::get_if<double>(&value_)) {
        // The upper bound is strict because 2^63 is one more than INT64_MAX, and casting a double
        // out of range is undefined. So 3.0 gives 3, while 3.5 and 2^63 give the fallback. A UInt
        // also ends there, since the constructor uses that kind only above INT64_MAX.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -0x1p63 && *d < 0x1p63) {
            return static_cast<std::int64_t>(*d);
        }
    }
    return fallback;
}

std::uint64_t Tree::AsUInt64(std::uint64_t fallback) const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return *i >= 0 ? static_cast<std::uint64_t>(*i) : fallback;
    if (const auto* u = std::get_if<std::uint64_t>(&value_)) return *u;
    if (const auto* d = std::get_if<double>(&value_)) {
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= 0 && *d < 0x1p64) return static_cast<std::uint64_t>(*d);
    }
    return fallback;
}

double Tree::AsDouble(double fallback) const {
    // Integers beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&value_)) return static_cast<double>(*u);
    if (const auto* d = std::get_if<double>(&value_)) return *d;
    return fallback;
}

const std::string& Tree::AsString() const {
    const std::string* s = std::get_if<std::string>(&value_);
    return s ? *s : kEmptyString;
}

std::size_t Tree::Size() const {
    if (const auto* e = std::get_if<Elements>(&value_)) return e->size();
    if (const auto* m = std::get_if<Members>(&value_)) return m->size();
    return 0;
}

const Tree::Elements& Tree::GetElements() const {
    const Elements* e = std::get_if<Elements>(&value_);
    return e ? *e : kNoElements;
}

const Tree& Tree::operator[](std::size_t index) const {
    const Elements& e = GetElements();
    return index < e.size() ? e[index] : kNull;
}

Tree::Elements& Tree::MutableElements() {
    if (!IsArray()) value_ = Elements{};
    return std::get<Elements>(value_);
}

// The value arrives as its own copy, so a tree may append one of its own elements even if the
// vector moves.
Tree& Tree::PushBack(Tree value) {
    Elements& e = MutableElements();
    e.push_back(std::move(value));
    return e.back();
}

const Tree::Members& Tree::GetMembers() const {
    const Members* m = std::get_if<Members>(&value_);
    return m ? *m : kNoMembers;
}

const Tree* Tree::Find(std::string_view name) const {
    for (const Member& m : GetMembers()) {
        if (m.first == name) return &m.second;
    }
    return nullptr;
}

Tree* Tree::Find(std::string_view name) {
    return const_cast<Tree*>(static_cast<const Tree*>(this)->Find(name));
}

Tree::Members& Tree::MutableMembers() {
    if (!IsObject()) value_ = Members{};
    return std::get<Members>(value_);
}

// With repeated names only the first is replaced, the same one Find returns.
Tree& Tree::Set(std::string_view name, Tree value) {
    Members& members = MutableMembers();
    for (Member& m : members) {
        if (m.first == name) {
            m.second = std::move(value);
            return m.second;
        }
    }
    members.emplace_back(std::string(name), std::move(value));
    return members.back().second;
}

Tree& Tree::InsertFirst(std::string_view name, Tree value) {
    std::string key(name);  // `name` may point into a member about to be removed
    Members& members = MutableMembers();
    // Erasing first also clears duplicates. Inserting "b" as 3 into {"a":1,"b":2} gives
    // {"b":3,"a":1}.
    std::erase_if(members, [&key](const Member& m) { return m.first == key; });
    members.emplace(members.begin(), std::move(key), std::move(value));
    return members.front().second;
}

bool Tree::Remove(std::string_view name) {
    if (!IsObject()) return false;
    // Copied because the name may view the key of a member being erased.
    std::string key(name);
    return std::erase_if(std::get<Members>(value_), [&key](const Member& m) { return m.first == key; }) > 0;
}

}  // namespace engine::json
