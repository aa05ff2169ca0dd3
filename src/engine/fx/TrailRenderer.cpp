/*
 * Keeps a time-stamped list of world positions that Sample prunes and extends; the position
 * queries and the bounds read the list as it stands.
 */
#include "engine/fx/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/fx/FxState.h"

namespace engine {

TrailRenderer::TrailRenderer() { FxState::Get().trails.emplace_back(this); }

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) {
        Log::Warning("TrailRenderer.GetPosition: index {0} is out of range (0..{1})", index, PositionCount() - 1);
        return Vector3::Zero();
    }
    return points_[static_cast<size_t>(index)].position;
}

std::vector<Vector3> TrailRenderer::GetPositions() const {
    std::vector<Vector3> out;
    out.reserve(points_.size());
    for (const Point& p : points_) out.push_back(p.position);
    return out;
}

Bounds TrailRenderer::WorldBounds() const {
    Bounds box(GetTransform()->Position(), Vector3::Zero());
    for (const Point& p : points_) box.Encapsulate(p.position);
    return box;
}

void TrailRenderer::Sample(double now) {
    // Expiry runs before the emitting check, so a stopped trail still shrinks. With a lifetime of
    // 5, a point recorded at 10.0 goes once now reaches 15.0.
    std::erase_if(points_, [&](const Point& p) { return now - p.time >= time_; });
    if (!emitting_) return;
    const Vector3 here = GetTransform()->Position();
    // An empty trail takes a point whatever the distance; testing that first also keeps back() off
    // an empty vector.
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance_) {
        points_.push_back({here, now});
    }
}

}  // namespace engine
