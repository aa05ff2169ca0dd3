/*
 * Turns a sprite's pixel rectangle into a world-space box by transforming its four corners.
 */
#include "engine/fx/SpriteRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

Bounds SpriteRenderer::WorldBounds() const {
    const Transform* t = GetTransform();
    const Sprite* sprite = sprite_.Get();
    if (sprite == nullptr) return Bounds(t->Position(), Vector3::Zero());
    const Rect& r = sprite->GetRect();
    const float w = r.width / kPixelsPerUnit;
    const float h = r.height / kPixelsPerUnit;
    // The pivot is a fraction of the size: 200 by 100 pixels with pivot (0.5, 0.5) span -1..1 by
    // -0.5..0.5 locally.
    const Vector3 lo{-sprite->Pivot().x * w, -sprite->Pivot().y * h, 0.0f};
    const Vector3 corners[4] = {lo, lo + Vector3{w, 0, 0}, lo + Vector3{0, h, 0}, lo + Vector3{w, h, 0}};
    Bounds box(t->TransformPoint(corners[0]), Vector3::Zero());
    for (const Vector3& c : corners) box.Encapsulate(t->TransformPoint(c));
    return box;
}

}  // namespace engine
