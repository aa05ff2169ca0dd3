/*
 * Forwards a ray cast to engine::Physics, converting the int mask to LayerMask and passing the hit
 * by address.
 */
#include "base/PhysicsUtils.h"

namespace ZanGame {

bool PhysicsUtils::Raycast(const engine::Ray& ray, engine::RaycastHit& hit, float maxDistance, int layerMask,
                           engine::QueryTriggerInteraction queryTriggerInteraction) {
    return engine::Physics::Raycast(ray, &hit, maxDistance, static_cast<engine::LayerMask>(layerMask),
                                    queryTriggerInteraction);
}

}  // namespace ZanGame
