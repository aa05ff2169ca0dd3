/*
 * Stores a line's points and converts them to world space on request, using the transform only
 * when the points are local.
 */
#include "engine/fx/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

// Shrinking to 2 and growing back to 4 does not restore the dropped points.
void LineRenderer::SetPositionCount(int count) { positions_.resize(count > 0 ? static_cast<size_t>(count) : 0); }

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Warning("LineRenderer.SetPosition: index {0} is out of range (0..{1})", index, PositionCount() - 1);
        return;
    }
    positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) {
        Log::Warning("LineRenderer.GetPosition: index {0} is out of range (0..{1})", index, PositionCount() - 1);
        return Vector3::Zero();
    }
    return positions_[static_cast<size_t>(index)];
}

Vector3 LineRenderer::GetWorldPosition(int index) const {
    const Vector3 p = GetPosition(index);
    // A bad index yields local zero, which in local mode becomes the object's own position.
    return useWorldSpace_ ? p : GetTransform()->TransformPoint(p);
}

Bounds LineRenderer::WorldBounds() const {
    if (positions_.empty()) return Bounds(GetTransform()->Position(), Vector3::Zero());
    const Transform* t = GetTransform();
    auto world = [&](Vector3 p) { return useWorldSpace_ ? p : t->TransformPoint(p); };
    // Starts at the first point; starting at the origin would stretch the box to include it.
    Bounds box(world(positions_.front()), Vector3::Zero());
    for (const Vector3& p : positions_) box.Encapsulate(world(p));
    return box;
}

}  // namespace engine
