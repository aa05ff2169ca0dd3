/*
 * Encodes and decodes percent escapes through libcurl, joins address parts and tells local paths
 * from web addresses. FilePath builds on the others: Scheme decides whether the text is a plain
 * path or a file address, and Unescape decodes the path part of the latter. The functions share no
 * state and report bad input through an empty or missing result.
 */
#include "engine/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace engine::Url {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// libcurl takes int lengths: longer texts go in pieces (escaping is per byte).
constexpr size_t kPiece = size_t{1} << 30;

}  // namespace

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); at += kPiece) {
        const std::string_view piece = text.substr(at, kPiece);
        // The length is at least 1 here, as the loop skips empty text; libcurl would take 0 as a
        // request to measure the string itself.
        char* escaped = curl_easy_escape(nullptr, piece.data(), static_cast<int>(piece.size()));
        if (escaped == nullptr) return {};  // out of memory
        out += escaped;
        curl_free(escaped);
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text) {
    // libcurl leaves a broken escape as it stands; it is refused here instead.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        // "%4" is refused because index 2 is past its end, while "%41" passes. Skipping both
        // digits makes "%2541" one escape followed by plain "41".
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) return std::nullopt;
        i += 2;
    }
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        // A piece never ends inside an escape.
        size_t end = std::min(text.size(), at + kPiece);
        while (end < text.size() && end > at && (text[end - 1] == '%' || (end >= 2 && text[end - 2] == '%'))) --end;
        // An escape starting on one of the last two bytes moves whole into the next piece, so end
        // drops by two at most and the loop still advances.
        const std::string_view piece = text.substr(at, end - at);
        int length = 0;
        char* plain = curl_easy_unescape(nullptr, piece.data(), static_cast<int>(piece.size()), &length);
        if (plain == nullptr) return std::nullopt;  // out of memory
        // The explicit length matters: "%00" decodes to a zero byte, which would end a C string
        // early.
        out.append(plain, static_cast<size_t>(length));
        curl_free(plain);
        at = end;
    }
    return out;
}

std::string Join(std::string_view base, std::string_view path) {
    if (base.empty()) return std::string(path);
    if (path.empty()) return std::string(base);
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // A base of only slashes is empty by now, so "/" and "a" still give "/a".
    std::string out(base);
    out += '/';
    out += path;
    return out;
}

std::string Scheme(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

std::optional<std::string> FilePath(std::string_view url) {
    const std::string scheme = Scheme(url);
    // A plain path is not decoded: "a%20b" keeps its percent sign.
    if (scheme.empty()) return std::string(url);
    if (scheme != "file") return std::nullopt;
    std::string_view rest = url.substr(url.find("://") + 3);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string host(rest.substr(0, slash));
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!host.empty() && host != "localhost") return std::nullopt;
    // The slash stays in, so the path is absolute.
    return Unescape(rest.substr(slash));
}

}  // namespace engine::Url
