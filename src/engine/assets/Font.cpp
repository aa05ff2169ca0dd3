/*
 * Answers text layout questions from a table of line metrics and character advances, and reads
 * that table from JSON. The metrics stay at the design size, and each getter that takes a size
 * multiplies by Scale. MeasureWidth walks the text with NextChar and sums Advance; LoadFile
 * decodes the "advances" keys with the same NextChar, so keys and text agree on what one character
 * is.
 */
#include "engine/assets/Font.h"

#include "engine/assets/AssetTypesJson.h"

namespace engine {

Font::Font(std::string path, Metrics metrics) : Asset(std::move(path)), metrics_(std::move(metrics)) {}

Font::Font(std::string path, std::string name, Metrics metrics)
    : Asset(std::move(path), std::move(name)), metrics_(std::move(metrics)) {}

float Font::Scale(int size) const {
    // A size of 0 or less gives factor 1, and the same test keeps the division away from zero. A
    // 32-point font asked for size 16 gives 0.5.
    if (size <= 0 || metrics_.size <= 0) return 1.0f;
    return static_cast<float>(size) / static_cast<float>(metrics_.size);
}

float Font::LineHeight(int size) const { return metrics_.lineHeight * Scale(size); }
float Font::Ascent(int size) const { return metrics_.ascent * Scale(size); }
float Font::Descent(int size) const { return metrics_.descent * Scale(size); }

bool Font::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

float Font::Advance(char32_t c, int size) const {
    auto it = metrics_.advances.find(c);
    // A listed advance wins even for a wide character; the two fallbacks apply only to characters
    // missing from the table.
    float a = it != metrics_.advances.end() ? it->second : IsWide(c) ? metrics_.wideAdvance : metrics_.defaultAdvance;
    return a * Scale(size);
}

// The caller must pass a `pos` inside the text, since the first byte is read unchecked. Each path
// moves `pos` forward by at least one byte, which is what ends the loop in MeasureWidth.
char32_t Font::NextChar(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + static_cast<size_t>(extra) >= s.size()) {  // cut short
        pos = s.size();
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + static_cast<size_t>(i)]);
        if ((b & 0xC0) != 0x80) {
            // Stops on the byte that broke the sequence, not past it, because that byte may begin
            // the next character: E4 41 42 gives U+FFFD, then "A", then "B".
            pos += static_cast<size_t>(i);
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    pos += static_cast<size_t>(extra) + 1;
    // The smallest code point allowed for each number of continuation bytes. C0 80 decodes to 0,
    // below 0x80, so this overlong form gives U+FFFD, as do surrogates.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

float Font::MeasureWidth(std::string_view utf8, int size) const {
    float width = 0.0f;
    size_t pos = 0;
    while (pos < utf8.size()) width += Advance(NextChar(utf8, pos), size);
    return width;
}

bool Font::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error) {
    json::Tree doc;
    if (!assetjson::ParseObject(source.bytes, doc, error)) return false;
    Metrics m;
    if (!assetjson::OptionalInt(doc, "size", m.size, error)) return false;
    if (m.size <= 0) {
        error = "\"size\" must be above 0";
        return false;
    }
    // These defaults depend on the size just read and must be set before the optional reads that
    // may replace them. Size 20 gives line height 23, ascent 18, descent 5 and advances 10 and 20.
    m.lineHeight = static_cast<float>(m.size) * 1.15f;
    m.ascent = static_cast<float>(m.size) * 0.9f;
    m.descent = static_cast<float>(m.size) * 0.25f;
    m.defaultAdvance = static_cast<float>(m.size) * 0.5f;
    m.wideAdvance = static_cast<float>(m.size);
    if (!assetjson::OptionalNumber(doc, "lineHeight", m.lineHeight, error) ||
        !assetjson::OptionalNumber(doc, "ascent", m.ascent, error) ||
        !assetjson::OptionalNumber(doc, "descent", m.descent, error) ||
        !assetjson::OptionalNumber(doc, "defaultAdvance", m.defaultAdvance, error) ||
        !assetjson::OptionalNumber(doc, "wideAdvance", m.wideAdvance, error)) {
        return false;
    }
    if (const json::Tree* adv = doc.Find("advances"); adv && !adv->IsNull()) {
        if (!adv->IsObject()) {
            error = "\"advances\" is not an object";
            return false;
        }
        for (const auto& [key, value] : adv->GetMembers()) {
            size_t pos = 0;
            const char32_t c = key.empty() ? 0 : NextChar(key, pos);
            // A key is one character when a single decode uses up all its bytes: "ab" leaves `pos`
            // at 1 of 2 and is refused.
            if (key.empty() || pos != key.size()) {
                error = "\"advances\" key \"" + key + "\" is not one character";
                return false;
            }
            if (!value.IsNumber()) {
                error = "\"advances\" value of \"" + key + "\" is not a number";
                return false;
            }
            m.advances[c] = static_cast<float>(value.AsDouble());
        }
    }
    out.main = std::make_unique<Font>(source.path, std::move(m));
    return true;
}

}  // namespace engine
