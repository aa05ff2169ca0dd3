#pragma once
// IMonsterUtility: the registry's entry to the monsters. Declared here with the
// operations the timed effects call; the monster part completes it.

#include <cstdint>
#include <memory>

#include "config/ConfigEnums.h"
#include "engine/core/Vector3.h"

namespace ZanGame {

class StatusComponent;
struct RelativeForceInfo;
class AttributeComponent;
class GunComponent;
enum class EKillType : std::int32_t;
enum class EDamageType : std::int32_t;
struct MonsterInfo;
struct ObjectsDataInfo;
class MapRoadComponent;

class IMonsterUtility {
public:
    virtual ~IMonsterUtility() = default;
    // The real utility spawns a road monster of the entry's kind at the point.
    virtual void SpawnMonster(const ObjectsDataInfo& props, const engine::Vector3& point, const engine::Vector3& euler,
                              const std::shared_ptr<MapRoadComponent>& mapRoad, bool isStartShow) {
        (void)props;
        (void)point;
        (void)euler;
        (void)mapRoad;
        (void)isStartShow;
    }
    // The real utility shows the road monsters spawned hidden.
    virtual void ShowSpawnMonster() {}
    // The real utility grows the head hit box of the status's MonsterComponent by factor
    // (0: default size); false when the status has no MonsterComponent.
    virtual bool MonsterHeadArea(const std::shared_ptr<StatusComponent>& status, float factor) {
        (void)status;
        (void)factor;
        return false;
    }
    // The real utility starts the push of the record on the status's MonsterComponent for
    // duration ms; false when the status has no MonsterComponent.
    virtual bool CollisionAddRelativeForce(const std::shared_ptr<StatusComponent>& status,
                                           const std::shared_ptr<RelativeForceInfo>& record, std::int32_t duration) {
        (void)status;
        (void)record;
        (void)duration;
        return false;
    }
    // The real utility ends the push on the status's MonsterComponent.
    virtual bool CollisionRemoveRelativeForce(const std::shared_ptr<StatusComponent>& status) {
        (void)status;
        return false;
    }
    // The real utility scales value by the monster kind's factor for that attribute
    // (record.attributes); without a factor the value stays as it is.
    virtual float CalculateMonsterAttribute(const std::shared_ptr<MonsterInfo>& monsterInfo, EAttributeType type,
                                            float value) {
        (void)monsterInfo;
        (void)type;
        return value;
    }
    // The real utility runs the death handling of the status's monster.
    virtual void MonsterDead(const std::shared_ptr<StatusComponent>& status, EKillType killType) {
        (void)status;
        (void)killType;
    }
    // The real utility hits the target status's MonsterComponent through its hit worker
    // (nothing when the target has none).
    virtual void HitMonster(const std::shared_ptr<StatusComponent>& attacker,
                            const std::shared_ptr<StatusComponent>& target, EKillType killType,
                            EDamageType damageType, const std::shared_ptr<AttributeComponent>& attackAttribute,
                            const std::shared_ptr<GunComponent>& gun, std::int32_t effectId) {
        (void)attacker;
        (void)target;
        (void)killType;
        (void)damageType;
        (void)attackAttribute;
        (void)gun;
        (void)effectId;
    }
};

}  // namespace ZanGame
