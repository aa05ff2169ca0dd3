#pragma once
// IMapRoadUtility: the registry's entry to the track. Declared here with the operations
// the combat host calls; the road part completes it.

#include <cstdint>
#include <memory>
#include <string>

namespace ZanGame {

struct MapRoadInfo;

class IMapRoadUtility {
public:
    virtual ~IMapRoadUtility() = default;
    // Starts the road of that MapRoadInfo id; returns the record (null when unknown).
    virtual std::shared_ptr<MapRoadInfo> StartSpawnMapRoad(std::int32_t id) = 0;
    // Shows the level's sky template.
    virtual void ShowSky(const std::string& skyPrefab) = 0;
};

}  // namespace ZanGame
