/*
 * Splits version texts into numbers and compares them part by part, so that "1.10" ranks above
 * "1.9". One unreadable version makes the whole comparison Invalid.
 */
#include "assets/hotupdate/ContentVersion.h"

#include <algorithm>
#include <limits>

std::optional<std::vector<std::uint64_t>> ParseContentVersion(std::string_view version) {
    std::vector<std::uint64_t> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = version.find('.', start);
        const std::string_view part =
            version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Refuses an empty text as well as "1.", ".1" and "1..2".
        if (part.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tests for overflow before multiplying, as unsigned arithmetic would wrap silently
            // and make a huge part look small.
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
            value = value * 10 + digit;
        }
        parts.push_back(value);
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

EVersionOrder CompareContentVersions(std::string_view local, std::string_view remote) {
    auto l = ParseContentVersion(local);
    auto r = ParseContentVersion(remote);
    if (!l || !r) return EVersionOrder::Invalid;
    const size_t n = std::max(l->size(), r->size());
    l->resize(n, 0);
    r->resize(n, 0);
    // Only a greater first part is settled here. A lower one falls to the loop, which answers
    // RemoteOlder at once, even for local "2.0" against remote "1.9".
    if ((*r)[0] > (*l)[0]) return EVersionOrder::NewerMajor;
    for (size_t i = 0; i < n; ++i) {
        if ((*r)[i] > (*l)[i]) return EVersionOrder::NewerContent;
        if ((*r)[i] < (*l)[i]) return EVersionOrder::RemoteOlder;
    }
    return EVersionOrder::Same;
}
