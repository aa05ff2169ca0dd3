#pragma once
// Log texts of the game-server connection that keep secrets out of the log:
// - MessageText: the diagnostic text of a message (protocol::DiagnosticText, which
//   hides every `passwd` and `token`), with the values of "gatewaySession" and
//   "account" (the guest account is the device identifier) masked;
// - MaskSecret / MaskSession: a value shown by its last four characters only.

#include <cstdint>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace ZanGame::netlog {

// "" stays ""; otherwise "****" followed by the last four characters (a value of
// four characters or fewer shows none of them).
std::string MaskSecret(std::string_view value);
// 0 (no session) shows as "0"; any other session as MaskSecret of its decimal text.
std::string MaskSession(std::uint64_t session);
// The diagnostic text with the "gatewaySession" and "account" values masked.
std::string MessageText(const google::protobuf::Message& message);
// Masks the string values of the given JSON key in a JSON text (used by MessageText).
std::string MaskJsonValues(std::string_view json, std::string_view key);

}  // namespace ZanGame::netlog
