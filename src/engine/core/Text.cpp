/*
 * Turns floating-point values into text and fills numbered placeholders such as {0} from a list of
 * ready strings. A brace that starts no valid placeholder is kept as plain text, not reported.
 */
#include "engine/core/Text.h"

#include <cmath>

namespace engine {

namespace {
template <class F>
std::string ShortestText(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Gives the fewest digits that read back as the same F, so 0.1f becomes 0.1; widening it to
    // double first would give 0.10000000149011612.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}
}  // namespace

std::string FloatText(float value) { return ShortestText(value); }
std::string DoubleText(double value) { return ShortestText(value); }

std::string FormatArgs(std::string_view format, std::span<const std::string> args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                index = index * 10 + static_cast<size_t>(format[j] - '0');
                digits = true;
                ++j;
                // Keeps a long run of digits from overflowing index.
                if (index > 1000000) break;
            }
            // With two args, {1} passes, while {2}, {} and {0:x} fall through and stay literal.
            // Inserted text is not scanned again, so its braces survive.
            if (digits && j < format.size() && format[j] == '}' && index < args.size()) {
                out += args[index];
                i = j;
                continue;
            }
            out += c;
        } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace engine
