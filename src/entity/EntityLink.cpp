/*
 * Turns the destruction of a linked scene object into its entity's teardown.
 */
#include "entity/EntityLink.h"

#include "entity/Entity.h"

namespace ZanGame {

void EntityLink::OnDestroy() {
    std::shared_ptr<Entity> e = entity_.lock();
    entity_.reset();
    if (e) e->Destroy();
}

}  // namespace ZanGame
