#pragma once
// Content versions ("major.minor.patch") and how a remote version relates to the local one.
//
// A version is one or more parts separated by ".", each an unsigned decimal number
// (digits only, no sign, no spaces). Versions of different lengths compare as if the
// shorter one had zeros appended ("1.2" == "1.2.0"). The parts are compared in order,
// so the remote version is newer only when it is greater as a whole.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

enum class EVersionOrder {
    Invalid,       // one of the versions is not a version
    RemoteOlder,   // the remote version is lower: nothing to do
    Same,          // equal
    NewerContent,  // same major version, greater as a whole: the content can be updated
    NewerMajor,    // a greater major version: a new installation package is needed
};

// The parts of a version, or none when the text is not one.
std::optional<std::vector<std::uint64_t>> ParseContentVersion(std::string_view version);

EVersionOrder CompareContentVersions(std::string_view local, std::string_view remote);
