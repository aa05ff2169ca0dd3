#pragma once
// MapRoadCreator ("MapRoadCreator"): builds one laid road segment: a scene object named
// after the segment template at the data's pose under the road root, the pooled segment
// template as its child, the occurrence's environment template in its "Environment" (or
// "Environment_Start") node, the road environment material on its "Others" node, and an
// entity with a MapRoadComponent.

#include <cstdint>
#include <memory>
#include <string_view>

#include "config/RecordsMap.h"
#include "entity/GameData.h"
#include "entity/IUtility.h"

namespace ZanGame {

class MapRoadCreatorData : public GameData {
public:
    std::int32_t index = 0;  // the laying position
    std::shared_ptr<RoadDataInfo> roadsData;
};

class MapRoadCreator final : public IEnity {
public:
    static constexpr std::string_view KEY = "MapRoadCreator";

    std::string_view name() const override { return KEY; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    void UnInit() override { utilitiesGather_.reset(); }
    std::shared_ptr<Entity> Create(EntityWorld& world, std::shared_ptr<GameData> param) override;

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
};

}  // namespace ZanGame
