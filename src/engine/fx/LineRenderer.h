#pragma once
// A polyline through a list of points, in world space or in the object's local space
// (useWorldSpace). Nothing is drawn; the points and widths are kept for whoever reads
// them, and the bounds follow the points.
//
// Template fields (besides the renderer's): positions, startWidth, endWidth,
// useWorldSpace.
//
//     auto* laser = beam->AddComponent<engine::LineRenderer>();
//     laser->SetStartWidth(3);
//     laser->SetEndWidth(3);
//     laser->SetPosition(0, muzzle);
//     laser->SetPosition(1, hitPoint);

#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer final : public Renderer {
public:
    LineRenderer() = default;

    int PositionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or drops the last ones; negative counts read as 0.
    void SetPositionCount(int count);
    // A bad index is logged and ignored (the count does not grow).
    void SetPosition(int index, Vector3 position);
    // Zero (logged) for a bad index.
    Vector3 GetPosition(int index) const;
    const std::vector<Vector3>& GetPositions() const { return positions_; }
    // Replaces the points (and their count).
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }

    float StartWidth() const { return startWidth_; }
    void SetStartWidth(float width) { startWidth_ = width; }
    float EndWidth() const { return endWidth_; }
    void SetEndWidth(float width) { endWidth_ = width; }
    bool UseWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }

    // Point `index` in world space (local points go through the object's transform).
    Vector3 GetWorldPosition(int index) const;
    // The box around the points in world space (the object's position without points).
    Bounds WorldBounds() const override;

private:
    friend auto ZanRecordDecl(TypeTag<LineRenderer>);

    std::vector<Vector3> positions_{Vector3::Zero(), Vector3::Forward()};
    float startWidth_ = 1.0f;
    float endWidth_ = 1.0f;
    bool useWorldSpace_ = true;
};

ZAN_COMPONENT(LineRenderer, ::engine::Renderer, (positions_, "positions"), (startWidth_, "startWidth"),
              (endWidth_, "endWidth"), (useWorldSpace_, "useWorldSpace"))

}  // namespace engine
