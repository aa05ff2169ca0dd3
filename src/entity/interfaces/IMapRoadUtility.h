#pragma once
// IMapRoadUtility: the registry's entry to the track: lays the run's road segments ahead
// of the rider and removes those behind, keeps the sky with the rider and switches the
// road objects off and on around a shoot moment.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZanGame {

struct MapRoadInfo;
struct RoadDataInfo;
class MapRoadComponent;

class IMapRoadUtility {
public:
    virtual ~IMapRoadUtility() = default;
    // z at which the next segment starts (the far end of the laid road).
    virtual float mapRoadPosMax() const { return 0.0f; }
    virtual void SetmapRoadPosMax(float value) { (void)value; }
    // The record of the segment laid last.
    virtual std::shared_ptr<RoadDataInfo> currentRoadData() const { return nullptr; }
    virtual void SetcurrentRoadData(std::shared_ptr<RoadDataInfo> value) { (void)value; }
    // Starts the road of that MapRoadInfo id; returns the run's record (null when unknown).
    virtual std::shared_ptr<MapRoadInfo> StartSpawnMapRoad(std::int32_t id) = 0;
    virtual void ShowSpawnMapRoad() {}
    // Removes the segment two positions behind the last laid one, then lays the next.
    virtual void MapRoadSplice(const std::vector<std::shared_ptr<MapRoadComponent>>& mapRoads) { (void)mapRoads; }
    virtual void SpawnMapRoad() {}
    virtual std::shared_ptr<RoadDataInfo> GetMapRoadData(std::int32_t index, const MapRoadInfo& info) {
        (void)index;
        (void)info;
        return nullptr;
    }
    virtual void MapRoadDestroy(const std::shared_ptr<MapRoadComponent>& mapRoad) { (void)mapRoad; }
    virtual void ShootMomentStart() {}
    virtual void ShootMomentEnd() {}
    virtual float CurrentMapRoadLength() { return 0.0f; }
    virtual void SettlementLevelMonsterCount() {}
    // Shows the level's sky template.
    virtual void ShowSky(const std::string& skyPrefab) = 0;
    // Keeps the sky behind the rider (every fixed step of the bike's movement).
    virtual void UpdateSkyPosition() {}
};

}  // namespace ZanGame
