#pragma once
// Log texts of the game-server connection that keep secrets out of the log:
// - MessageText: the diagnostic text of a message (protocol::DiagnosticText, which
//   hides every `passwd` and `token`), with the values of "gatewaySession" and
//   "account" (the guest account is the device identifier) masked;
// - MaskSecret / MaskSession: a value shown by its last four characters only;
// - OutsideText: text that came from outside (a server, a web answer, the social-login
//   service) made safe for one log line.
//
// Every text from outside goes into a log line through OutsideText; MessageText applies
// it to every message, so the diagnostic text of whatever a server sent is covered.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace ZanGame::netlog {

// The longest text from outside written into one log line (bytes, before the note of
// what was cut).
inline constexpr std::size_t kMaxLoggedTextBytes = 1024;

// `text` for a log line: control characters (C0 and DEL as \xNN, C1 as \u0080..\u009f)
// and bytes that are not UTF-8 (\xNN) are escaped, so the text can neither start a new
// line nor send a terminal escape; past `limit` bytes it is cut at a character and
// "...(N more bytes)" says how much was left out.
std::string OutsideText(std::string_view text, std::size_t limit = kMaxLoggedTextBytes);

// "" stays ""; otherwise "****" followed by the last four characters (a value of
// four characters or fewer shows none of them).
std::string MaskSecret(std::string_view value);
// 0 (no session) shows as "0"; any other session as MaskSecret of its decimal text.
std::string MaskSession(std::uint64_t session);
// The diagnostic text with the "gatewaySession" and "account" values masked, as
// OutsideText (escaped, cut at kMaxLoggedTextBytes).
std::string MessageText(const google::protobuf::Message& message);
// Masks the string values of the given JSON key in a JSON text (used by MessageText).
std::string MaskJsonValues(std::string_view json, std::string_view key);

}  // namespace ZanGame::netlog
