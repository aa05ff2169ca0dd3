/*
 * Makes text fit for the log: secrets are shortened to their last characters, and bytes that could
 * disturb a log line are escaped. MessageText joins the steps for a protobuf message: it renders
 * the message, masks two JSON keys through MaskJsonValues and MaskSecret, then passes the result
 * to OutsideText, which escapes and limits it. The functions keep no state between calls.
 */
#include "net/connection/NetLogText.h"

#include <google/protobuf/message.h>

#include <algorithm>

#include "net/protocol/DiagnosticText.h"

namespace ZanGame::netlog {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `t` (shortest form, no
// surrogates, at most U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view t) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    // Checks the index as well as the range, so a sequence cut off by the end of the text counts
    // as malformed and is not read past.
    const auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return i < t.size() && b(i) >= lo && b(i) <= hi;
    };
    const unsigned c = b(0);
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only encode characters that fit in one byte.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // After E0 a second byte below A0 would be an overlong form, and after ED one above 9F
        // would give a surrogate, U+D800 or higher.
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // The same for four bytes: F0 needs at least 90 to avoid an overlong form, and F4 allows
        // at most 8F to stay within U+10FFFF.
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// Writes a fixed number of digits, highest first, so leading zeros are kept: 0x0a with two digits
// gives 0a.
void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    for (int d = digits - 1; d >= 0; --d) out += kDigits[(value >> (4 * d)) & 15];
}

}  // namespace

std::string OutsideText(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit) + 16);
    std::size_t i = 0;
    // The limit is tested before each character, so the last one may pass it slightly, but no
    // sequence or escape is cut in half. The closing note counts input bytes left, not output
    // bytes.
    while (i < text.size() && out.size() < limit) {
        const std::string_view rest = text.substr(i);
        const std::size_t n = Utf8Length(rest);
        const auto c = static_cast<unsigned char>(rest[0]);
        if (n == 0) {
            // Only one byte is consumed, so decoding can pick up again at the next valid sequence.
            AppendHex(out, "\\x", c, 2);  // not UTF-8
            i += 1;
        } else if (n == 1 && (c < 0x20 || c == 0x7F)) {
            AppendHex(out, "\\x", c, 2);
            i += 1;
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(rest[1]) < 0xA0) {
            AppendHex(out, "\\u", static_cast<unsigned char>(rest[1]), 4);  // C1 control, U+0080..U+009F
            i += 2;
        } else {
            out.append(rest.substr(0, n));
            i += n;
        }
    }
    if (i < text.size()) out += "...(" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

std::string MaskSecret(std::string_view value) {
    if (value.empty()) return {};
    if (value.size() <= 4) return "****";
    // The last four bytes, widened to the start of a UTF-8 sequence.
    std::size_t start = value.size() - 4;
    while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
    // Stepping back reached the first byte, so the tail would be the entire value; it is hidden
    // completely instead.
    if (start == 0) return "****";
    return "****" + std::string(value.substr(start));
}

// Zero stays readable, so a log shows that there is no session. Otherwise the decimal text is
// masked: 1234567 becomes ****4567.
std::string MaskSession(std::uint64_t session) {
    if (session == 0) return "0";
    return MaskSecret(std::to_string(session));
}

// Finds each quoted key that is followed by a colon and a string, and replaces that string with
// its masked form. All other text is copied unchanged, with i marking how far the input has been
// copied.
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
        // Without a colon the match was a value, not a key; it is copied and the search goes on
        // behind it.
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
        // Simple escapes are undone first, so that the last four bytes are counted on the value
        // itself and an escape pair is not split.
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
            // Quotes and backslashes are escaped again, since the value was unescaped above and
            // would otherwise end the JSON string early.
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
        // Continues after the closing quote, or at the end of the text if the string was not
        // closed.
        i = end < json.size() ? end + 1 : end;
    }
    out.append(json.substr(i));
    return out;
}

// Masking runs before OutsideText because that step may cut the text, and the masking should see
// keys and values whole.
std::string MessageText(const google::protobuf::Message& message) {
    std::string text = protocol::DiagnosticText(message);
    text = MaskJsonValues(text, "gatewaySession");
    text = MaskJsonValues(text, "account");
    return OutsideText(text);
}

}  // namespace ZanGame::netlog
