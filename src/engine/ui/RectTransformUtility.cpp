/*
 * Answers screen-to-rectangle queries by meeting the rectangle's plane with a ray. The three
 * queries build on each other: the containment test asks for the local point, which is the world
 * hit taken through the transform's inverse. A camera supplies the ray when there is one;
 * otherwise screen pixels serve as world units. Output arguments are written only on success.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Below this cosine between the ray and the plane they count as parallel (float
// rotations leave ~1e-7 where an exact one would give 0).
constexpr float kParallel = 1e-6f;

}  // namespace

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, Vector2 screenPoint) {
    if (camera != nullptr) return camera->ScreenPointToRay(screenPoint);
    return Ray(Vector3{screenPoint.x, screenPoint.y, 0.0f}, Vector3::Forward());
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 worldPoint) {
    if (camera == nullptr) return {worldPoint.x, worldPoint.y};
    const Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                               const Camera* camera, Vector3& worldPoint) {
    if (rect == nullptr) return false;
    const Transform* t = rect->GetTransform();
    if (t == nullptr) return false;
    // Must run before Rotation and Position are read below: they come straight from the Transform,
    // which doesn't take in pending layout changes itself.
    rect->SyncUpward();
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    const Vector3 normal = t->Rotation() * Vector3::Back();
    const float denom = Vector3::Dot(ray.Direction(), normal);
    // Written as a negated comparison so that a NaN cosine is rejected along with a parallel ray.
    if (!(std::fabs(denom) > kParallel)) return false;
    const float distance = Vector3::Dot(t->Position() - ray.origin, normal) / denom;
    if (!std::isfinite(distance)) return false;
    // Without a camera a negative distance stands: an overlay plane at z = -5 is met at distance
    // -5 along +Z.
    if (camera != nullptr && distance < 0.0f) return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                               const Camera* camera, Vector2& localPoint) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    const Vector3 local = rect->GetTransform()->InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                         const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    return rect->GetRect().Contains(local);
}

}  // namespace engine
