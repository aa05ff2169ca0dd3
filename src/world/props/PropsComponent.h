#pragma once
// PropsComponent: a spawned prop: its record and its pickup box (centre and size in the
// prop's local space; zero when the record gives fewer than three numbers).
// PropsCreatorData: the props creator's input (the monster creator's data extends it).
// ObjectsData: one pending road object at its world pose.

#include <cstdint>
#include <memory>

#include "config/DocumentRecords.h"
#include "config/RecordsMap.h"
#include "engine/core/Vector3.h"
#include "entity/EntityComponent.h"
#include "entity/GameData.h"
#include "entity/components/MapRoadComponent.h"

namespace ZanGame {

class PropsComponent : public EntityComponent {
public:
    std::shared_ptr<PropsInfo> propsInfo;
    engine::Vector3 boxCenter;
    engine::Vector3 boxSize;

    void ComponentDeInit() override {
        EntityComponent::ComponentDeInit();
        propsInfo.reset();
    }
};

class PropsCreatorData : public GameData {
public:
    std::int32_t roadIndex = 0;
    std::shared_ptr<const ObjectsDataInfo> objectsDataInfo;
};

struct ObjectsData {
    engine::Vector3 pos;
    engine::Vector3 euler;
    std::shared_ptr<MapRoadComponent> mapRoad;
    ObjectsDataInfo props;
};

}  // namespace ZanGame
