#pragma once
// Conversions between screen pixels, world space and UI rectangles.
//
// A camera of null stands for a screen overlay: its world space is screen pixels, and
// the "ray" through a screen point is the line through (x, y, 0) along +Z (a plane is
// met in front or behind). Through a camera the ray starts on the near plane and must
// meet the plane in front of it.
//
//     Vector2 local;
//     if (RectTransformUtility::ScreenPointToLocalPointInRectangle(parentRect, screen, canvas->EventCamera(), local))
//         reticle->SetAnchoredPosition(local + Vector2(25, 25));

#include "engine/core/Ray.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    // The point of the rectangle's plane under the screen point, in the rectangle's
    // local space (x, y). True whenever the ray meets the plane, also outside the
    // rectangle; false (local point untouched) for a ray parallel to the plane, one
    // that meets it behind a camera, or no rectangle.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector2& localPoint);
    // The same point in world space.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector3& worldPoint);
    // The screen point falls inside the rectangle (min edges inclusive, max exclusive).
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                             const Camera* camera = nullptr);
    // A world point's screen pixels through the camera (x, y); null: the point's x, y.
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
    static Ray ScreenPointToRay(const Camera* camera, Vector2 screenPoint);
};

}  // namespace engine
