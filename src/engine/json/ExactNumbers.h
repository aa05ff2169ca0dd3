#pragma once
// Number reading for the JSON readers over RapidJSON: the reader hands every number over
// as its text (kParseNumbersAsStringsFlag) and ExactNumbers turns it into the value the
// DOM keeps, the way RapidJSON would (Int/Uint for 32-bit integers, Int64/Uint64 for
// 64-bit ones, a double otherwise) but with a correctly rounded, bounds-safe conversion.
// RapidJSON's own full-precision path reads out of bounds for long decimals with a tiny
// exponent (for example 1.6666666666666666666e-330), and its default path is not exact.
//
//     struct Handler : engine::json::ExactNumbers<Handler> { ... the other SAX events ... };
//     reader.Parse<flags | engine::json::kExactNumberFlags>(stream, handler);
//     if (handler.numberTooBig) ... "Number too big to be stored in double." ...
//
// The derived handler provides Int, Uint, Int64, Uint64 and Double (usually forwarding to
// a rapidjson::Document).

#include <rapidjson/reader.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <system_error>

namespace engine::json {

inline constexpr unsigned kExactNumberFlags = rapidjson::kParseNumbersAsStringsFlag;

// A double from JSON number text (C locale); false when it does not fit a double.
// Values below the smallest double read as a signed zero, as JSON readers do.
inline bool ParseJsonDouble(const char* text, std::size_t length, double& out) {
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(text, length);  // strtod needs a terminated string
    errno = 0;
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale);
    if (end != copy.c_str() + copy.size()) return false;
    if (errno == ERANGE && std::isinf(value)) return false;
    out = value;
    return true;
}

template <class Derived>
class ExactNumbers {
public:
    // Set when a number is too large for a double (the parse then stops).
    bool numberTooBig = false;

    bool RawNumber(const char* text, rapidjson::SizeType length, bool /*copy*/) {
        Derived& self = static_cast<Derived&>(*this);
        bool integral = true;
        for (rapidjson::SizeType i = 0; i < length; ++i) {
            const char c = text[i];
            if (c == '.' || c == 'e' || c == 'E') {
                integral = false;
                break;
            }
        }
        if (integral) {
            const char* first = text;
            const char* last = text + length;
            if (length > 0 && text[0] == '-') {
                std::int64_t value = 0;
                const auto [ptr, ec] = std::from_chars(first, last, value);
                if (ec == std::errc() && ptr == last) {
                    if (value >= std::numeric_limits<std::int32_t>::min()) {
                        return self.Int(static_cast<std::int32_t>(value));
                    }
                    return self.Int64(value);
                }
            } else {
                std::uint64_t value = 0;
                const auto [ptr, ec] = std::from_chars(first, last, value);
                if (ec == std::errc() && ptr == last) {
                    if (value <= std::numeric_limits<std::uint32_t>::max()) {
                        return self.Uint(static_cast<std::uint32_t>(value));
                    }
                    return self.Uint64(value);
                }
            }
            // Beyond 64 bits: a double, as RapidJSON does.
        }
        double value = 0.0;
        if (!ParseJsonDouble(text, length, value)) {
            numberTooBig = true;
            return false;
        }
        return self.Double(value);
    }
};

}  // namespace engine::json
