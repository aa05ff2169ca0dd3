#pragma once
// MapRoadUtility: lays the run's road. The first segment (two on an effect road) when the
// run starts; every further one when MapRoadSystem finds the rider far enough into the
// last laid segment, removing the segment two positions back with its road objects, so
// the segment under the rider and the one ahead stay. From the shoot-moment segment on
// the road is the loop segment repeated. The sky follows the rider. All segments and the
// sky hang under the root "MapRoadCon", which the utility makes and removes with the run.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/RecordsMap.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "entity/IUtility.h"
#include "entity/interfaces/IMapRoadUtility.h"

namespace ZanGame {

class MapRoadUtility final : public IMapRoadUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "MapRoadUtility";

    MapRoadUtility();

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    // Drops the road record and the registry; the root (with the sky) is removed.
    void UnInit() override;

    float mapRoadPosMax() const override { return mapRoadPosMax_; }
    void SetmapRoadPosMax(float value) override { mapRoadPosMax_ = value; }
    std::shared_ptr<RoadDataInfo> currentRoadData() const override { return currentRoadData_; }
    void SetcurrentRoadData(std::shared_ptr<RoadDataInfo> value) override { currentRoadData_ = std::move(value); }
    std::shared_ptr<MapRoadInfo> StartSpawnMapRoad(std::int32_t id) override;
    void ShowSpawnMapRoad() override;
    void MapRoadSplice(const std::vector<std::shared_ptr<MapRoadComponent>>& mapRoads) override;
    void SpawnMapRoad() override;
    std::shared_ptr<RoadDataInfo> GetMapRoadData(std::int32_t index, const MapRoadInfo& info) override;
    void MapRoadDestroy(const std::shared_ptr<MapRoadComponent>& mapRoad) override;
    void ShootMomentStart() override;
    void ShootMomentEnd() override;
    float CurrentMapRoadLength() override;
    void SettlementLevelMonsterCount() override;
    void ShowSky(const std::string& skyPrefab) override;
    void UpdateSkyPosition() override;

    engine::SceneObject* mapRoadCon() const { return mapRoadCon_.Get(); }
    std::int32_t currentIndex() const { return currentIndex_; }
    std::int32_t currentMapId() const { return currentMapId_; }
    const std::shared_ptr<MapRoadInfo>& mapRoadInfo() const { return mapRoadInfo_; }
    engine::Transform* skyPrefab() const { return skyPrefab_.Get(); }
    engine::Vector3 skyOffsetPosition{0.0f, 0.0f, 10.0f};

private:
    bool InShootMoment() const;

    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    engine::Handle<engine::SceneObject> mapRoadCon_;
    std::int32_t currentIndex_ = 0;
    std::int32_t currentMapId_ = 0;
    float mapRoadPosMax_ = 0.0f;
    std::shared_ptr<MapRoadInfo> mapRoadInfo_;
    std::shared_ptr<RoadDataInfo> currentRoadData_;
    engine::Handle<engine::Transform> skyPrefab_;
    bool warnedNoSegment_ = false;
};

}  // namespace ZanGame
