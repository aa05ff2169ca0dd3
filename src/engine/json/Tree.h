#pragma once
// A JSON value of any shape held in memory: null, boolean, integer, number, string,
// array or object (members kept in their order). Integers are kept exactly: Int holds
// every value representable as int64, UInt the larger unsigned ones.
//
// Parse text with json::Parse (Reader.h), write with json::WriteTree (Writer.h). A tree
// can be a record field (FieldKind::Tree): it then takes whatever value the data holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine::json {

class Tree {
public:
    enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Double, String, Array, Object };
    using Member = std::pair<std::string, Tree>;
    using Elements = std::vector<Tree>;
    using Members = std::vector<Member>;

    Tree() = default;
    Tree(std::nullptr_t) {}
    Tree(bool b) : value_(b) {}
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    Tree(I v) {
        if constexpr (std::is_signed_v<I>) {
            value_ = static_cast<std::int64_t>(v);
        } else if (static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(INT64_MAX)) {
            value_ = static_cast<std::int64_t>(v);
        } else {
            value_ = static_cast<std::uint64_t>(v);
        }
    }
    // A float becomes the double of its shortest text (0.1f is 0.1).
    Tree(float f);
    Tree(double d) : value_(d) {}
    Tree(std::string s) : value_(std::move(s)) {}
    Tree(std::string_view s) : value_(std::string(s)) {}
    Tree(const char* s) : value_(std::string(s ? s : "")) {}
    Tree(Elements elements) : value_(std::move(elements)) {}
    // Member names should be unique; Find returns the first of equal names.
    Tree(Members members) : value_(std::move(members)) {}

    static Tree MakeArray() { return Tree(Elements{}); }
    static Tree MakeObject() { return Tree(Members{}); }

    Kind GetKind() const { return static_cast<Kind>(value_.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    // Int or UInt.
    bool IsInteger() const { return GetKind() == Kind::Int || GetKind() == Kind::UInt; }
    bool IsNumber() const { return IsInteger() || GetKind() == Kind::Double; }
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsObject() const { return GetKind() == Kind::Object; }

    // Scalars; the fallback when the value is not of that kind (or does not fit).
    bool AsBool(bool fallback = false) const;
    // Integers and integral doubles in range.
    std::int64_t AsInt64(std::int64_t fallback = 0) const;
    std::uint64_t AsUInt64(std::uint64_t fallback = 0) const;
    // Any number.
    double AsDouble(double fallback = 0) const;
    // The text of a string; empty for other kinds.
    const std::string& AsString() const;

    // Number of elements of an array or members of an object; 0 for scalars.
    std::size_t Size() const;

    // Arrays. Element access out of range or on a non-array gives null / a shared null.
    const Elements& GetElements() const;
    const Tree& operator[](std::size_t index) const;
    // Turns a null into an empty array first; other kinds are replaced by an array.
    Elements& MutableElements();
    Tree& PushBack(Tree value);

    // Objects.
    const Members& GetMembers() const;
    const Tree* Find(std::string_view name) const;
    Tree* Find(std::string_view name);
    // Turns a null (or any non-object) into an empty object first.
    Members& MutableMembers();
    // Replaces the value of the member of that name, or appends a member.
    Tree& Set(std::string_view name, Tree value);
    // Removes any member of that name and inserts the member first.
    Tree& InsertFirst(std::string_view name, Tree value);
    bool Remove(std::string_view name);

    // Same kinds and values, members in the same order.
    bool operator==(const Tree& other) const = default;

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Elements, Members> value_;
};

std::string_view TreeKindName(Tree::Kind kind);

// A tree as a record field.
constexpr ValueType ZanCustomValueType(TypeTag<Tree>) {
    ValueType v{};
    v.kind = FieldKind::Tree;
    v.cppType = &reflect_detail::CppTypeOf<Tree>;
    return v;
}

}  // namespace engine::json
