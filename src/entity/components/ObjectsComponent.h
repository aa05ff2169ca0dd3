#pragma once
// ObjectsComponent: the road-object state of a spawned prop or road monster: the segment
// it belongs to, its list entry, its outer scene object for the distance tests, and
// whether it is removed when the rider has passed it and with its segment (false for
// monsters that chase the bike).

#include <cstdint>
#include <memory>

#include "config/DocumentRecords.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "entity/EntityComponent.h"

namespace ZanGame {

class ObjectsComponent : public EntityComponent {
public:
    std::int32_t roadIndex = 0;
    std::shared_ptr<const ObjectsDataInfo> objectsDataInfo;
    engine::Handle<engine::Transform> objectsTransform;
    bool isKill = false;  // set when the monster utility kills a monster
    bool isCheckDistanceDestroy = true;

    void ComponentDeInit() override {
        EntityComponent::ComponentDeInit();
        objectsDataInfo.reset();
    }
};

}  // namespace ZanGame
