#pragma once
// A trail behind a moving object. While the renderer is enabled on an active object
// and emitting, each render phase (after LateUpdate, before the cameras) records the
// object's world position as a new trail point once it has moved at least
// minVertexDistance from the last one; points `time` seconds old (scaled game time) are
// dropped then. Clear removes every point (a teleported object leaves no
// streak). Hiding the object keeps the points; they age out as usual.
//
// Template fields (besides the renderer's): time, startWidth, endWidth,
// minVertexDistance, emitting.

#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

class TrailRenderer final : public Renderer {
public:
    TrailRenderer();

    // Seconds a point stays in the trail ("time" in templates).
    float Lifetime() const { return time_; }
    void SetLifetime(float seconds) { time_ = seconds; }
    float StartWidth() const { return startWidth_; }
    void SetStartWidth(float width) { startWidth_ = width; }
    float EndWidth() const { return endWidth_; }
    void SetEndWidth(float width) { endWidth_ = width; }
    float MinVertexDistance() const { return minVertexDistance_; }
    void SetMinVertexDistance(float distance) { minVertexDistance_ = distance; }
    // While false no new points are recorded (old ones still age out).
    bool Emitting() const { return emitting_; }
    void SetEmitting(bool emitting) { emitting_ = emitting; }

    void Clear() { points_.clear(); }
    // The recorded points, oldest first, in world space.
    int PositionCount() const { return static_cast<int>(points_.size()); }
    // Zero (logged) for a bad index.
    Vector3 GetPosition(int index) const;
    std::vector<Vector3> GetPositions() const;

    // The box around the points and the object's position.
    Bounds WorldBounds() const override;

private:
    friend auto ZanRecordDecl(TypeTag<TrailRenderer>);
    friend class FxState;

    struct Point {
        Vector3 position;
        double time = 0.0;
    };

    void Sample(double now);

    float time_ = 5.0f;
    float startWidth_ = 1.0f;
    float endWidth_ = 1.0f;
    float minVertexDistance_ = 0.1f;
    bool emitting_ = true;
    std::vector<Point> points_;
};

ZAN_COMPONENT(TrailRenderer, ::engine::Renderer, (time_, "time"), (startWidth_, "startWidth"), (endWidth_, "endWidth"),
              (minVertexDistance_, "minVertexDistance"), (emitting_, "emitting"))

}  // namespace engine
