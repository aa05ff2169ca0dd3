#pragma once
// Value text: how values are written into log lines and formatted strings.
// ints in decimal, floats as the shortest text that reads back to the same value
// (always with '.', whatever the locale), bools as "True"/"False", enums by name
// with the number as a fallback.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// One declared value of an enumeration.
struct EnumEntry {
    long long value;
    std::string_view name;
};

// Names of an enumeration are found in one of two ways:
//  - a function `std::span<const EnumEntry> ZanEnumEntries(E)` found by argument-dependent
//    lookup, declared beside the enumeration in its own namespace (ZAN_ENUM in
//    Reflection.h writes it);
//  - or a specialisation of EnumTraits<E>.
// The primary template knows no names.
template <class E>
struct EnumTraits {
    static constexpr bool known = false;
    static std::span<const EnumEntry> Entries() { return {}; }
};

namespace text_detail {
template <class E>
concept HasEnumEntriesFunction = requires(E e) {
    { ZanEnumEntries(e) } -> std::convertible_to<std::span<const EnumEntry>>;
};
}  // namespace text_detail

// The declared names of E, in declaration order (empty when none are declared).
template <class E>
    requires std::is_enum_v<E>
std::span<const EnumEntry> EnumEntries() {
    if constexpr (text_detail::HasEnumEntriesFunction<E>) {
        return ZanEnumEntries(E{});
    } else {
        return EnumTraits<E>::Entries();
    }
}

template <class E>
    requires std::is_enum_v<E>
constexpr bool HasEnumNames() {
    return text_detail::HasEnumEntriesFunction<E> || EnumTraits<E>::known;
}

// The first declared name of `value`, or empty when it has none.
template <class E>
std::string_view EnumName(E value) {
    for (const EnumEntry& e : EnumEntries<E>()) {
        if (e.value == static_cast<long long>(value)) return e.name;
    }
    return {};
}

std::string FloatText(float value);
std::string DoubleText(double value);

inline std::string ToText(std::string_view s) { return std::string(s); }
inline std::string ToText(const std::string& s) { return s; }
inline std::string ToText(const char* s) { return s ? std::string(s) : std::string(); }
inline std::string ToText(char* s) { return ToText(static_cast<const char*>(s)); }
inline std::string ToText(bool b) { return b ? "True" : "False"; }
inline std::string ToText(float f) { return FloatText(f); }
inline std::string ToText(double d) { return DoubleText(d); }
inline std::string ToText(char c) { return std::string(1, c); }

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
std::string ToText(T v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class E>
    requires std::is_enum_v<E>
std::string ToText(E v) {
    std::string_view name = EnumName(v);
    if (!name.empty()) return std::string(name);
    return ToText(static_cast<std::underlying_type_t<E>>(v));
}

// Types with a member `std::string ToString() const` (vectors, colours, ...).
template <class T>
    requires requires(const T& t) {
        { t.ToString() } -> std::convertible_to<std::string>;
    }
std::string ToText(const T& v) {
    return v.ToString();
}

// "{0}"-style formatting: each "{n}" is replaced by the text of argument n;
// "{{" and "}}" stand for single braces; a placeholder without an argument is kept as it is.
std::string FormatArgs(std::string_view format, std::span<const std::string> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(format, {});
    } else {
        const std::string texts[] = {ToText(args)...};
        return FormatArgs(format, texts);
    }
}

}  // namespace engine
