#pragma once
// Configuration records of guns and bullets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ActionRecords.h"
#include "config/ConfigEnums.h"
#include "config/InfoData.h"
#include "engine/core/Reflection.h"

namespace ZanGame {

// "Config/BulletInfo.json.txt": one bullet kind.
struct BulletInfo : InfoData {
    std::int32_t effectId = 0;
    std::string prefab;                 // bullet template name
    std::vector<float> offsetPosition;  // spawn offset (x, y, z)
    EBulletMoveType moveType = EBulletMoveType::Straight;
    float moveSpeed = 0;
    EBulletShapeType shapeType = EBulletShapeType::Circle;  // hit-test shape
    std::vector<float> shapeParams;
    std::vector<float> shapeOffsetParams;
    EBulletWayType way = EBulletWayType::Left;  // side of a curved path
    EBulletType type = EBulletType::Normal;
    EBulletDistance distanceType = EBulletDistance::Show;
    float distance = 0;
};
ZAN_RECORD_DERIVED(BulletInfo, InfoData, effectId, prefab, offsetPosition, moveType, moveSpeed, shapeType, shapeParams,
                   shapeOffsetParams, way, type, distanceType, distance)

// "Config/DefaultGunInfo.json.txt" (read with the polymorphic action settings): a gun's
// presentation and timeline.
struct DefaultGunInfo : InfoData {
    EGunType type{};
    std::string prefab;  // gun template name
    std::int32_t duration = 0;
    std::int32_t animationStartId = 0;
    std::int32_t animationEndId = 0;
    std::string mountPoint;             // mount point on the rider
    std::string collimationMountPoint;  // aim point mount
    std::vector<std::shared_ptr<GunAction>> actions;  // timed actions, in ascending `time`
    EGunShootType shootType{};
    std::string animation;  // animation state file name
    std::string shootCollimationPrefab;
    std::string shootCollimationAnimation;
    std::vector<std::string> changGunImage;
    std::int32_t hitRigidTime = 0;        // hit stun of monsters
    std::int32_t changeMagazineCash = 0;  // currency for a paid reload
    float recoverTurnAngle = 0;           // recoil recovery, degrees per second
    float cameraPushDistance = 0;
    std::int32_t cameraPushTime = 0;
    std::int32_t cameraPushRecoverTime = 0;
};
ZAN_RECORD_DERIVED(DefaultGunInfo, InfoData, type, prefab, duration, animationStartId, animationEndId, mountPoint,
                   collimationMountPoint, actions, shootType, animation, shootCollimationPrefab,
                   shootCollimationAnimation, changGunImage, hitRigidTime, changeMagazineCash, recoverTurnAngle,
                   cameraPushDistance, cameraPushTime, cameraPushRecoverTime)

// "Config/GunInfo.json.txt": a gun's stats.
struct GunInfo : InfoData {
    std::int32_t damage = 0;
    std::int32_t magazineCapacity = 0;
    std::int32_t chargeTime = 0;  // reload time
    float headshotDamage = 0;
    float criticalDamage = 0;
    float criticalRate = 0;
    float shootTime = 0;  // shot interval
    float recoilAngle = 0;
    std::int32_t turnAngleTime = 0;  // recoil time
    float shootDistance = 0;
    float hitAngle = 0;
    std::int32_t hitCount = 0;       // targets per shot
    std::int32_t defaultInfoId = 0;  // id of its DefaultGunInfo
    // Not in the file: linked at start-up to the DefaultGunInfo with defaultInfoId.
    std::shared_ptr<DefaultGunInfo> defaultInfo;
};
ZAN_RECORD_DERIVED(GunInfo, InfoData, damage, magazineCapacity, chargeTime, headshotDamage, criticalDamage,
                   criticalRate, shootTime, recoilAngle, turnAngleTime, shootDistance, hitAngle, hitCount,
                   defaultInfoId, defaultInfo)

}  // namespace ZanGame
