#pragma once
// Address text helpers for web requests.

#include <optional>
#include <string>
#include <string_view>

namespace engine::Url {

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 - . _ ~
// (upper-case hexadecimal, a space as %20), so the result is safe as one query value
// or one path segment: Escape("2024/05/01 10:00") == "2024%2F05%2F01%2010%3A00".
std::string Escape(std::string_view text);

// Decodes %XX sequences (either case); "+" is kept as it is. None when a "%" is not
// followed by two hexadecimal digits.
std::optional<std::string> Unescape(std::string_view text);

// base + "/" + path with exactly one "/" between them, whatever trailing and leading
// slashes the two parts bring: Join("http://h/Android/", "/a.bundle") ==
// "http://h/Android/a.bundle". An empty part gives the other one unchanged.
std::string Join(std::string_view base, std::string_view path);

// The scheme in lower case ("http", "https", "file"), or "" when the text does not
// start with "<letters, digits, + - .>://".
std::string Scheme(std::string_view url);

// The local path a file address stands for: a text without a scheme is a path as it
// is; "file:///a/b%20c" and "file://localhost/a/b%20c" give "/a/b c". None for
// other schemes, other hosts and bad escapes.
std::optional<std::string> FilePath(std::string_view url);

}  // namespace engine::Url
