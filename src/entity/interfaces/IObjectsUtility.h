#pragma once
// IObjectsUtility: the registry's entry to the road objects: every laid segment's object
// list becomes pending objects, which are spawned at a paced rate as the rider nears
// them, removed once passed or with their segment, and cleared at a shoot moment.

#include <cstdint>
#include <memory>

namespace ZanGame {

class MapRoadComponent;
class ObjectsComponent;
struct MapRoadObjectsInfo;
struct RoadDataInfo;

class IObjectsUtility {
public:
    virtual ~IObjectsUtility() = default;
    // Queues the segment's objects as pending objects.
    virtual void StartSpawnObjects(const std::shared_ptr<MapRoadComponent>& mapRoad) { (void)mapRoad; }
    // Monsters in the segment's object list (0 without a list).
    virtual std::int32_t GetRoadMonsterCount(const std::shared_ptr<RoadDataInfo>& roadsData) {
        (void)roadsData;
        return 0;
    }
    virtual void ShowSpawnObjects() {}
    // Destroys the spawned objects of the segment that are removed with it.
    virtual void DestroyRoadObjects(const std::shared_ptr<MapRoadComponent>& mapRoad) { (void)mapRoad; }
    virtual void SpawnObjects(const MapRoadObjectsInfo& objects, const std::shared_ptr<MapRoadComponent>& mapRoad) {
        (void)objects;
        (void)mapRoad;
    }
    virtual void CheckSpawnObjects() {}
    virtual void SpawnObjectsTarget() {}
    virtual void ObjectsDestroy(const std::shared_ptr<ObjectsComponent>& objects) { (void)objects; }
    // Every road object destroyed (chasers included); pending and queued objects dropped.
    virtual void RemoveAllObjects() {}
    virtual void Kill(const std::shared_ptr<ObjectsComponent>& objects) { (void)objects; }
    virtual void RemovObjects(const std::shared_ptr<ObjectsComponent>& objects) { (void)objects; }
};

}  // namespace ZanGame
