#pragma once

// One-line text of a game-server message for the log.

#include <string>

namespace google::protobuf {
class Message;
}

namespace protocol {

// Clears, at any depth (single and repeated message fields), every field named
// "passwd" or "token", so that no credential reaches a log line.
void RedactCredentials(google::protobuf::Message& message);

// The proto3 JSON form of `message` (default printer options: lowerCamelCase
// names, default values left out, 64-bit integers quoted, bytes in base64,
// enum names or their number), printed from a redacted copy. Never throws: a
// message that cannot be printed gives a short fallback text naming its type.
std::string DiagnosticText(const google::protobuf::Message& message);

}  // namespace protocol
