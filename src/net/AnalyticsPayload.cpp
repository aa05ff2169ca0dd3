/*
 * Decodes the loosely typed slots of bus events into the types the analytics services take. Text,
 * Properties and TextMap each pick one slot and test it against the types they accept, returning
 * none for a null event or another type. Map values then go one by one through PropertyOf, which
 * keeps their type, or TextOf, which flattens them to text. PropertyOf falls back on TextOf, so a
 * value without a property form of its own still yields something.
 */
#include "net/AnalyticsPayload.h"

#include <chrono>
#include <cstdint>
#include <sstream>
#include <variant>
#include <vector>

namespace ZanGame::analytics_payload {

namespace {

// The pointer form of any_cast gives null on a mismatch instead of throwing. It matches the exact
// stored type with no conversion: a stored int is not found as long, which is why the callers test
// each integer type separately.
template <class T>
const T* As(const std::any& value) {
    return std::any_cast<T>(&value);
}

// Tries 1 to 16 significant digits and returns the first text that parses back to the same value.
// For 1234.5 the tries with 1 to 4 digits read back as other numbers, and 5 digits give "1234.5".
// When none matches, the 17-digit text is used, which is enough to identify a double; NaN also
// ends there, since it equals nothing.
std::string DoubleText(double d) {
    std::ostringstream out;
    out.precision(17);
    out << d;
    // Shortest form that reads back: retry with fewer digits while it round-trips.
    for (int p = 1; p < 17; ++p) {
        std::ostringstream shorter;
        shorter.precision(p);
        shorter << d;
        if (std::stod(shorter.str()) == d) return shorter.str();
    }
    return out.str();
}

}  // namespace

std::string TextOf(const std::any& value) {
    if (!value.has_value()) return "";
    if (auto* s = As<std::string>(value)) return *s;
    if (auto* c = As<const char*>(value)) return *c ? *c : "";
    if (auto* b = As<bool>(value)) return *b ? "True" : "False";
    if (auto* i = As<int>(value)) return std::to_string(*i);
    if (auto* u = As<unsigned>(value)) return std::to_string(*u);
    if (auto* l = As<long>(value)) return std::to_string(*l);
    if (auto* ll = As<long long>(value)) return std::to_string(*ll);
    if (auto* ul = As<unsigned long>(value)) return std::to_string(*ul);
    if (auto* ull = As<unsigned long long>(value)) return std::to_string(*ull);
    if (auto* f = As<float>(value)) return DoubleText(*f);
    if (auto* d = As<double>(value)) return DoubleText(*d);
    if (auto* w = As<engine::WallTime>(value)) return engine::LocalIsoTime(w->time);
    if (auto* t = As<std::chrono::system_clock::time_point>(value)) return engine::LocalIsoTime(*t);
    // Nested values are converted by recursion, in key order and without quotes: a of 1 and b of
    // true give "{a:1,b:True}".
    if (auto* m = As<AnalyticsParams>(value)) {
        std::string out = "{";
        for (const auto& [k, v] : *m) {
            if (out.size() > 1) out += ",";
            out += k + ":" + TextOf(v);
        }
        return out + "}";
    }
    if (auto* list = As<std::vector<std::any>>(value)) {
        std::string out = "[";
        for (const auto& v : *list) {
            if (out.size() > 1) out += ",";
            out += TextOf(v);
        }
        return out + "]";
    }
    // A type not listed above yields an empty text, not an error.
    return "";
}

engine::PropertyValue PropertyOf(const std::any& value) {
    if (auto* s = As<std::string>(value)) return *s;
    if (auto* b = As<bool>(value)) return *b;
    if (auto* i = As<int>(value)) return *i;
    if (auto* u = As<unsigned>(value)) return *u;
    if (auto* l = As<long>(value)) return *l;
    if (auto* ll = As<long long>(value)) return *ll;
    if (auto* ul = As<unsigned long>(value)) return *ul;
    if (auto* ull = As<unsigned long long>(value)) return *ull;
    if (auto* f = As<float>(value)) return *f;
    if (auto* d = As<double>(value)) return *d;
    if (auto* w = As<engine::WallTime>(value)) return *w;
    // Wrapped so that both date-time forms reach the service as the same property type.
    if (auto* t = As<std::chrono::system_clock::time_point>(value)) return engine::WallTime{*t};
    // C strings, nested maps and lists end here as text; an empty value becomes an empty text.
    return TextOf(value);
}

std::optional<std::string> Text(const EventInfo* info, int index) {
    if (info == nullptr) return std::nullopt;
    const std::any& value = (*info)[index];
    if (auto* s = As<std::string>(value)) return *s;
    // A null C string counts as a present but empty text, unlike a number in this slot, which
    // gives none.
    if (auto* c = As<const char*>(value)) return std::string(*c ? *c : "");
    return std::nullopt;
}

// Accepts three map types, of which only AnalyticsParams needs a conversion per value. An empty
// map is still a result, so a caller can tell it from a slot that holds no map.
std::optional<engine::Properties> Properties(const EventInfo* info, int index) {
    if (info == nullptr) return std::nullopt;
    const std::any& value = (*info)[index];
    if (auto* m = As<AnalyticsParams>(value)) {
        engine::Properties out;
        for (const auto& [k, v] : *m) out.emplace(k, PropertyOf(v));
        return out;
    }
    if (auto* p = As<engine::Properties>(value)) return *p;
    if (auto* ms = As<std::map<std::string, std::string>>(value)) {
        engine::Properties out;
        for (const auto& [k, v] : *ms) out.emplace(k, v);
        return out;
    }
    return std::nullopt;
}

std::optional<std::map<std::string, std::string>> TextMap(const EventInfo* info, int index) {
    if (info == nullptr) return std::nullopt;
    const std::any& value = (*info)[index];
    std::map<std::string, std::string> out;
    if (auto* m = As<AnalyticsParams>(value)) {
        for (const auto& [k, v] : *m) out.emplace(k, TextOf(v));
        return out;
    }
    if (auto* ms = As<std::map<std::string, std::string>>(value)) return *ms;
    if (auto* p = As<engine::Properties>(value)) {
        for (const auto& [k, v] : *p) {
            // The property is unpacked to its concrete type and put into a std::any, so TextOf
            // formats it by the same rules as a raw payload value: true becomes "True" here too.
            out.emplace(k, std::visit([](const auto& x) { return TextOf(std::any(x)); }, v.Value()));
        }
        return out;
    }
    return std::nullopt;
}

}  // namespace ZanGame::analytics_payload
