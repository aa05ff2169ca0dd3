/*
 * Copies the pose and projection of a camera or projector into a plain ViewVolume and tests
 * axis-aligned boxes against it. The volume is a snapshot: later changes to its source do not
 * reach it.
 */
#include "engine/render/ViewVolume.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Projector.h"

namespace engine {

ViewVolume ViewVolume::Of(const Camera& camera) {
    ViewVolume v;
    const Transform* t = camera.GetTransform();
    v.position = t->Position();
    v.rotation = t->Rotation();
    v.orthographic = camera.Orthographic();
    v.orthographicSize = camera.OrthographicSize();
    v.fieldOfView = camera.FieldOfView();
    v.aspect = camera.Aspect();
    v.nearClip = camera.NearClipPlane();
    v.farClip = camera.FarClipPlane();
    return v;
}

ViewVolume ViewVolume::Of(const Projector& projector) {
    ViewVolume v;
    const Transform* t = projector.GetTransform();
    v.position = t->Position();
    v.rotation = t->Rotation();
    v.orthographic = projector.Orthographic();
    v.orthographicSize = projector.OrthographicSize();
    v.fieldOfView = projector.FieldOfView();
    v.aspect = projector.AspectRatio();
    v.nearClip = projector.NearClipPlane();
    v.farClip = projector.FarClipPlane();
    return v;
}

// Moves the eight corners into view space and ANDs their outside-face bits; a bit that survives
// means one face has the whole box beyond it. The test is conservative: a box past an edge of the
// volume may pass if no single face excludes it.
bool ViewVolume::Intersects(const Bounds& bounds) const {
    const Quaternion toView = Quaternion::Inverse(rotation);
    const Vector3 lo = bounds.Min(), hi = bounds.Max();
    const float tanHalf = static_cast<float>(std::tan(double(fieldOfView) * 0.5 * Mathf::Deg2Rad));
    // Bit i set: the corner lies outside face i (near, far, left, right, bottom, top).
    unsigned outsideAll = 0x3Fu;
    for (int c = 0; c < 8; ++c) {
        const Vector3 corner{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
        const Vector3 v = toView * (corner - position);
        // In perspective the half height grows with depth: at 60 degrees and z = 10 it is about
        // 5.77.
        const float hh = orthographic ? orthographicSize : v.z * tanHalf;
        const float hw = hh * aspect;
        unsigned out = 0;
        if (v.z < nearClip) out |= 1u;
        if (v.z > farClip) out |= 2u;
        if (v.x < -hw) out |= 4u;
        if (v.x > hw) out |= 8u;
        if (v.y < -hh) out |= 16u;
        if (v.y > hh) out |= 32u;
        outsideAll &= out;
        // ANDing can only clear bits, so the remaining corners cannot change the answer.
        if (outsideAll == 0) return true;
    }
    return outsideAll == 0;
}

}  // namespace engine
