#include "net/connection/NetLogText.h"

#include <google/protobuf/message.h>

#include "net/protocol/DiagnosticText.h"

namespace ZanGame::netlog {

std::string MaskSecret(std::string_view value) {
    if (value.empty()) return {};
    if (value.size() <= 4) return "****";
    // The last four bytes, widened to the start of a UTF-8 sequence.
    std::size_t start = value.size() - 4;
    while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
    if (start == 0) return "****";
    return "****" + std::string(value.substr(start));
}

std::string MaskSession(std::uint64_t session) {
    if (session == 0) return "0";
    return MaskSecret(std::to_string(session));
}

std::string MaskJsonValues(std::string_view json, std::string_view key) {
    const std::string quotedKey = "\"" + std::string(key) + "\"";
    std::string out;
    out.reserve(json.size());
    std::size_t i = 0;
    while (i < json.size()) {
        const std::size_t at = json.find(quotedKey, i);
        if (at == std::string_view::npos) break;
        std::size_t p = at + quotedKey.size();
        while (p < json.size() && (json[p] == ' ' || json[p] == '\t')) ++p;
        if (p >= json.size() || json[p] != ':') {
            out.append(json.substr(i, p - i));
            i = p;
            continue;
        }
        ++p;
        while (p < json.size() && (json[p] == ' ' || json[p] == '\t')) ++p;
        if (p >= json.size() || json[p] != '"') {
            out.append(json.substr(i, p - i));
            i = p;
            continue;
        }
        // The string value, with its escapes, up to the closing quote.
        std::size_t end = p + 1;
        std::string value;
        while (end < json.size() && json[end] != '"') {
            if (json[end] == '\\' && end + 1 < json.size()) {
                const char e = json[end + 1];
                value += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
                end += 2;
                continue;
            }
            value += json[end++];
        }
        out.append(json.substr(i, p + 1 - i));
        for (char c : MaskSecret(value)) {
            if (static_cast<unsigned char>(c) < 0x20) {
                out += '?';  // no control character reaches the log line
                continue;
            }
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
        i = end < json.size() ? end + 1 : end;
    }
    out.append(json.substr(i));
    return out;
}

std::string MessageText(const google::protobuf::Message& message) {
    std::string text = protocol::DiagnosticText(message);
    text = MaskJsonValues(text, "gatewaySession");
    text = MaskJsonValues(text, "account");
    return text;
}

}  // namespace ZanGame::netlog
