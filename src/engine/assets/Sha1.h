#pragma once
// SHA-1 digests as lower-case hex text (the version index and the manifest use them).

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// 40 lower-case hex digits of the bytes' SHA-1.
std::string Sha1Hex(std::string_view bytes);
// The same for a file's bytes; none (the reason in `error`) when it cannot be read.
std::optional<std::string> Sha1HexOfFile(const std::string& path, std::string* error = nullptr);

}  // namespace engine
