/*
 * Keeps a moving stretch of road with two running values: the position index of the next segment
 * and the z where it starts. SpawnMapRoad places one segment there and moves both on;
 * StartSpawnMapRoad calls it for the opening of the run and MapRoadSplice for what follows. The
 * segment laid last steers the next choice, because GetMapRoadData looks at its type.
 * StartSpawnMapRoad has to come first, since SpawnMapRoad does nothing without the road record it
 * stores. Road objects are held back while the camera reports a shoot moment, and ShootMomentEnd
 * fills them in.
 */
#include "world/road/MapRoadUtility.h"

#include "assets/GameLoaderUtility.h"
#include "assets/SceneObjectPoolService.h"
#include "config/DataManager.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "entity/EntityFactory.h"
#include "entity/EntityWorld.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/components/MapRoadComponent.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/IObjectsUtility.h"
#include "entity/interfaces/ISettlementUtility.h"
#include "world/road/MapRoadCreator.h"

namespace ZanGame {

MapRoadUtility::MapRoadUtility() : mapRoadCon_(engine::SceneObject::Create("MapRoadCon")) {}

void MapRoadUtility::UnInit() {
    mapRoadInfo_.reset();
    currentRoadData_.reset();
    utilitiesGather_.reset();
    // The segments went with their entities; the root and the sky would stay in the scene.
    if (engine::SceneObject* root = mapRoadCon_.Get()) engine::Object::Destroy(root);
    mapRoadCon_.Reset();
    skyPrefab_.Reset();
}

// Without a registry or a camera utility the answer is false, so the road then behaves as in
// normal riding and its objects are spawned.
bool MapRoadUtility::InShootMoment() const {
    const auto& camera = utilitiesGather_ ? utilitiesGather_->CameraUtility() : nullptr;
    return camera && camera->CheckIsShootMoment();
}

std::shared_ptr<MapRoadInfo> MapRoadUtility::StartSpawnMapRoad(std::int32_t id) {
    currentMapId_ = id;
    // The run's own record, as the combat load built it.
    GameplayService* host = GameplayService::Instance();
    std::shared_ptr<MapRoadInfo> info = host->mapRoadInfo;
    // The id must match in both places, so a record left from another map is not laid; the
    // loader's current record is the second choice.
    if (!info || info->id != id) {
        GameLoaderUtility* loader = GameLoaderUtility::Instance();
        info = loader ? loader->CurrentMapRoadInfo() : nullptr;
    }
    if (!info || info->id != id) {
        engine::Log::Error("MapRoadUtility: the road plan {0} was not built by the combat load; no road is laid", id);
        mapRoadInfo_.reset();
        return nullptr;
    }
    mapRoadInfo_ = info;
    SpawnMapRoad();
    // On an effect road position 0 is the intro segment, so this second call lays the first entry
    // of the list right behind it.
    if (host->isEffectRoad) SpawnMapRoad();
    SettlementLevelMonsterCount();
    return mapRoadInfo_;
}

void MapRoadUtility::ShowSpawnMapRoad() {
    if (engine::SceneObject* root = mapRoadCon_.Get()) root->SetActive(true);
    if (const auto& objects = utilitiesGather_ ? utilitiesGather_->ObjectsUtility() : nullptr) {
        objects->ShowSpawnObjects();
    }
}

void MapRoadUtility::MapRoadSplice(const std::vector<std::shared_ptr<MapRoadComponent>>& mapRoads) {
    for (const auto& mapRoad : mapRoads) {
        // currentIndex_ is the position about to be laid. With 0 and 1 on the ground it is 2, so
        // position 0 goes and 2 is added; with a single segment laid nothing matches and the road
        // just grows.
        if (!mapRoad || mapRoad->roadIndex + 2 != currentIndex_) continue;
        // In a shoot moment there are no road objects to take away: ShootMomentStart cleared them
        // and SpawnMapRoad adds none until it ends.
        if (!InShootMoment()) {
            if (const auto& objects = utilitiesGather_ ? utilitiesGather_->ObjectsUtility() : nullptr) {
                objects->DestroyRoadObjects(mapRoad);
            }
        }
        MapRoadDestroy(mapRoad);
        break;
    }
    SpawnMapRoad();
}

void MapRoadUtility::SpawnMapRoad() {
    if (!mapRoadInfo_) return;
    std::shared_ptr<RoadDataInfo> next = GetMapRoadData(currentIndex_, *mapRoadInfo_);
    if (!next) {
        // The splice may be asked for again and again once the plan has run out, so the error is
        // logged a single time.
        if (!warnedNoSegment_) {
            engine::Log::Error("MapRoadUtility: the road plan {0} has no segment for position {1}; the road ends",
                               mapRoadInfo_->id, currentIndex_);
            warnedNoSegment_ = true;
        }
        return;
    }
    // Set after the lookup, because GetMapRoadData reads the type of the previous segment from
    // this field.
    currentRoadData_ = next;
    auto data = std::make_shared<MapRoadCreatorData>();
    data->position = engine::Vector3(0.0f, 0.0f, mapRoadPosMax_);
    data->euler = engine::Vector3();
    if (engine::SceneObject* root = mapRoadCon_.Get()) data->parentTransform = root->GetTransform();
    data->index = currentIndex_;
    data->roadsData = currentRoadData_;
    std::shared_ptr<EntityWorld> world = GameplayService::Instance()->world;
    std::shared_ptr<Entity> entity =
        world ? EntityFactory::Instance()->Create(*world, MapRoadCreator::KEY, data) : nullptr;
    // Both counters advance even when no entity was made, so later segments keep their places.
    // Lengths 100 and 80 give start positions 0 and 100, and the next segment starts at 180.
    mapRoadPosMax_ += currentRoadData_->length;
    currentIndex_ += 1;
    if (!entity || InShootMoment()) return;  // segments laid in a shoot moment get their objects at its end
    if (const auto& objects = utilitiesGather_ ? utilitiesGather_->ObjectsUtility() : nullptr) {
        objects->StartSpawnObjects(entity->GetEntityComponent<MapRoadComponent>());
    }
}

std::shared_ptr<RoadDataInfo> MapRoadUtility::GetMapRoadData(std::int32_t index, const MapRoadInfo& info) {
    const bool effectRoad = GameplayService::Instance()->isEffectRoad;
    if (index == 0 && effectRoad) return info.introRoadInfo;
    // Once a shoot-moment segment is down, the index no longer matters: the loop segment nearest
    // the end of the list is returned each time. Without one the result is null, which ends the
    // road.
    if (currentRoadData_ && (currentRoadData_->type == EMapRoadType::ShootMoment ||
                             currentRoadData_->type == EMapRoadType::ShootMomentLoop)) {
        for (std::size_t i = info.roads.size(); i > 1; --i) {
            const auto& road = info.roads[i - 1];
            if (road && road->type == EMapRoadType::ShootMomentLoop) return road;
        }
        return nullptr;
    }
    if (info.roads.empty()) return nullptr;
    const std::int32_t n = static_cast<std::int32_t>(info.roads.size());
    // The list repeats when it runs out, and the intro shifts it by one. With 5 entries on an
    // effect road, positions 1 and 6 both give entry 0; otherwise positions 0 and 5 do.
    std::int32_t at = (index - (effectRoad ? 1 : 0)) % n;
    // The remainder of a negative number is negative in C++, so -1 with 5 entries becomes 4 and
    // stays a valid subscript.
    if (at < 0) at += n;
    return info.roads[static_cast<std::size_t>(at)];
}

// Marks the component as destroyed and leaves currentIndex_ and mapRoadPosMax_ alone, so positions
// are not handed out again.
void MapRoadUtility::MapRoadDestroy(const std::shared_ptr<MapRoadComponent>& mapRoad) {
    if (IsValidComponent(mapRoad)) mapRoad->ChangeStatusType(EEntityStatusType::Destroyed);
}

void MapRoadUtility::ShootMomentStart() {
    if (const auto& objects = utilitiesGather_ ? utilitiesGather_->ObjectsUtility() : nullptr) {
        objects->RemoveAllObjects();
    }
}

void MapRoadUtility::ShootMomentEnd() {
    const auto& objects = utilitiesGather_ ? utilitiesGather_->ObjectsUtility() : nullptr;
    std::shared_ptr<EntityWorld> world = GameplayService::Instance()->world;
    if (!objects || !world) return;
    // Covers segments laid before the shoot moment as well as during it, since ShootMomentStart
    // removed the objects of both.
    for (const auto& component : world->AllComponents<MapRoadComponent>().ToVector()) {
        if (!IsValidComponent(component)) continue;
        objects->StartSpawnObjects(std::static_pointer_cast<MapRoadComponent>(component));
    }
}

float MapRoadUtility::CurrentMapRoadLength() {
    if (!currentRoadData_) return 0.0f;
    const auto& tuning = GameConst::gameConstInfo;
    // With a length of 100 and an offset of 20 this gives 80; without a tuning record the full
    // length is returned.
    return currentRoadData_->length - (tuning ? tuning->mapRoadDestroyOffset : 0.0f);
}

void MapRoadUtility::SettlementLevelMonsterCount() {
    if (!mapRoadInfo_ || !utilitiesGather_) return;
    const auto& objects = utilitiesGather_->ObjectsUtility();
    const auto& settlement = utilitiesGather_->SettlementUtility();
    if (!settlement) return;
    std::int32_t count = 0;
    if (objects) {
        // A segment that occurs twice in the plan counts twice. The intro segment is kept outside
        // this list and adds nothing to the total.
        for (const auto& road : mapRoadInfo_->roads) count += objects->GetRoadMonsterCount(road);
    }
    settlement->UpdateMonsterCount(count);
}

void MapRoadUtility::ShowSky(const std::string& skyPrefab) {
    // Hung under the road root, so destroying the root in UnInit takes the sky with it.
    engine::SceneObject* sky = SceneObjectPoolService::Instance()->RetrievePrefab(
        GameConst::JointPrefab(skyPrefab, EJointStringType::Character), engine::Vector3(), engine::Vector3(),
        mapRoadCon_.Get(), true);
    if (sky == nullptr) {
        engine::Log::Warning("MapRoadUtility: no sky template {0}", skyPrefab);
        return;
    }
    skyPrefab_ = sky->GetTransform();
}

void MapRoadUtility::UpdateSkyPosition() {
    engine::Transform* sky = skyPrefab_.Get();
    const auto& move = utilitiesGather_ ? utilitiesGather_->CharacterMoveUtility() : nullptr;
    if (sky == nullptr || !move) return;
    // The offset is subtracted: with the default of 10 on z, a rider at z 50 puts the sky at z 40.
    sky->SetPosition(move->GetMainCurrentPosition() - skyOffsetPosition);
}

}  // namespace ZanGame
