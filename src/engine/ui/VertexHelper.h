#pragma once
// The mesh of a UI graphic: vertices (position in the object's local space, colour,
// texture coordinate) and triangles as index triples.
//
// Quads are four vertices (bottom left, top left, top right, bottom right) and the
// triangles (0, 1, 2) and (2, 3, 0). The vertex stream is the triangle list written
// out vertex by vertex (six stream entries per quad: 0, 1, 2, 2, 3, 0); mesh modifiers
// read it with GetUIVertexStream and write vertices back by index with SetUIVertex.

#include <array>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

struct UIVertex {
    Vector3 position;
    Color color = Color::White();
    Vector2 uv0;

    bool operator==(const UIVertex& o) const { return position == o.position && color == o.color && uv0 == o.uv0; }
};

class VertexHelper {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }

    int CurrentVertCount() const { return static_cast<int>(vertices_.size()); }
    int CurrentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(Vector3 position, Color color, Vector2 uv0) { vertices_.push_back({position, color, uv0}); }
    void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
    // Indices refer to vertices added so far; out-of-range triangles are logged and skipped.
    void AddTriangle(int a, int b, int c);
    // Four vertices in quad order and their two triangles.
    void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
    // Appends a stream: each three entries become three new vertices and a triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

    // Out-of-range indices are logged; the vertex is left unchanged.
    void PopulateUIVertex(UIVertex& vertex, int index) const;
    void SetUIVertex(const UIVertex& vertex, int index);

    // The triangle list written out vertex by vertex (replaces `stream`'s contents).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    const std::vector<UIVertex>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
