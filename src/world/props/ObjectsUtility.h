#pragma once
// ObjectsUtility: the road objects of the laid segments. A segment's object list becomes
// pending objects at world poses; ObjectsSystem moves those the rider has come within
// objectsSpawnDistance of into a spawn queue and spawns one per paced step: props through
// the props utility, monsters through the monster utility (skipped, logged, while the
// world has no "Monster" creator). Passed objects are killed and destroyed, a removed
// segment takes its objects along, and a shoot moment clears them all.

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "entity/IUtility.h"
#include "entity/interfaces/IObjectsUtility.h"
#include "world/props/PropsComponent.h"

namespace ZanGame {

class ObjectsUtility final : public IObjectsUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "ObjectsUtility";

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    void UnInit() override;

    void StartSpawnObjects(const std::shared_ptr<MapRoadComponent>& mapRoad) override;
    std::int32_t GetRoadMonsterCount(const std::shared_ptr<RoadDataInfo>& roadsData) override;
    void ShowSpawnObjects() override;
    void DestroyRoadObjects(const std::shared_ptr<MapRoadComponent>& mapRoad) override;
    void SpawnObjects(const MapRoadObjectsInfo& objects, const std::shared_ptr<MapRoadComponent>& mapRoad) override;
    void CheckSpawnObjects() override;
    void SpawnObjectsTarget() override;
    void ObjectsDestroy(const std::shared_ptr<ObjectsComponent>& objects) override;
    void RemoveAllObjects() override;
    void Kill(const std::shared_ptr<ObjectsComponent>& objects) override;
    void RemovObjects(const std::shared_ptr<ObjectsComponent>& objects) override;

    const std::vector<ObjectsData>& objectsDataList() const { return objectsDataList_; }
    const std::deque<ObjectsData>& spawnObjectsDataList() const { return spawnObjectsDataList_; }

private:
    std::vector<std::shared_ptr<ObjectsComponent>> AllObjects() const;

    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    std::vector<ObjectsData> objectsDataList_;
    std::deque<ObjectsData> spawnObjectsDataList_;
    bool warnedNoMonsters_ = false;
};

}  // namespace ZanGame
