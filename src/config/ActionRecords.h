#pragma once
// The polymorphic action records of the data documents, and the documents that hold
// action lists.
//
// An action is stored in JSON as an object whose string member "type" names its class
// ({"type":"RayBulletAction","time":100,...}); the reader settings of the configuration
// store map the names to these classes. Lists of actions are
// std::vector<std::shared_ptr<Base>>; an object that names no registered class reads as
// a null entry at its position. Actions are plain data shared by every user of a
// document and are never written after loading.
//
// Class tree:
//   CharacterStateAction {type, time}
//     GunAction                       -> LaunchBulletAction, RayBulletAction
//     BehaviorAction                  -> EnterAction, MonsterMoveAction, DefenseWalkAction,
//                                        MonsterEnterAction, ResetAction (-> IdleTurnAction),
//                                        SearchEnemyAction, SpawnPositionAction, AttackAction,
//                                        MonsterHorizontalMoveAction, JumpAction,
//                                        MonsterFeatureCameraAction, TurnDownAction,
//                                        SummonAction, AttackReadyAction
//   PropsAction {type}                -> PropsSpringboardAction
//
// Times are integer milliseconds unless stated.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigEnums.h"
#include "config/InfoData.h"
#include "engine/core/Reflection.h"

namespace ZanGame {

// ---- bases ----------------------------------------------------------------------------

// A timed action of a gun or behaviour timeline.
struct CharacterStateAction {
    virtual ~CharacterStateAction() = default;
    std::string type;       // the registered "type" name of the record
    std::int32_t time = 0;  // ms from the start of a bout
};
ZAN_RECORD(CharacterStateAction, type, time)

// An action of a gun's timeline (DefaultGunInfo::actions).
struct GunAction : CharacterStateAction {};
ZAN_RECORD_DERIVED(GunAction, CharacterStateAction)

// An action of a monster's behaviour timeline (BehaviorData::actions).
struct BehaviorAction : CharacterStateAction {};
ZAN_RECORD_DERIVED(BehaviorAction, CharacterStateAction)

// The polymorphic parameters of a prop (PropsInfo::propsAction).
struct PropsAction {
    virtual ~PropsAction() = default;
    std::string type;  // the registered "type" name of the record
};
ZAN_RECORD(PropsAction, type)

// ---- gun actions ("LaunchBulletAction", "RayBulletAction") ------------------------------

// Spawns bullets of the listed BulletInfo ids from the gun.
struct LaunchBulletAction : GunAction {
    std::vector<std::int32_t> bulletIds;
};
ZAN_RECORD_DERIVED(LaunchBulletAction, GunAction, bulletIds)

// An aimed ray shot of a shoot-moment gun.
struct RayBulletAction : GunAction {
    std::int32_t id = 0;
    std::int32_t effectId = 0;
    std::string prefab;            // muzzle effect
    std::string flyPrefab;         // forward-flying effect
    std::string mountPoint;        // gun node where both start
    std::string bulletPrefab;      // casing
    std::string bulletMountPoint;  // gun node where the casing starts
    std::int32_t bulletDuration = 0;
    std::int32_t headshotEffectId = 0;
    std::int32_t chargeAnimation = 0;  // the gun's animation state played during a reload
    float flySpeed = 0;                // units per second
};
ZAN_RECORD_DERIVED(RayBulletAction, GunAction, id, effectId, prefab, flyPrefab, mountPoint, bulletPrefab,
                   bulletMountPoint, bulletDuration, headshotEffectId, chargeAnimation, flySpeed)

// ---- behaviour actions ------------------------------------------------------------------

struct EnterAction : BehaviorAction {
    std::int32_t duration = 0;
    std::vector<float> position;
};
ZAN_RECORD_DERIVED(EnterAction, BehaviorAction, duration, position)

struct MonsterMoveAction : BehaviorAction {
    std::int32_t duration = 0;
    std::vector<float> speed;  // one value, or a [min, max] range
    EMonsterMoveWayType wayType = EMonsterMoveWayType::Random;
    std::int32_t animationId = 0;
    EMonsterMoveType moveType = EMonsterMoveType::Normal;
    std::vector<float> distance;  // one value, or a [min, max] range
    float initSpeed = 0;
    EMonsterMovePathType pathType = EMonsterMovePathType::Straight;
};
ZAN_RECORD_DERIVED(MonsterMoveAction, BehaviorAction, duration, speed, wayType, animationId, moveType, distance,
                   initSpeed, pathType)

struct DefenseWalkAction : BehaviorAction {
    float speed = 0;
    std::int32_t animationId = 0;
    std::int32_t defenceSplit = 0;
    std::int32_t defenceDuration = 0;
    float distance = 0;
    float initSpeed = 0;
    std::int32_t pathType = 0;
    float hpRatio = 0;
    std::int32_t effectTime = 0;
    std::int32_t effectId = 0;
};
ZAN_RECORD_DERIVED(DefenseWalkAction, BehaviorAction, speed, animationId, defenceSplit, defenceDuration, distance,
                   initSpeed, pathType, hpRatio, effectTime, effectId)

struct MonsterEnterAction : BehaviorAction {
    float speed = 0;
    float height = 0;
    float distance = 0;
    std::string prefab;  // drop effect template name
};
ZAN_RECORD_DERIVED(MonsterEnterAction, BehaviorAction, speed, height, distance, prefab)

struct ResetAction : BehaviorAction {
    std::int32_t intervalMin = 0;
    std::int32_t intervalMax = 0;
};
ZAN_RECORD_DERIVED(ResetAction, BehaviorAction, intervalMin, intervalMax)

struct IdleTurnAction : ResetAction {
    std::int32_t turnTime = 0;
    std::int32_t animationId = 0;
    std::int32_t minAngle = 0;
    std::int32_t maxAngle = 0;
    std::int32_t maxCount = 0;
};
ZAN_RECORD_DERIVED(IdleTurnAction, ResetAction, turnTime, animationId, minAngle, maxAngle, maxCount)

struct SearchEnemyAction : BehaviorAction {
    float radius = 0;
    std::int32_t animationId = 0;
    float moveSpeed = 0;
};
ZAN_RECORD_DERIVED(SearchEnemyAction, BehaviorAction, radius, animationId, moveSpeed)

struct SpawnPositionAction : BehaviorAction {
    std::vector<float> minOffset;  // x, y, z
    std::vector<float> maxOffset;  // x, y, z
    std::int32_t ignoreOff = 0;
    float angle = 0;
};
ZAN_RECORD_DERIVED(SpawnPositionAction, BehaviorAction, minOffset, maxOffset, ignoreOff, angle)

struct AttackAction : BehaviorAction {
    EAttackType attackType = EAttackType::Normal;
    std::int32_t count = 0;
};
ZAN_RECORD_DERIVED(AttackAction, BehaviorAction, attackType, count)

struct MonsterHorizontalMoveAction : BehaviorAction {
    std::vector<float> speed;
    std::int32_t wayType = 0;
    std::int32_t animationId = 0;
    std::vector<float> distance;
    std::vector<std::int32_t> walkTime;  // one value, or a [min, max) range
    std::int32_t walkAnimationId = 0;
    std::int32_t standTime = 0;
    float walkSpeed = 0;
    std::int32_t angleTime = 0;
    float initSpeed = 0;
};
ZAN_RECORD_DERIVED(MonsterHorizontalMoveAction, BehaviorAction, speed, wayType, animationId, distance, walkTime,
                   walkAnimationId, standTime, walkSpeed, angleTime, initSpeed)

struct JumpAction : BehaviorAction {
    float speed = 0;
    float distance = 0;
    std::int32_t waitTime = 0;
    std::int32_t groundAnimationId = 0;
    std::int32_t jumpDistance = 0;
    float height = 0;
    float gravity = 0;
};
ZAN_RECORD_DERIVED(JumpAction, BehaviorAction, speed, distance, waitTime, groundAnimationId, jumpDistance, height,
                   gravity)

struct MonsterFeatureCameraAction : BehaviorAction {
    std::vector<float> position;  // x, y, z
    std::vector<float> angle;     // x, y, z
    std::int32_t transitionTime = 0;
    std::int32_t duration = 0;
    std::int32_t recoverDuration = 0;
};
ZAN_RECORD_DERIVED(MonsterFeatureCameraAction, BehaviorAction, position, angle, transitionTime, duration,
                   recoverDuration)

struct TurnDownAction : BehaviorAction {
    std::int32_t duration = 0;
    float cutHpRatio = 0;
    float damageRatio = 0;
    std::int32_t animationId = 0;
    std::int32_t backAnimationId = 0;
};
ZAN_RECORD_DERIVED(TurnDownAction, BehaviorAction, duration, cutHpRatio, damageRatio, animationId, backAnimationId)

struct SummonAction : BehaviorAction {
    float triggerHp = 0;  // fraction of MaxHp
    std::int32_t summonCount = 0;
    std::int32_t summonId = 0;
    std::int32_t animationId = 0;
};
ZAN_RECORD_DERIVED(SummonAction, BehaviorAction, triggerHp, summonCount, summonId, animationId)

struct AttackReadyAction : BehaviorAction {
    std::int32_t duration = 0;
    std::int32_t animationId = 0;
    std::int32_t backAnimationId = 0;
    std::int32_t distance = 0;
    std::int32_t backSpeed = 0;
    std::int32_t backDuration = 0;
};
ZAN_RECORD_DERIVED(AttackReadyAction, BehaviorAction, duration, animationId, backAnimationId, distance, backSpeed,
                   backDuration)

// ---- props actions ("springboard") ------------------------------------------------------

// Launch parameters of a springboard.
struct PropsSpringboardAction : PropsAction {
    float upForce = 0;
    std::int32_t upForceDuration = 0;
    float downForce = 0;
    std::int32_t downForceDuration = 0;
    std::int32_t downForceStartTime = 0;
    float forwardSpeedPercent = 0;
    float swingSpeedPercent = 0;
    std::int32_t stuntId = 0;  // StuntInfo of the jump's stunt
};
ZAN_RECORD_DERIVED(PropsSpringboardAction, PropsAction, upForce, upForceDuration, downForce, downForceDuration,
                   downForceStartTime, forwardSpeedPercent, swingSpeedPercent, stuntId)

// ---- documents holding action lists -----------------------------------------------------

// A behaviour timeline: "Config/Behavior/" + name + ".json.txt", one object.
struct BehaviorData : InfoData {
    std::vector<std::shared_ptr<BehaviorAction>> actions;  // in ascending `time`
    std::int32_t duration = 1000000000;                    // bout length; the default has no end
    float distance = 0;                                    // meet distance
};
ZAN_RECORD_DERIVED(BehaviorData, InfoData, actions, duration, distance)

}  // namespace ZanGame
