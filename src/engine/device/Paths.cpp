/*
 * Pure text operations on "/"-separated paths; nothing here looks at the disk. The functions that
 * split a path first cut its trailing slashes through TrimmedLength, so "a/b/" and "a/b" give the
 * same folder and file name. The private helpers return views into the caller's text, and the
 * public functions copy them into strings before returning.
 */
#include "engine/device/Paths.h"

namespace engine::Paths {

namespace {

// Index just past the last character that is not a trailing "/", keeping a lone
// leading "/" (so "/" and "///" trim to "/").
size_t TrimmedLength(std::string_view path) {
    size_t n = path.size();
    while (n > 1 && path[n - 1] == '/') --n;
    return n;
}

std::string_view LastSegment(std::string_view path) {
    path = path.substr(0, TrimmedLength(path));
    if (path == "/") return {};
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Position of the extension's dot within a segment, or npos.
size_t ExtensionDot(std::string_view name) {
    size_t dot = name.rfind('.');
    // A dot at either end is no extension: ".bashrc" and "name." both keep their whole name, so
    // name without extension plus extension always rebuilds the segment.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string_view::npos;
    return dot;
}

}  // namespace

bool IsAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string Join(std::string_view a, std::string_view b) {
    if (IsAbsolute(b) || a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    // Unlike TrimmedLength this may count down to 0, so "/" joined with "b" gives "/b" and not
    // "//b".
    size_t n = a.size();
    while (n > 0 && a[n - 1] == '/') --n;
    std::string out(a.substr(0, n));
    out += '/';
    out += b;
    return out;
}

std::string TrimTrailingSlash(std::string_view path) { return std::string(path.substr(0, TrimmedLength(path))); }

std::string FolderOf(std::string_view path) {
    path = path.substr(0, TrimmedLength(path));
    if (path == "/") return "/";
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    // "a//b" -> "a"
    size_t end = slash;
    while (end > 1 && path[end - 1] == '/') --end;
    // The loop stops at 1, so "//b" gives "/" and not an empty folder.
    return std::string(path.substr(0, end));
}

std::string FileName(std::string_view path) { return std::string(LastSegment(path)); }

std::string Extension(std::string_view path) {
    std::string_view name = LastSegment(path);
    size_t dot = ExtensionDot(name);
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string FileNameWithoutExtension(std::string_view path) {
    std::string_view name = LastSegment(path);
    size_t dot = ExtensionDot(name);
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || IsAbsolute(name)) return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        // A trailing slash is refused too: for "a/" the second round starts at the end of the name
        // and finds an empty segment.
        std::string_view segment = name.substr(start, slash == std::string_view::npos ? name.size() - start : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::optional<std::string> JoinInside(std::string_view base, std::string_view name) {
    if (!IsSafeRelativeName(name)) return std::nullopt;
    return Join(base, name);
}

}  // namespace engine::Paths
