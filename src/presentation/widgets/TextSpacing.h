#pragma once
// Letter spacing of a UI text: a mesh modifier on the text's object that, whenever the
// text's mesh is built (while the component is active and the mesh has vertices), moves
// each character of each line along x by `Spacing` per character place, anchored as the
// text is aligned:
//   Left    Spacing × k                      (the first character keeps its place)
//   Center  Spacing × (k − floor(n/2) + 0.5) for n even, Spacing × (k − floor(n/2)) for n odd
//   Right   Spacing × (k − n + 1)            (the last character keeps its place)
// with k the character's place in its line and n the line's characters. Every line but
// the last also has a quad for its line break ("\n"). Without a text on the object it
// logs "Missing Text component" and changes nothing. Main thread only.

#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

class TextSpacing : public engine::ScriptComponent, public engine::MeshModifier {
public:
    enum class HorizontalAligmentType { Left = 0, Center = 1, Right = 2 };

    // The stream vertices of one line: from its first to its last (inclusive).
    struct Line {
        int _startVertexIndex = 0;
        int _endVertexIndex = 0;
        int _vertexCount = 0;
    };

    float Spacing = 1.0f;

    void ModifyMesh(engine::VertexHelper& mesh) override;

    static HorizontalAligmentType AlignmentOf(engine::TextAnchor anchor);
    // The lines of a text in the vertex stream, with their characters (without the break).
    static std::vector<Line> LinesOf(std::string_view text, std::vector<int>* characters = nullptr);
};
ZAN_COMPONENT(TextSpacing, engine::ScriptComponent, Spacing)
