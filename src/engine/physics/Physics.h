#pragma once
// Physics queries: ray casts against the colliders of the current engine.
//
// - The direction is normalised; a zero direction, or a maximum distance that is not
//   positive (or NaN), finds nothing. An infinite distance is allowed.
// - Each collider is reported once, at the point where the ray enters it. The
//   colliders of one compound body are reported separately.
// - A collider that contains the origin is not reported (a non-convex mesh contains
//   nothing: it is a surface and is hit from either side).
// - Disabled colliders and colliders of inactive objects are never hit.
// - Triggers are hit unless the query, or the settings it defers to, says otherwise.
// - Pending transform writes and collider changes are applied first, so a query sees
//   the scene as it is at the call.
//
//     engine::RaycastHit hit;
//     if (engine::Physics::Raycast(origin, engine::Vector3::Down(), &hit, 0.1f,
//                                  engine::Layers::GetMask("Map")))
//         land(hit.point);
//     for (const auto& h : engine::Physics::RaycastAll(ray, 50.0f, monsterMask)) ...   // nearest first

#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Mathf.h"
#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"
#include "engine/physics/PhysicsSettings.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;
struct ColliderSnapshot;

// Whether a query hits triggers: as the settings say (PhysicsSettings::QueriesHitTriggers,
// true by default), never, or always.
enum class QueryTriggerInteraction : std::uint8_t { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;  // unit, of the surface hit
    float distance = 0.0f;
    Handle<Collider> collider;
    Handle<Transform> transform;  // the collider's
    Handle<Rigidbody> rigidbody;  // the body it belongs to, none for a static collider

    Collider* GetCollider() const;
    Transform* GetTransform() const;
    Rigidbody* GetRigidbody() const;
};

class Physics {
public:
    // The nearest hit; fills `hit` (when given) and returns true, else false.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr,
                        float maxDistance = Mathf::Infinity, LayerMask mask = PhysicsSettings::DefaultRaycastLayers(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = Mathf::Infinity,
                        LayerMask mask = PhysicsSettings::DefaultRaycastLayers(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Every hit, nearest first (equal distances in collider creation order).
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                              LayerMask mask = PhysicsSettings::DefaultRaycastLayers(),
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              LayerMask mask = PhysicsSettings::DefaultRaycastLayers(),
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Every layer but those the settings exclude from default rays.
    static LayerMask DefaultRaycastLayers() { return PhysicsSettings::DefaultRaycastLayers(); }

    // Inside OnTriggerEnter/Stay/Exit: the other collider as it was at the step (its
    // name, tag, layer, object and body), also when it has been destroyed meanwhile
    // and the callback's pointer is null. Null outside trigger callbacks.
    static const ColliderSnapshot* TriggerOther();
};

}  // namespace engine
