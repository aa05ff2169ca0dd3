#pragma once
// Configuration records of timed effects, skills and the parameter tables they name.

#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigEnums.h"
#include "config/InfoData.h"
#include "engine/core/Reflection.h"

namespace ZanGame {

// "Config/EffectInfo.json.txt": one timed effect.
struct EffectInfo : InfoData {
    EEffectType type{};
    float percentFactor = 0;
    std::int32_t absoluteFactor = 0;
    std::string prefab;  // particle template name
    EParticleParent particleParentType{};
    std::string mountPoint;
    std::int32_t triggerDuration = 0;   // delay before the first trigger
    std::int32_t intervalDuration = 0;  // interval between triggers
    std::int32_t duration = 0;          // lifetime
    EAttributeType attributeType{};
    std::int32_t param = 0;  // an id of SpeedInfo, HitInfo, ColorInfo or RelativeForceInfo
    EEffectRelationType relationType{};
    std::int32_t group = 0;
    std::int32_t maxOverlayCount = 0;
    EAttributeTarget attributeTargetType{};
    EGunType attributeGunType{};
};
ZAN_RECORD_DERIVED(EffectInfo, InfoData, type, percentFactor, absoluteFactor, prefab, particleParentType, mountPoint,
                   triggerDuration, intervalDuration, duration, attributeType, param, relationType, group,
                   maxOverlayCount, attributeTargetType, attributeGunType)

// "Config/SkillInfo.json.txt": a skill.
struct SkillInfo : InfoData {
    ESkillType type{};
    float prob = 0;  // trigger chance
    std::vector<std::int32_t> selfEffectIds;
    std::vector<std::int32_t> enemyEffectIds;
    std::string triggerPrefab;
    EParticleParent particleParentType{};
    std::string mountPoint;
    std::vector<float> conditions;  // kind-specific thresholds
};
ZAN_RECORD_DERIVED(SkillInfo, InfoData, type, prob, selfEffectIds, enemyEffectIds, triggerPrefab, particleParentType,
                   mountPoint, conditions)

// "Config/SpeedInfo.json.txt": a boost.
struct SpeedInfo : InfoData {
    std::int32_t startTime = 0;    // ramp-up time
    std::int32_t recoverTime = 0;  // ramp-down time
    bool isShowUIEffect = false;
    bool isShowHeadEffect = false;
    bool isStartCamera = false;
    bool isShowIcon = false;
};
ZAN_RECORD_DERIVED(SpeedInfo, InfoData, startTime, recoverTime, isShowUIEffect, isShowHeadEffect, isStartCamera,
                   isShowIcon)

// "Config/HitInfo.json.txt": a knock-back.
struct HitInfo : InfoData {
    EHitType type{};
    float distance = 0;
    std::int32_t arriveTime = 0;
};
ZAN_RECORD_DERIVED(HitInfo, InfoData, type, distance, arriveTime)

// "Config/ColorInfo.json.txt": a tint, each channel 0 to 1.
struct ColorInfo : InfoData {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};
ZAN_RECORD_DERIVED(ColorInfo, InfoData, r, g, b, a)

// "Config/RelativeForceInfo.json.txt": a random push, ranges per axis.
struct RelativeForceInfo : InfoData {
    float minX = 0;
    float maxX = 0;
    float minY = 0;
    float maxY = 0;
    float minZ = 0;
    float maxZ = 0;
    std::int32_t childId = 0;  // a further RelativeForceInfo for the next step
};
ZAN_RECORD_DERIVED(RelativeForceInfo, InfoData, minX, maxX, minY, maxY, minZ, maxZ, childId)

}  // namespace ZanGame
