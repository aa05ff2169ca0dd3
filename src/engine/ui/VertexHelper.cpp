/*
 * Collects vertices and index triples and converts between them and a flat triangle stream. Quads
 * and streams append their vertices first and then pass through AddTriangle, which checks the
 * indices. Vertices are removed only by Clear, together with the indices, so stored indices stay
 * valid and GetUIVertexStream can read without a check.
 */
#include "engine/ui/VertexHelper.h"

#include "engine/core/Log.h"

namespace engine {

void VertexHelper::AddTriangle(int a, int b, int c) {
    const int n = CurrentVertCount();
    // Tested before anything is pushed, so the index count stays a multiple of three.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
        Log::Warning("VertexHelper: triangle ({0}, {1}, {2}) outside the {3} vertices; skipped", a, b, c, n);
        return;
    }
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
    // Taken before the vertices go in: with 8 present, the triangles are (8, 9, 10) and (10, 11,
    // 8).
    const int start = CurrentVertCount();
    for (const UIVertex& v : quad) vertices_.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    const size_t whole = stream.size() - stream.size() % 3;
    if (whole != stream.size()) {
        Log::Warning("VertexHelper: a stream of {0} vertices is no whole number of triangles; the rest is skipped",
                     stream.size());
    }
    for (size_t i = 0; i < whole; i += 3) {
        // Vertices are not shared between triangles, so a quad read out as six entries comes back
        // as six vertices.
        const int start = CurrentVertCount();
        vertices_.push_back(stream[i]);
        vertices_.push_back(stream[i + 1]);
        vertices_.push_back(stream[i + 2]);
        AddTriangle(start, start + 1, start + 2);
    }
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int index) const {
    if (index < 0 || index >= CurrentVertCount()) {
        Log::Warning("VertexHelper: no vertex {0} of {1}", index, CurrentVertCount());
        return;
    }
    vertex = vertices_[static_cast<size_t>(index)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int index) {
    if (index < 0 || index >= CurrentVertCount()) {
        Log::Warning("VertexHelper: no vertex {0} of {1}", index, CurrentVertCount());
        return;
    }
    vertices_[static_cast<size_t>(index)] = vertex;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    for (int i : indices_) stream.push_back(vertices_[static_cast<size_t>(i)]);
}

}  // namespace engine
