/*
 * Holds the game's tuning numbers, names and id lists as one flat struct with public fields and no
 * methods, then names the same fields to the reflection macro. A loader fills the record once, and
 * gameplay code reads it through the shared pointer in GameConst, so readers share one object and
 * would all see a change made to it. The struct checks no ranges and no relations between fields,
 * so a value from the file reaches its readers as it stands. A field appears both in the struct
 * and in the macro's list, and the two have to change together.
 */
#pragma once
// The tuning record: one JSON object in "Config/GameConstInfo.json.txt" (id 1), loaded
// first among the tables and kept in GameConst::gameConstInfo for the whole process.
//
// Fields are in file order. Integer fields named ...Time, ...Duration or ...Interval are
// milliseconds. Defaults are 0, false or empty except the six fixed below.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace ZanGame {

// Not derived from InfoData: it carries its own int `id`, the key of the one record.
struct GameConstInfo {
    // A record built without the file has id 0, while the record in the file has id 1, so the two
    // can be told apart.
    std::int32_t id = 0;
    // The scale is a plain factor, but the two times after it are whole milliseconds: a value of
    // 500 multiplied by GameConst::TO_SECOND (0.001) gives 0.5 seconds.
    float pauseTimeScale = 0;
    std::int32_t pauseRecoverTime = 0;
    std::int32_t pauseTransitionTime = 0;
    // Upper limit, starting value and lower limit for X, followed by the same three for Y. The
    // struct does not enforce min <= init <= max, so the file has to keep that order.
    float gunMaxX = 0;
    float gunInitX = 0;
    float gunMinX = 0;
    float gunMaxY = 0;
    float gunInitY = 0;
    float gunMinY = 0;
    float gunSensitiveX = 0;
    float gunSensitiveY = 0;
    std::int32_t gunAngleTime = 0;
    std::int32_t gunInitAngleTime = 0;
    // The spawn settings mix types: the distances are floats and keep fractions, while the times
    // are integers and cannot express less than one millisecond.
    float objectsSpawnDistance = 0;
    std::int32_t objectsSpawnTime = 0;
    std::int32_t objectsStartSpawnTime = 0;
    std::int32_t objectsCheckSpawnTime = 0;
    float objectsDestroyDistance = 0;
    float cameraFollowX = 0;
    std::int32_t cameraFollowTime = 0;
    std::int32_t cameraFollowWaitTime = 0;
    float cameraMaxX = 0;
    float cameraMaxY = 0;
    float cameraSensitive = 0;
    std::int32_t cameraAngleTime = 0;
    std::int32_t cameraRecoverAngleWaitTime = 0;
    std::int32_t cameraRecoverAngleXTime = 0;
    std::int32_t cameraRecoverAngleYTime = 0;
    float cameraCharacterInjuredStrength = 0;
    float cameraCharacterInjuredMainStrength = 0;
    std::int32_t cameraCharacterInjuredTime = 0;
    std::int32_t cameraCharacterInjuredCount = 0;
    // Empty by default, with no fallback name, unlike the parameter names at the end of the
    // struct.
    std::string shootMomentAnimationName;
    std::int32_t shootMomentCameraAngleTime = 0;
    // The type does not fix the length and the default is empty, so code that indexes this list
    // depends on the file giving enough elements.
    std::vector<float> shootMomentCameraAngle;
    std::int32_t shootMomentCameraMoveTime = 0;
    float shootMomentCameraMaxX = 0;
    float shootMomentCameraMaxY = 0;
    float shootMomentCameraSensitive = 0;
    float shootMomentShootAttackOffset = 0;
    std::int32_t shootMomentCharacterPosXTime = 0;
    std::int32_t shootMomentCharacterAnimation = 0;
    // The animation settings from here on are integers, not names, and they default to 0. A reader
    // therefore cannot tell a field that was never filled from one that the file sets to 0.
    std::int32_t animationBrake = 0;
    std::int32_t animationFly = 0;
    // The spelling is part of the field's identity: the macro list below repeats it, so renaming
    // the member here alone would break the match.
    std::int32_t animationGroud = 0;
    std::int32_t animationLeftTurnStart = 0;
    std::int32_t animationRightTurnStart = 0;
    std::int32_t animationLeftTurnEnd = 0;
    std::int32_t animationRightTurnEnd = 0;
    std::int32_t animationGunShoot = 0;
    float monsterMoveMinDistance = 0;
    std::int32_t monsterAnimationIdle = 0;
    std::int32_t monsterAnimationHit = 0;
    std::int32_t monsterAnimationJump = 0;
    std::int32_t monsterAnimationWalk = 0;
    std::int32_t monsterAnimationRun = 0;
    std::int32_t monsterAnimationAttack = 0;
    std::int32_t monsterAnimationDead = 0;
    float monsterBossImpact = 0;
    std::int32_t monsterDeadDelayTime = 0;
    std::int32_t monsterHitStopTime = 0;
    std::int32_t monsterDeadDelayDelTime = 0;
    std::int32_t monsterColliderDeadDelayTime = 0;
    std::int32_t monsterAttackHitTime = 0;
    float monsterRayCastY = 0;
    float characterFlyPos = 0;
    float characterMaxX = 0;
    std::int32_t characterSwingDuration = 0;
    float characterTrunScene = 0;
    std::int32_t characterTurnDurationZ = 0;
    float characterTurnMaxZ = 0;
    float characterSwingAnimationMinDistance = 0;
    // Starts with a capital C, unlike its neighbours. Names are case-sensitive, so readers and the
    // macro list have to use exactly this form.
    float CharacterTurnAirMaxZ = 0;
    std::int32_t recoverAngleWaitTime = 0;
    std::int32_t recoverAngleTime = 0;
    std::int32_t characterTurnDurationY = 0;
    float characterTurnMaxY = 0;
    float characterTurnAirMaxY = 0;
    float characterBounce = 0;
    float characterBounceDepth = 0;
    std::int32_t characterStartTime = 0;
    std::int32_t characterTransitionSpeedTime = 0;
    std::int32_t characterCollisionDelayTime = 0;
    float characterCollisionForce = 0;
    float groundHeight = 0;
    float groundCheckHeight = 0;
    float groundFlyHeight = 0;
    float groundDropHeight = 0;
    float groundTwoJumpHeight = 0;
    std::int32_t pickUpBulletSoundTime = 0;
    std::string pickUpMountPoint;
    float characterHighSpeed = 0;
    // Spelled the same way in characterNoramlSpeedSound below; a text search for "Normal" finds
    // neither field.
    float characterNoramlSpeed = 0;
    float characterLowSpeed = 0;
    float characterDownForceRate = 0;
    std::string bulletWithoutSound;
    std::string shootSound;
    std::string monsterArriveTargetSound;
    std::string monsterAttackSound;
    std::string monsterLargeDeadSound;
    std::string monsterSmallDeadSound;
    std::string monsterColliderDeadSound;
    std::string characterColliderPropsSound;
    std::string characterFlyRollSound;
    std::string characterShockWaveSound;
    // Unlike the sound strings around it, this is a list. It may be empty, so a reader that picks
    // one element has to check the size first.
    std::vector<std::string> characterPickUpBulletSound;
    std::string characterPickUpMedicalSound;
    std::string characterPickUpSpeedUpSound;
    std::string characterHighSpeedSound;
    std::string characterNoramlSpeedSound;
    std::string characterLowSpeedSound;
    std::string monsterHeadShotSound;
    std::string characterRollSound;
    std::string gunAmOutSound;
    float pauseMusicVolume = 0;
    std::int32_t delayShowGameOverTime = 0;
    std::int32_t delayPointerUpTime = 0;
    std::int32_t pointerMaxSpeed = 0;
    std::int32_t comboIntervalTime = 0;
    // A list of whole numbers whose length and order are not enforced here; code that walks it has
    // to cope with the empty default.
    std::vector<std::int32_t> comboColorSegment;
    std::int32_t turretRotateSpeed = 0;
    // These two distances are integers, unlike the float distances elsewhere in the record, so a
    // value such as 2.5 cannot be held without changing the type.
    std::int32_t minTurretDistance = 0;
    std::int32_t maxTurretDistance = 0;
    float rearJetMagnifyRadius = 0;
    std::int32_t headShotComboIntervalTime = 0;
    // The name ends in neither Time, Duration nor Interval, so the millisecond rule stated at the
    // top does not settle its unit. Look at the code that reads it before changing the value.
    std::int32_t delayInGame = 0;
    std::int32_t chapterReviveCount = 0;
    // These two hold key names, not the settings themselves. Changing a string makes its readers
    // look under another key, where a value stored under the old one is not found.
    std::string musicSettingKey;
    std::string voiceSettingKey;
    float mapRoadDestroyOffset = 0;
    std::int32_t trailHideDelayTime = 0;
    float trailShowHeight = 0;
    std::string startAnimationName;
    std::string speedAnimationName;
    float animationPlaySpeed = 0;
    float animationBackwardsSpeedUpSpeed = 0;
    float animationBackwardsCollimationSpeed = 0;
    float shootMomentCollimationAccurate = 0;
    float shootMomentDamageFactor = 0;
    // The numbered factors stand in file order, not numeric order: 7 and 2 come here, 9 and 8
    // further down. Address them by name and do not sort them.
    float damageFactor7 = 0;
    float damageFactor2 = 0;
    std::int32_t enterEffectSpeedStartTime = 0;
    std::vector<std::int32_t> enterEffectSpeedEffectId;
    float colliderDamageFactor = 0;
    float damageFactor9 = 0;
    float monsterAttackDamageFactor = 0;
    float damageFactor8 = 0;
    // Two independent id lists, one for each revive setting. Both start empty, in which case a
    // loop over them simply does nothing.
    std::vector<std::int32_t> parkourReviveEffectIds;
    std::vector<std::int32_t> shootMomentReviveEffectIds;
    std::int32_t shootMomentAutoChangeGunTime = 0;
    std::int32_t reviveGiveCurrency = 0;
    std::int32_t bulletEmptyMonsterDamage = 0;
    std::int32_t hitTime = 0;
    float oilDrumDestroyDistance = 0;
    // Spelled "Anmiator" here, in the next field and in roleAnmiatorParamShootMomentAttack, but
    // "Animator" in the last two fields, so a search for one spelling misses the others.
    std::string roleAnmiatorParamLeftRight;
    std::string roleAnmiatorParamUpDown;
    std::string gunHitMonster;
    // The transition time precedes the recover time here, while the pause fields at the top have
    // them the other way round. Both are integers, so positional initialisation could swap them
    // without a compile error.
    float deadTimeScale = 0;
    std::int32_t deadTimeScaleTransitionTime = 0;
    std::int32_t deadTimeScaleRecoverTime = 0;
    // From here on the defaults are not zero or empty, so even a record built in code carries
    // values for these fields. 10000 milliseconds times 0.001 is 10 seconds.
    std::int32_t headshotDuration = 10000;
    std::int32_t oilDrumSkillId = 14;
    // Separate from delayShowGameOverTime above, which defaults to 0. The default here is 2500 *
    // 0.001 = 2.5 seconds.
    std::int32_t delayGameOverTime = 2500;
    std::string roleAnmiatorParamShootMomentAttack = "shootMomentAttack";
    // This name and the next differ only in the ending "Trg". They are two distinct names, and
    // neither can stand in for the other.
    std::string roleAnimatorParamChargeBullet = "chargeBullet";
    std::string roleAnimatorChargeBulletTrg = "chargeBulletTrg";
};
// Repeats the fields in declaration order for the reflection code. A new field has to be added
// here as well as in the struct, because reflection knows just the names in this list, and a
// renamed field has to be renamed in both places.
ZAN_RECORD(GameConstInfo, id, pauseTimeScale, pauseRecoverTime, pauseTransitionTime, gunMaxX, gunInitX, gunMinX,
           gunMaxY, gunInitY, gunMinY, gunSensitiveX, gunSensitiveY, gunAngleTime, gunInitAngleTime,
           objectsSpawnDistance, objectsSpawnTime, objectsStartSpawnTime, objectsCheckSpawnTime,
           objectsDestroyDistance, cameraFollowX, cameraFollowTime, cameraFollowWaitTime, cameraMaxX, cameraMaxY,
           cameraSensitive, cameraAngleTime, cameraRecoverAngleWaitTime, cameraRecoverAngleXTime,
           cameraRecoverAngleYTime, cameraCharacterInjuredStrength, cameraCharacterInjuredMainStrength,
           cameraCharacterInjuredTime, cameraCharacterInjuredCount, shootMomentAnimationName,
           shootMomentCameraAngleTime, shootMomentCameraAngle, shootMomentCameraMoveTime, shootMomentCameraMaxX,
           shootMomentCameraMaxY, shootMomentCameraSensitive, shootMomentShootAttackOffset,
           shootMomentCharacterPosXTime, shootMomentCharacterAnimation, animationBrake, animationFly, animationGroud,
           animationLeftTurnStart, animationRightTurnStart, animationLeftTurnEnd, animationRightTurnEnd,
           animationGunShoot, monsterMoveMinDistance, monsterAnimationIdle, monsterAnimationHit,
           monsterAnimationJump, monsterAnimationWalk, monsterAnimationRun, monsterAnimationAttack,
           monsterAnimationDead, monsterBossImpact, monsterDeadDelayTime, monsterHitStopTime,
           monsterDeadDelayDelTime, monsterColliderDeadDelayTime, monsterAttackHitTime, monsterRayCastY,
           characterFlyPos, characterMaxX, characterSwingDuration, characterTrunScene, characterTurnDurationZ,
           characterTurnMaxZ, characterSwingAnimationMinDistance, CharacterTurnAirMaxZ, recoverAngleWaitTime,
           recoverAngleTime, characterTurnDurationY, characterTurnMaxY, characterTurnAirMaxY, characterBounce,
           characterBounceDepth, characterStartTime, characterTransitionSpeedTime, characterCollisionDelayTime,
           characterCollisionForce, groundHeight, groundCheckHeight, groundFlyHeight, groundDropHeight,
           groundTwoJumpHeight, pickUpBulletSoundTime, pickUpMountPoint, characterHighSpeed, characterNoramlSpeed,
           characterLowSpeed, characterDownForceRate, bulletWithoutSound, shootSound, monsterArriveTargetSound,
           monsterAttackSound, monsterLargeDeadSound, monsterSmallDeadSound, monsterColliderDeadSound,
           characterColliderPropsSound, characterFlyRollSound, characterShockWaveSound, characterPickUpBulletSound,
           characterPickUpMedicalSound, characterPickUpSpeedUpSound, characterHighSpeedSound,
           characterNoramlSpeedSound, characterLowSpeedSound, monsterHeadShotSound, characterRollSound,
           gunAmOutSound, pauseMusicVolume, delayShowGameOverTime, delayPointerUpTime, pointerMaxSpeed,
           comboIntervalTime, comboColorSegment, turretRotateSpeed, minTurretDistance, maxTurretDistance,
           rearJetMagnifyRadius, headShotComboIntervalTime, delayInGame, chapterReviveCount, musicSettingKey,
           voiceSettingKey, mapRoadDestroyOffset, trailHideDelayTime, trailShowHeight, startAnimationName,
           speedAnimationName, animationPlaySpeed, animationBackwardsSpeedUpSpeed,
           animationBackwardsCollimationSpeed, shootMomentCollimationAccurate, shootMomentDamageFactor,
           damageFactor7, damageFactor2, enterEffectSpeedStartTime, enterEffectSpeedEffectId, colliderDamageFactor,
           damageFactor9, monsterAttackDamageFactor, damageFactor8, parkourReviveEffectIds,
           shootMomentReviveEffectIds, shootMomentAutoChangeGunTime, reviveGiveCurrency, bulletEmptyMonsterDamage,
           hitTime, oilDrumDestroyDistance, roleAnmiatorParamLeftRight, roleAnmiatorParamUpDown, gunHitMonster,
           deadTimeScale, deadTimeScaleTransitionTime, deadTimeScaleRecoverTime, headshotDuration, oilDrumSkillId,
           delayGameOverTime, roleAnmiatorParamShootMomentAttack, roleAnimatorParamChargeBullet,
           roleAnimatorChargeBulletTrg)

}  // namespace ZanGame
