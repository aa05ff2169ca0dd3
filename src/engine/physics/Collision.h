#pragma once
// The records handed to contact and trigger callbacks.
//
// A contact is reported per pair of colliders. Each side receives a Collision whose
// `other` describes the collider on the far side as it was at the step that produced
// the event. For an end event whose partner left (destroyed, deactivated, disabled,
// flipped between trigger and solid, moved to a layer that does not collide) the
// snapshot is the one of the last step it took part in; its handles may read none.

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// What the engine knew of a collider at a step.
struct ColliderSnapshot {
    Handle<Collider> collider;
    Handle<SceneObject> object;  // the collider's own object
    Handle<Transform> transform;
    Handle<Rigidbody> body;  // the body it belonged to (none for a static collider)
    std::string name;        // of its object
    std::string tag;
    int layer = 0;
};

struct ContactPoint {
    Vector3 point;   // world position, on the surface of the other collider
    Vector3 normal;  // unit, pointing from the other collider toward this one
    Handle<Collider> thisCollider;
    Handle<Collider> otherCollider;
    float separation = 0.0f;  // distance between the surfaces; negative while they overlap
};

struct Collision {
    ColliderSnapshot other;
    // At least one point on enter and stay; none on exit.
    std::vector<ContactPoint> contacts;
    // Velocity of this side's body minus the other side's (a side without a body counts
    // as resting), as they approached in the step; zero on exit.
    Vector3 relativeVelocity;
    // Total impulse the step applied to this side to resolve the contact; zero on exit.
    Vector3 impulse;

    // Shortcuts to the other side (null once it is gone).
    Collider* GetCollider() const { return other.collider.Get(); }
    Rigidbody* GetRigidbody() const { return other.body.Get(); }
    SceneObject* GetObject() const { return other.object.Get(); }
    int ContactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
