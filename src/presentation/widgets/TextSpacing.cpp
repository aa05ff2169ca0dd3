/*
 * Spreads or tightens the letters of a text by shifting its finished mesh sideways. ModifyMesh
 * takes the vertices as a triangle stream, uses LinesOf to find which of them belong to each line,
 * and moves each character by a multiple of `Spacing` that depends on its place in the line and on
 * AlignmentOf. The work relies on each character, line breaks included, owning six stream
 * vertices.
 */
#include "presentation/widgets/TextSpacing.h"

#include <cmath>

#include "engine/core/Log.h"

namespace {

// UTF-8 code points (a text's characters), counting every byte that does not continue one.
int CharacterCount(std::string_view s) {
    int n = 0;
    for (char c : s) {
        // Continuation bytes have the form 10xxxxxx. The two bytes C3 A9 count as one character,
        // because only A9 matches.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

TextSpacing::HorizontalAligmentType TextSpacing::AlignmentOf(engine::TextAnchor anchor) {
    using A = engine::TextAnchor;
    switch (anchor) {
        case A::UpperLeft:
        case A::MiddleLeft:
        case A::LowerLeft: return HorizontalAligmentType::Left;
        case A::UpperCenter:
        case A::MiddleCenter:
        case A::LowerCenter: return HorizontalAligmentType::Center;
        default: return HorizontalAligmentType::Right;
    }
}

// For "ab\ncd" the first line spans vertices 0 to 17, the second 18 to 29, and `characters`
// receives 2 and 2. An empty text yields one line ending at -1, which the loop in ModifyMesh
// skips.
std::vector<TextSpacing::Line> TextSpacing::LinesOf(std::string_view text, std::vector<int>* characters) {
    std::vector<Line> lines;
    int start = 0;
    std::size_t from = 0;
    while (true) {
        const std::size_t brk = text.find('\n', from);
        const bool last = brk == std::string_view::npos;
        const int n = CharacterCount(text.substr(from, last ? std::string_view::npos : brk - from));
        // The line break takes a quad of its own, so it is counted here to keep the next line's
        // start right, but left out of `characters`.
        const int count = last ? n : n + 1;
        Line line;
        line._startVertexIndex = start;
        line._vertexCount = 6 * count;
        line._endVertexIndex = start + 6 * count - 1;
        lines.push_back(line);
        if (characters != nullptr) characters->push_back(n);
        if (last) break;
        start = line._endVertexIndex + 1;
        from = brk + 1;
    }
    return lines;
}

void TextSpacing::ModifyMesh(engine::VertexHelper& mesh) {
    if (!IsActiveAndEnabled() || mesh.CurrentVertCount() == 0) return;
    auto* text = GetComponent<engine::Text>();
    if (text == nullptr) {
        engine::Log::Error("Missing Text component");
        return;
    }
    const HorizontalAligmentType alignment = AlignmentOf(text->Alignment());
    std::vector<engine::UIVertex> stream;
    mesh.GetUIVertexStream(stream);
    const int size = static_cast<int>(stream.size());
    std::vector<int> characters;
    const std::vector<Line> lines = LinesOf(text->GetText(), &characters);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const int n = characters[l];
        for (int j = line._startVertexIndex; j <= line._endVertexIndex; ++j) {
            // The mesh may hold fewer vertices than the text suggests.
            if (j < 0 || j >= size) continue;
            // Integer division gives the six vertices of a character the same index, so they move
            // together.
            const float k = static_cast<float>((j - line._startVertexIndex) / 6);
            float offset = 0.0f;
            switch (alignment) {
                case HorizontalAligmentType::Left: offset = Spacing * k; break;
                case HorizontalAligmentType::Center:
                    // Offsets balance around the middle: three characters move by -1, 0 and 1
                    // times Spacing, four by -1.5, -0.5, 0.5 and 1.5.
                    offset = Spacing * (k - std::floor(static_cast<float>(n) / 2.0f) + (n % 2 == 0 ? 0.5f : 0.0f));
                    break;
                // The last character stays put; three characters move by -2, -1 and 0 times
                // Spacing.
                case HorizontalAligmentType::Right: offset = Spacing * (k - static_cast<float>(n) + 1.0f); break;
            }
            engine::UIVertex v = stream[static_cast<std::size_t>(j)];
            v.position.x += offset;
            const int quad = j / 6;
            const int corner = j % 6;
            // Six stream vertices map back to four mesh vertices: corners 0 to 2 directly and
            // corner 4 to the fourth. Corners 3 and 5 repeat shared ones and are skipped.
            if (corner <= 2) {
                mesh.SetUIVertex(v, 4 * quad + corner);
            } else if (corner == 4) {
                mesh.SetUIVertex(v, 4 * quad + 3);
            }
        }
    }
}
