#pragma once
// Path text helpers. Paths use "/" as the separator; the same joining rule serves
// file paths and server addresses.
//
// Names that come from outside (a server's file list, a channel name) must pass
// IsSafeRelativeName, or be joined with JoinInside, before they touch the disk.

#include <optional>
#include <string>
#include <string_view>

namespace engine::Paths {

// True when the path starts with "/".
bool IsAbsolute(std::string_view path);

// a + "/" + b with exactly one "/" between them (trailing "/" of a dropped).
// An absolute b replaces a; an empty a gives b; an empty b gives a.
std::string Join(std::string_view a, std::string_view b);

// Trailing "/" dropped; "/" itself stays "/".
std::string TrimTrailingSlash(std::string_view path);

// The folder part: "a/b/c.txt" -> "a/b", "c.txt" -> "", "/c.txt" -> "/".
// A trailing "/" is trimmed first.
std::string FolderOf(std::string_view path);

// The last segment: "a/b/c.txt" -> "c.txt" (a trailing "/" is trimmed first).
std::string FileName(std::string_view path);

// The extension of the last segment, dot included: "c.tar.gz" -> ".gz";
// "" when the name has no dot after its first character ("README", ".bashrc").
std::string Extension(std::string_view path);

// The last segment without its extension: "a/c.tar.gz" -> "c.tar".
std::string FileNameWithoutExtension(std::string_view path);

// A relative name that stays inside whatever folder it is joined to: not empty,
// not absolute, no "\" and no NUL, and no segment that is empty, "." or "..".
bool IsSafeRelativeName(std::string_view name);

// Join(base, name) when name is a safe relative name, else none.
std::optional<std::string> JoinInside(std::string_view base, std::string_view name);

}  // namespace engine::Paths
