/*
 * Lays a string out as square cells and adds one quad for each. The text loses its tags when rich
 * text is on, is decoded to code points and split into lines, which the preferred sizes measure
 * and OnPopulateMesh places in the rectangle. Setters mark the vertices dirty at once, while the
 * built copies let MeshInputsChanged notice a field that was written without its setter.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <array>

#include "engine/assets/Asset.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// The length of a markup tag at text[pos] ('<'), or 0 when none starts there.
size_t TagLength(std::string_view text, size_t pos) {
    // The two arrays are read with the same index, so a new tag needs an entry in both.
    static constexpr std::array<std::string_view, 5> kNames = {"b", "i", "size", "color", "material"};
    static constexpr std::array<bool, 5> kValued = {false, false, true, true, true};
    size_t i = pos + 1;
    const bool closing = i < text.size() && text[i] == '/';
    if (closing) ++i;
    for (size_t n = 0; n < kNames.size(); ++n) {
        const std::string_view name = kNames[n];
        // A matching prefix is enough to go on, since the character after the name decides:
        // "<bold>" matches b, then meets 'o' instead of '>' and is refused.
        if (text.substr(i, name.size()) != name) continue;
        size_t j = i + name.size();
        // An opening tag of this kind needs a non-empty value: "<size=20>" gives 9, while "<size>"
        // and "<size=>" give 0 and stay text. The scan for the value also stops at '<', so an
        // unfinished tag cannot swallow the one after it.
        if (!closing && kValued[n]) {
            if (j >= text.size() || text[j] != '=') continue;
            const size_t valueStart = ++j;
            while (j < text.size() && text[j] != '>' && text[j] != '<') ++j;
            if (j == valueStart) continue;
        }
        if (j < text.size() && text[j] == '>') return j + 1 - pos;
    }
    return 0;
}

}  // namespace

Text::Text() {
    font_ = dynamic_cast<Font*>(AssetDatabase::Current().FindBuiltinAsset(kDefaultFontName, AssetTypes::Of<Font>()));
    SetColor(Color{0.19607843f, 0.19607843f, 0.19607843f, 1.0f});
}

void Text::SetText(std::string text) {
    text_ = std::move(text);
    SetVerticesDirty();
}

void Text::SetFont(Font* font) {
    font_ = font;
    SetVerticesDirty();
}

void Text::SetFontSize(int size) {
    fontSize_ = std::max(size, 0);
    SetVerticesDirty();
}

void Text::SetLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    SetVerticesDirty();
}

void Text::SetRichText(bool richText) {
    richText_ = richText;
    SetVerticesDirty();
}

void Text::SetAlignment(TextAnchor alignment) {
    alignment_ = alignment;
    SetVerticesDirty();
}

std::string Text::StripMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            // Tags are judged one by one without pairing, so a lone "</b>" is removed too.
            if (size_t n = TagLength(text, i)) {
                i += n;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::u32string Text::DisplayedCharacters() const {
    const std::string shown = richText_ ? StripMarkup(text_) : text_;
    std::u32string out;
    // The loop has no step of its own and relies on NextChar to move pos past the character it
    // decodes.
    for (size_t pos = 0; pos < shown.size();) out.push_back(Font::NextChar(shown, pos));
    return out;
}

std::vector<std::u32string> Text::Lines() const {
    // Starting with one line means the result is never empty: "" gives one empty line and "a\n"
    // gives two lines.
    std::vector<std::u32string> lines(1);
    for (char32_t c : DisplayedCharacters()) {
        if (c == U'\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

float Text::PreferredWidth() const {
    size_t longest = 0;
    for (const auto& line : Lines()) longest = std::max(longest, line.size());
    return static_cast<float>(longest) * static_cast<float>(fontSize_);
}

float Text::PreferredHeight() const {
    // Needed because Lines reports one line even for an empty string, which would otherwise get a
    // line's height.
    if (text_.empty()) return 0.0f;
    return static_cast<float>(Lines().size()) * static_cast<float>(fontSize_) * lineSpacing_;
}

void Text::OnPopulateMesh(VertexHelper& mesh) {
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr || text_.empty()) return;
    const std::vector<std::u32string> lines = Lines();
    const Rect r = rect->GetRect();
    const float size = static_cast<float>(fontSize_);
    const float lineHeight = size * lineSpacing_;
    const float blockHeight = static_cast<float>(lines.size()) * lineHeight;
    // The anchors are numbered row by row, so MiddleRight, 5, splits into column 2 and row 1.
    const int column = static_cast<int>(alignment_) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment_) / 3;     // 0 upper, 1 middle, 2 lower

    float top = r.YMax();
    // Two lines of height 14 make a block of 28, so the first line starts 14 above the centre and
    // the block ends 14 below it.
    if (row == 1) top = r.Center().y + blockHeight / 2.0f;
    if (row == 2) top = r.YMin() + blockHeight;

    const Color color = GetColor();
    for (size_t i = 0; i < lines.size(); ++i) {
        const float lineTop = top - static_cast<float>(i) * lineHeight;
        const float width = static_cast<float>(lines[i].size()) * size;
        float left = r.XMin();
        if (column == 1) left = r.Center().x - width / 2.0f;
        if (column == 2) left = r.XMax() - width;
        // The line's characters, then its break (every line but the last has one).
        const size_t quads = lines[i].size() + (i + 1 < lines.size() ? 1 : 0);
        for (size_t k = 0; k < quads; ++k) {
            const float x = left + static_cast<float>(k) * size;
            // The cell hangs from the top of its line, so a line spacing above 1 leaves its gap
            // below the characters.
            AddQuad(mesh, Rect(x, lineTop - size, size, size), color);
        }
    }
}

bool Text::MeshInputsChanged() const {
    return builtText_ != text_ || builtSize_ != fontSize_ || builtSpacing_ != lineSpacing_ || builtRich_ != richText_ ||
           builtAlignment_ != alignment_;
}

void Text::MeshInputsBuilt() {
    // Must copy each field that MeshInputsChanged compares; one left out would go on looking
    // changed after a rebuild.
    builtText_ = text_;
    builtSize_ = fontSize_;
    builtSpacing_ = lineSpacing_;
    builtRich_ = richText_;
    builtAlignment_ = alignment_;
}

}  // namespace engine
