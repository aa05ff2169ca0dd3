#pragma once
// Configuration records of levels, road plans, road segments, props and preloads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ActionRecords.h"
#include "config/ConfigEnums.h"
#include "config/InfoData.h"
#include "engine/core/Reflection.h"

namespace ZanGame {

// "Config/MapInfo.json.txt": one level (id = level id).
struct MapInfo : InfoData {
    std::int32_t characterId = 0;
    std::int32_t mapRoadId = 0;  // the MapRoadInfo of the level
    std::int32_t preloadId = 0;  // the PreloadInfo whose documents the level needs
    std::string skyPrefab;
    std::int32_t environment = 0;
};
ZAN_RECORD_DERIVED(MapInfo, InfoData, characterId, mapRoadId, preloadId, skyPrefab, environment)

// "Config/RoadsDataInfo.json.txt": one road segment template. Its object list is the
// document "Config/" + prefab + ".json.txt".
struct RoadDataInfo : InfoData {
    float length = 0;  // along the road
    std::string prefab;
    EMapRoadType type{};
    std::int32_t difficulty = 0;
    std::int32_t theme = 0;
    std::string environment;  // environment template name; written by the road-sequence builder
};
ZAN_RECORD_DERIVED(RoadDataInfo, InfoData, length, prefab, type, difficulty, theme, environment)

// "Config/MapRoadInfo.json.txt": a level's road plan.
struct MapRoadInfo : InfoData {
    // Not in the file: the run's road sequence and intro segment, built per run.
    std::vector<std::shared_ptr<RoadDataInfo>> roads;
    std::shared_ptr<RoadDataInfo> introRoadInfo;
    std::int32_t introRoad = 0;
    std::int32_t shootMomentRoad = 0;
    std::int32_t shootMomentLoopRoad = 0;
    std::vector<std::int32_t> loopRoadTypes;         // segment types of the loop part, in order
    std::vector<std::int32_t> loopRoadCounts;        // how many segments of each type
    std::vector<std::int32_t> loopRoadDifficulties;  // difficulty of each type's segments
    std::int32_t theme = 0;
    std::vector<std::int32_t> defaultRoads;  // fixed segments
};
ZAN_RECORD_DERIVED(MapRoadInfo, InfoData, roads, introRoadInfo, introRoad, shootMomentRoad, shootMomentLoopRoad,
                   loopRoadTypes, loopRoadCounts, loopRoadDifficulties, theme, defaultRoads)

// "Config/PropsInfo.json.txt" (read with the polymorphic action settings): one prop kind.
struct PropsInfo : InfoData {
    EPropsType type = EPropsType::Currency;
    std::vector<std::int32_t> effectIds;  // effects applied on pickup
    std::string prefab;
    std::vector<float> boxCenter;  // trigger box centre (x, y, z)
    std::vector<float> boxSize;    // trigger box size (x, y, z)
    std::shared_ptr<PropsAction> propsAction;  // an object with "type" ("springboard")
    std::string pickupPrefab;
    std::int32_t pickupMaxCount = 0;  // most pickup effects at once
    float maxHpDamage = 0;            // damage as a share of maximum HP on contact
};
ZAN_RECORD_DERIVED(PropsInfo, InfoData, type, effectIds, prefab, boxCenter, boxSize, propsAction, pickupPrefab,
                   pickupMaxCount, maxHpDamage)

// A group of documents to preload (nested in PreloadInfo; no id).
struct MapPreloadInfo {
    std::vector<std::string> names;  // document names
    EMapPreloadJsonType type{};
};
ZAN_RECORD(MapPreloadInfo, names, type)

// "Config/PreloadInfo.json.txt": the documents a level needs.
struct PreloadInfo : InfoData {
    std::vector<MapPreloadInfo> preloadList;
};
ZAN_RECORD_DERIVED(PreloadInfo, InfoData, preloadList)

}  // namespace ZanGame
