#pragma once
// The volume a camera sees or a projector covers (internal to the render area):
// a frustum, or a box for orthographic projections, in front of a pose.

#include "engine/core/Bounds.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class Camera;
class Projector;

struct ViewVolume {
    Vector3 position;
    Quaternion rotation;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half height
    float fieldOfView = 60.0f;      // vertical, degrees
    float aspect = 1.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    static ViewVolume Of(const Camera& camera);
    static ViewVolume Of(const Projector& projector);

    // True unless the whole box lies outside one face of the volume (points on a
    // face are inside).
    bool Intersects(const Bounds& bounds) const;
    bool Contains(Vector3 point) const { return Intersects(Bounds(point, Vector3::Zero())); }
};

}  // namespace engine
