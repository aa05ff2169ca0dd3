#pragma once
// The engine's ray cast with the arguments spelled out, for code that casts through a
// helper. Nothing in the game calls it.
//
//     engine::RaycastHit hit;
//     if (PhysicsUtils::Raycast(ray, hit, 50.0f, mask, engine::QueryTriggerInteraction::Ignore)) ...

#include "engine/core/Ray.h"
#include "engine/physics/Physics.h"

namespace ZanGame {

class PhysicsUtils {
public:
    // The nearest hit within maxDistance on the layers of layerMask (its bits), filled
    // into `hit`; false, and `hit` untouched, when nothing is hit.
    static bool Raycast(const engine::Ray& ray, engine::RaycastHit& hit, float maxDistance, int layerMask,
                        engine::QueryTriggerInteraction queryTriggerInteraction);
};

}  // namespace ZanGame
