/*
 * Carries road objects from a segment's config file to live entities and away again.
 * StartSpawnObjects turns the file's entries into pending data, CheckSpawnObjects moves near
 * entries into a first-in, first-out queue, and SpawnObjectsTarget takes one from its front per
 * call. The lists hold only objects not yet spawned; live ones are looked up in the world whenever
 * they are needed. Destruction runs through ObjectsDestroy, which ends in a status change.
 */
#include "world/props/ObjectsUtility.h"

#include <algorithm>

#include "assets/GameLoaderUtility.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "entity/EntityFactory.h"
#include "entity/EntityWorld.h"
#include "entity/GameplayService.h"
#include "entity/StatusComponent.h"
#include "entity/UtilitiesGather.h"
#include "entity/WorldParts.h"
#include "entity/components/ObjectsComponent.h"
#include "entity/effect/EffectComponent.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/IEffectUtility.h"
#include "entity/interfaces/IHpUtility.h"
#include "entity/interfaces/IMonsterUtility.h"
#include "entity/interfaces/IPropsUtility.h"
#include "entity/interfaces/IStatusUtility.h"

namespace ZanGame {

namespace {

// Fewer than three numbers give a default vector, and numbers after the third are ignored.
engine::Vector3 Vector(const std::vector<float>& v) {
    return v.size() >= 3 ? engine::Vector3(v[0], v[1], v[2]) : engine::Vector3();
}

std::shared_ptr<MapRoadObjectsInfo> ObjectList(const RoadDataInfo& road) {
    GameLoaderUtility* loader = GameLoaderUtility::Instance();
    return loader ? loader->LoadMapRoadObjectsInfoJsonFile(GameConst::JointJson(road.prefab, EJointStringType::Config))
                  : nullptr;
}

}  // namespace

void ObjectsUtility::UnInit() {
    objectsDataList_.clear();
    objectsDataList_.shrink_to_fit();
    spawnObjectsDataList_.clear();
    spawnObjectsDataList_.shrink_to_fit();
    utilitiesGather_.reset();
}

// Returns a snapshot of shared pointers, so callers can destroy objects while looping over it.
// Without a world it is empty.
std::vector<std::shared_ptr<ObjectsComponent>> ObjectsUtility::AllObjects() const {
    std::vector<std::shared_ptr<ObjectsComponent>> out;
    std::shared_ptr<EntityWorld> world = GameplayService::Instance()->world;
    if (!world) return out;
    for (const auto& c : world->AllComponents<ObjectsComponent>().ToVector()) {
        out.push_back(std::static_pointer_cast<ObjectsComponent>(c));
    }
    return out;
}

void ObjectsUtility::StartSpawnObjects(const std::shared_ptr<MapRoadComponent>& mapRoad) {
    if (!IsValidComponent(mapRoad) || !mapRoad->roadsData) return;
    std::shared_ptr<MapRoadObjectsInfo> list = ObjectList(*mapRoad->roadsData);
    if (!list) {
        engine::Log::Warning("Can't find the road id={0}", mapRoad->roadsData->id);
        return;
    }
    SpawnObjects(*list, mapRoad);
}

// Counts monster entries in the segment's config, not live monsters, so the segment need not be
// spawned first. A missing road or list counts as 0.
std::int32_t ObjectsUtility::GetRoadMonsterCount(const std::shared_ptr<RoadDataInfo>& roadsData) {
    if (!roadsData) return 0;
    std::shared_ptr<MapRoadObjectsInfo> list = ObjectList(*roadsData);
    if (!list) return 0;
    return static_cast<std::int32_t>(std::count_if(list->props.begin(), list->props.end(), [](const ObjectsDataInfo& e) {
        return e.type == EObjectsType::Monster;
    }));
}

void ObjectsUtility::ShowSpawnObjects() {
    if (!utilitiesGather_) return;
    if (const auto& props = utilitiesGather_->PropsUtility()) props->ShowSpawnProps();
    if (const auto& monsters = utilitiesGather_->MonsterUtility()) monsters->ShowSpawnMonster();
}

void ObjectsUtility::DestroyRoadObjects(const std::shared_ptr<MapRoadComponent>& mapRoad) {
    if (!mapRoad) return;
    for (const auto& objects : AllObjects()) {
        // An object with isCheckDistanceDestroy off outlives its segment here.
        if (objects->roadIndex == mapRoad->roadIndex && objects->isCheckDistanceDestroy) ObjectsDestroy(objects);
    }
}

void ObjectsUtility::SpawnObjects(const MapRoadObjectsInfo& objects, const std::shared_ptr<MapRoadComponent>& mapRoad) {
    const Entity* entity = mapRoad ? mapRoad->EntityPtr() : nullptr;
    const engine::Transform* transform = entity != nullptr ? entity->transform() : nullptr;
    for (const ObjectsDataInfo& entry : objects.props) {
        ObjectsData data;
        const engine::Vector3 local = Vector(entry.position);
        // Positions in the file are relative to the segment: with an unrotated, unscaled segment
        // at (0, 0, 100), an entry at (2, 0, 5) lands at (2, 0, 105). Without a transform the
        // position is used as it stands. The angles are never turned with the segment.
        data.pos = transform != nullptr ? transform->TransformPoint(local) : local;
        data.euler = Vector(entry.angle);
        data.mapRoad = mapRoad;
        data.props = entry;
        objectsDataList_.push_back(std::move(data));
    }
}

void ObjectsUtility::CheckSpawnObjects() {
    const auto& move = utilitiesGather_ ? utilitiesGather_->CharacterMoveUtility() : nullptr;
    const auto& tuning = GameConst::gameConstInfo;
    if (!move || !tuning) return;
    // The index moves on only when an entry stays, since erasing shifts the next one into its
    // place. With A and B near and C far, A and B both leave from index 0 and C is then tested
    // there. The queue keeps the list's order, and a distance equal to the limit counts as near.
    for (std::size_t i = 0; i < objectsDataList_.size();) {
        if (move->TargetToCharacterDistance(objectsDataList_[i].pos) <= tuning->objectsSpawnDistance) {
            spawnObjectsDataList_.push_back(std::move(objectsDataList_[i]));
            objectsDataList_.erase(objectsDataList_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void ObjectsUtility::SpawnObjectsTarget() {
    if (spawnObjectsDataList_.empty() || !utilitiesGather_) return;
    // The entry leaves the queue before its type is looked at, so one that cannot be spawned is
    // dropped and does not block those behind it.
    ObjectsData data = std::move(spawnObjectsDataList_.front());
    spawnObjectsDataList_.pop_front();
    switch (data.props.type) {
        case EObjectsType::Monster: {
            const auto& monsters = utilitiesGather_->MonsterUtility();
            if (!monsters || !EntityFactory::Instance()->GetCreator(WorldParts::CreatorKey(CreatorSlot::MonsterCreator))) {
                // The queue may bring many monsters, so the warning is logged once per utility
                // object; UnInit does not reset the flag.
                if (!warnedNoMonsters_) {
                    engine::Log::Warning("ObjectsUtility: no monster creator in this world; road monsters are skipped");
                    warnedNoMonsters_ = true;
                }
                return;
            }
            monsters->SpawnMonster(data.props, data.pos, data.euler, data.mapRoad, true);
            return;
        }
        case EObjectsType::Props:
            if (const auto& props = utilitiesGather_->PropsUtility()) {
                props->SpawnProps(data.props, data.pos, data.euler, data.mapRoad, true);
            }
            return;
    }
}

void ObjectsUtility::ObjectsDestroy(const std::shared_ptr<ObjectsComponent>& objects) {
    // The same object can be reported by the distance check, by the removal of its segment and by
    // a full clear; the destroyed check makes repeated calls harmless.
    if (!objects || objects->isDestroyed()) return;
    RemovObjects(objects);
    // Removes the enemy HP bar of the entity when it has one (nothing otherwise).
    const auto& hp = utilitiesGather_ ? utilitiesGather_->HpUtility() : nullptr;
    if (hp && objects->EntityPtr() != nullptr) hp->RemoveEnemyHp(objects->EntityPtr()->networkId());
}

void ObjectsUtility::RemoveAllObjects() {
    for (const auto& objects : AllObjects()) ObjectsDestroy(objects);
    // Pending and queued entries go too, otherwise later steps would spawn objects from before the
    // clear.
    objectsDataList_.clear();
    spawnObjectsDataList_.clear();
}

void ObjectsUtility::Kill(const std::shared_ptr<ObjectsComponent>& objects) {
    // Marks the object as dead and nothing more; removing it takes a separate ObjectsDestroy call.
    if (objects) objects->ChangeStatusType(EEntityStatusType::Dead);
}

void ObjectsUtility::RemovObjects(const std::shared_ptr<ObjectsComponent>& objects) {
    if (!objects) return;
    std::shared_ptr<StatusComponent> status = objects->GetComponent<StatusComponent>();
    // Objects without a status component, or with another status type, skip straight to the status
    // change at the end.
    if (status && status->statusType == EStatusType::Monster && utilitiesGather_) {
        if (!objects->isCheckDistanceDestroy) {
            engine::Transform* model = status->targetTransform.Get();
            const auto& statusUtility = utilitiesGather_->StatusUtility();
            if (model != nullptr && statusUtility) {
                statusUtility->SetPrefabLayer(model->Owner(), std::string(GameConst::LAYER_MONSTER), std::string());
            }
        }
        // Every timed effect of the monster ends.
        if (const auto& effects = utilitiesGather_->EffectUtility()) {
            // The loop runs over a copy, because killing an effect may change the monster's own
            // effect list.
            const auto running = status->effectComponents;
            for (const auto& effect : running) effects->Kill(effect);
        }
    }
    // Comes last, so the model and effects are dealt with before the object counts as destroyed.
    objects->ChangeStatusType(EEntityStatusType::Destroyed);
}

}  // namespace ZanGame
