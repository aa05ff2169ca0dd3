#pragma once
// Configuration records of the bike, its riders, equipment and stunts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigEnums.h"
#include "config/InfoData.h"
#include "engine/core/Reflection.h"

namespace ZanGame {

// "Config/DefaultCharacterInfo.json.txt": a bike's presentation and handling.
struct DefaultCharacterInfo : InfoData {
    std::string prefab;  // bike template name
    float speed = 0;
    float swingSpeed = 0;           // sideways steering speed
    float shootMomentDistance = 0;  // distance before the shoot-moment marker
    float shootMomentSpeed = 0;     // speed during a shoot moment
    std::vector<float> angle;
    std::vector<float> position;
    std::vector<float> effectPosition;  // effect offset (x, y, z)
    std::string dropPrefab;             // landing effect template
    std::vector<std::int32_t> roles;    // RoleInfo ids of the riders carried
    std::string spotLightPrefab;
    std::int32_t colliderEffectId = 0;
    std::string speedUpMountPoint;
    std::string speedUpPrefab;
    std::int32_t followMonsterId = 0;  // its ParkourMonsterFollowInfo
    std::string trailPrefab;
    std::string tailGasPrefab;
    std::string tailGasMountPoint1;
    std::string tailGasMountPoint2;
    std::vector<float> centerOfMass;  // rigid body centre of mass (x, y, z)
    std::string smokingMountPoint;
    std::vector<float> smokingHpPercent;       // HP shares at which smoke starts
    std::vector<std::string> smokingHpPrefab;  // smoke template per HP share
    float radius = 0;                          // hit radius
    std::vector<float> radiusCenter;           // hit circle centre (x, y, z)
    std::string animation;                     // animation state file name
};
ZAN_RECORD_DERIVED(DefaultCharacterInfo, InfoData, prefab, speed, swingSpeed, shootMomentDistance, shootMomentSpeed,
                   angle, position, effectPosition, dropPrefab, roles, spotLightPrefab, colliderEffectId,
                   speedUpMountPoint, speedUpPrefab, followMonsterId, trailPrefab, tailGasPrefab, tailGasMountPoint1,
                   tailGasMountPoint2, centerOfMass, smokingMountPoint, smokingHpPercent, smokingHpPrefab, radius,
                   radiusCenter, animation)

// "Config/CharacterInfo.json.txt": a bike.
struct CharacterInfo : InfoData {
    std::string name;
    std::int32_t colliderDamage = 0;
    std::int32_t defence = 0;
    std::int32_t unlockType = 0;
    std::vector<std::int32_t> unlockDemand;
    std::int32_t defaultInfoId = 0;  // id of its DefaultCharacterInfo
    std::int32_t sort = 0;
    // Not in the file: linked at start-up to the DefaultCharacterInfo with defaultInfoId.
    std::shared_ptr<DefaultCharacterInfo> defaultInfo;
};
ZAN_RECORD_DERIVED(CharacterInfo, InfoData, name, colliderDamage, defence, unlockType, unlockDemand, defaultInfoId,
                   sort, defaultInfo)

// "Config/CharacterInfoUpgrade.json.txt".
struct CharacterInfoUpgrade : InfoData {
    std::int32_t chaId = 0;
    std::int32_t level = 0;
    std::int32_t cost = 0;
    std::vector<float> attribute;
    std::vector<std::int32_t> itemCost;
};
ZAN_RECORD_DERIVED(CharacterInfoUpgrade, InfoData, chaId, level, cost, attribute, itemCost)

// "Config/DefaultRoleInfo.json.txt": a rider's presentation.
struct DefaultRoleInfo : InfoData {
    std::string prefab;               // template name
    std::string mountPoint;           // seat on the bike
    std::vector<std::int32_t> guns;   // guns carried
    std::string animation;            // animation state file name
};
ZAN_RECORD_DERIVED(DefaultRoleInfo, InfoData, prefab, mountPoint, guns, animation)

// "Config/RoleInfo.json.txt": a rider.
struct RoleInfo : InfoData {
    std::string name;
    std::string icon;
    float dodgeRate = 0;
    std::int32_t magazineTime = 0;  // reload time
    std::int32_t maxHp = 0;
    std::int32_t level = 0;
    std::int32_t unlockType = 0;
    std::vector<std::int32_t> unlockDemand;
    float itemExplodeRate = 0;
    std::int32_t defaultInfoId = 0;  // id of its DefaultRoleInfo
    std::int32_t sort = 0;
    // Not in the file: linked at start-up to the DefaultRoleInfo with defaultInfoId.
    std::shared_ptr<DefaultRoleInfo> defaultInfo;
};
ZAN_RECORD_DERIVED(RoleInfo, InfoData, name, icon, dodgeRate, magazineTime, maxHp, level, unlockType, unlockDemand,
                   itemExplodeRate, defaultInfoId, sort, defaultInfo)

// "Config/DefaultEquipmentInfo.json.txt": a piece of bike equipment.
struct DefaultEquipmentInfo : InfoData {
    std::string name;
    std::string icon;  // the name given to the equipment's scene object
    std::string desc;
    std::string path;   // template name
    std::string node;   // mount point
    std::string node1;  // second mount point
    EDefaultEquipmentType type{};
    EItemQuality quality{};
    std::int32_t maxNum = 0;
    std::int32_t preSkill = 0;
    std::int32_t skillGroup = 0;  // equipment kind
    std::int32_t durability = 0;
    std::vector<float> position;  // mount offset (x, y, z)
    float scale = 0;
    float value = 0;
    std::int32_t maxHp = 0;
    std::int32_t colliderDamage = 0;
    std::int32_t damage = 0;
    std::int32_t speedDuration = 0;
    std::int32_t bulletId = 0;
    std::int32_t bulletIntTime = 0;
    std::vector<std::int32_t> effectIds;
    std::vector<std::int32_t> skillIds;
    bool isShowIcon = false;
};
ZAN_RECORD_DERIVED(DefaultEquipmentInfo, InfoData, name, icon, desc, path, node, node1, type, quality, maxNum,
                   preSkill, skillGroup, durability, position, scale, value, maxHp, colliderDamage, damage,
                   speedDuration, bulletId, bulletIntTime, effectIds, skillIds, isShowIcon)

// "Config/StuntInfo.json.txt": a landing stunt.
struct StuntInfo : InfoData {
    ECharacterStuntType type{};
    float overtopHeight = 0;  // height the jump must exceed
    float damageRadius = 0;   // shock-wave radius
    std::int32_t effectId = 0;
    float timeScale = 0;  // slow-motion time scale
    std::int32_t scaleDurationTime = 0;
    std::int32_t scaleRecoverTime = 0;
    std::int32_t scaleTransitionTime = 0;
    std::string dropPrefab;
    float slowDownValue = 0;
    std::int32_t slowDownTransitionTime = 0;
    std::int32_t slowDownDurationTime = 0;
    std::int32_t slowDownRecoverTime = 0;
    std::int32_t animtaionId = 0;
    float rollHeight = 0;
    bool isStartDrop = false;
};
ZAN_RECORD_DERIVED(StuntInfo, InfoData, type, overtopHeight, damageRadius, effectId, timeScale, scaleDurationTime,
                   scaleRecoverTime, scaleTransitionTime, dropPrefab, slowDownValue, slowDownTransitionTime,
                   slowDownDurationTime, slowDownRecoverTime, animtaionId, rollHeight, isStartDrop)

// A record type without a table; nothing loads it.
struct AttributeDataInfo : InfoData {
    std::int32_t damage = 0;
    std::int32_t colliderDamage = 0;
    std::int32_t defence = 0;
    std::int32_t maxHp = 0;
};
ZAN_RECORD_DERIVED(AttributeDataInfo, InfoData, damage, colliderDamage, defence, maxHp)

// A record type without a table; nothing loads it.
struct EquipmentInfo : InfoData {
    std::string name;
    std::string icon;
    std::string path;
    std::string type;
    std::vector<float> position;
    std::vector<float> euler;
    float value = 0;
};
ZAN_RECORD_DERIVED(EquipmentInfo, InfoData, name, icon, path, type, position, euler, value)

}  // namespace ZanGame
