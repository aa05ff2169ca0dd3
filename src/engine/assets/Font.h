#pragma once
// Fonts (".font", JSON): the metrics the UI text model needs to lay out a line and find
// its preferred width. No glyph images.
//
//     { "size": 32,              design size in points; metrics below are at this size
//       "lineHeight": 37, "ascent": 29, "descent": 8,
//       "defaultAdvance": 16,    a character that is not listed
//       "wideAdvance": 32,       a wide (CJK, full-width) character that is not listed
//       "advances": { "a": 15, "W": 28, " ": 8, "中": 32 } }
//
// Keys of "advances" are single characters (UTF-8). Metrics scale linearly with the
// requested size. The engine's built-in "Default-Font" is such a font (BuiltinResources.h).

#include <map>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class Font final : public Asset {
public:
    struct Metrics {
        int size = 16;
        float lineHeight = 0.0f;
        float ascent = 0.0f;
        float descent = 0.0f;
        float defaultAdvance = 0.0f;
        float wideAdvance = 0.0f;
        std::map<char32_t, float> advances;
    };

    Font(std::string path, Metrics metrics);
    Font(std::string path, std::string name, Metrics metrics);

    std::string_view TypeName() const override { return "Font"; }

    int FontSize() const { return metrics_.size; }
    const Metrics& GetMetrics() const { return metrics_; }
    // At a size in points (0 or less: the design size).
    float LineHeight(int size = 0) const;
    float Ascent(int size = 0) const;
    float Descent(int size = 0) const;
    float Advance(char32_t c, int size = 0) const;
    // The advance sum of one line of UTF-8 text (no markup, no line breaks handled).
    float MeasureWidth(std::string_view utf8, int size = 0) const;

    // True for characters drawn full width (CJK ideographs, kana, hangul, full-width forms).
    static bool IsWide(char32_t c);
    // Decodes one UTF-8 character at `pos` and moves past it; invalid bytes give U+FFFD.
    static char32_t NextChar(std::string_view utf8, size_t& pos);

    static bool LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error);

private:
    float Scale(int size) const;
    Metrics metrics_;
};

}  // namespace engine
