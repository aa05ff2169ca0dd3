#pragma once

// Helpers shared by the message set tests: hex text of bytes and back.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace protocol_test {

// "08 E8 07" for the bytes 0x08 0xE8 0x07; "" for no bytes.
inline std::string ToHex(std::string_view bytes) {
  std::string out;
  char buffer[4];
  for (const char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    if (!out.empty()) {
      out += ' ';
    }
    out += buffer;
  }
  return out;
}

// Inverse of ToHex; spaces are ignored.
inline std::string FromHex(std::string_view hex) {
  std::string out;
  int pending = -1;
  for (const char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      continue;
    }
    const int digit = std::isdigit(static_cast<unsigned char>(c)) != 0
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    if (pending < 0) {
      pending = digit;
    } else {
      out += static_cast<char>(pending * 16 + digit);
      pending = -1;
    }
  }
  return out;
}

}  // namespace protocol_test
