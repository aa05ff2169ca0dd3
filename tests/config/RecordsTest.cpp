// Field tables of every configuration record, document and action type against the
// record layouts the data files use: names in file order and exactly spelled, field
// types, defaults of an object with only an id, a full sample that sets every field,
// enumerations by name and by number, and members matched without regard to letter case.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/Records.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/json/Json.h"

namespace {

using engine::Field;
using engine::FieldKind;
using engine::FieldValue;
using engine::TypeInfo;
using engine::ValueType;

// Record layouts: "name:type" in file order. Types: int, float, bool, string, an
// enumeration or record name, "*Name" for a shared record (links, polymorphic
// actions), and "T[]" for arrays.
struct RecordLayoutEntry {
    // Bare class name without the namespace. FindType adds the ZanGame:: prefix for the registry
    // lookup, while TypeInfo::name holds the bare form that TypeMismatch and the class checks
    // compare.
    const char* type;
    // Adjacent string literals are joined with nothing between them, so each piece except the last
    // must end in a space. Without it, "hitRate:float" and "opposeRate:float" would fuse into one
    // item named hitRate with the type "floatopposeRate:float", and the field count would come out
    // one short.
    const char* fields;
};

// One row drives three tests: the layout check, the check of defaults and the full sample.
// Inherited fields are listed too, base fields first: IdleTurnAction starts with type and time,
// then intervalMin and intervalMax from ResetAction, then its own. Spellings such as animtaionId
// or dorpForce are compared letter for letter with the registered field names, so a change here
// must go together with the record and the data.
const RecordLayoutEntry kRecords[] = {
    {"MonsterGrowInfo",
     "id:int damage:int maxHp:int damageInterval:int defence:int speed:int hitRate:float "
     "opposeRate:float monsterLevel:int"},
    {"MapInfo",
     "id:int characterId:int mapRoadId:int preloadId:int skyPrefab:string environment:int"},
    {"CharacterInfo",
     "id:int name:string colliderDamage:int defence:int unlockType:int unlockDemand:int[] "
     "defaultInfoId:int sort:int defaultInfo:*DefaultCharacterInfo"},
    {"BulletInfo",
     "id:int effectId:int prefab:string offsetPosition:float[] moveType:EBulletMoveType "
     "moveSpeed:float shapeType:EBulletShapeType shapeParams:float[] shapeOffsetParams:float[] "
     "way:EBulletWayType type:EBulletType distanceType:EBulletDistance distance:float"},
    {"EffectInfo",
     "id:int type:EEffectType percentFactor:float absoluteFactor:int prefab:string "
     "particleParentType:EParticleParent mountPoint:string triggerDuration:int intervalDuration:int "
     "duration:int attributeType:EAttributeType param:int relationType:EEffectRelationType group:int "
     "maxOverlayCount:int attributeTargetType:EAttributeTarget attributeGunType:EGunType"},
    {"MapRoadInfo",
     "id:int roads:*RoadDataInfo[] introRoadInfo:*RoadDataInfo introRoad:int shootMomentRoad:int "
     "shootMomentLoopRoad:int loopRoadTypes:int[] loopRoadCounts:int[] loopRoadDifficulties:int[] "
     "theme:int defaultRoads:int[]"},
    {"RoadDataInfo",
     "id:int length:float prefab:string type:EMapRoadType difficulty:int theme:int environment:string"},
    {"PropsInfo",
     "id:int type:EPropsType effectIds:int[] prefab:string boxCenter:float[] boxSize:float[] "
     "propsAction:*PropsAction pickupPrefab:string pickupMaxCount:int maxHpDamage:float"},
    {"GunInfo",
     "id:int damage:int magazineCapacity:int chargeTime:int headshotDamage:float criticalDamage:float "
     "criticalRate:float shootTime:float recoilAngle:float turnAngleTime:int shootDistance:float "
     "hitAngle:float hitCount:int defaultInfoId:int defaultInfo:*DefaultGunInfo"},
    {"RoleInfo",
     "id:int name:string icon:string dodgeRate:float magazineTime:int maxHp:int level:int "
     "unlockType:int unlockDemand:int[] itemExplodeRate:float defaultInfoId:int sort:int "
     "defaultInfo:*DefaultRoleInfo"},
    {"SpawnMonsterInfo",
     "id:int type:EShootMomentType characterPosX:float spawnMonsterIds:int[] maxCount:int[] "
     "monsterLevel:int[] parkourMonsterTypeAndLevel:int[] boutInterval:int[] "
     "spawnMonsterInfos:*ShootMomentMonsterInfo[]"},
    {"DefaultEquipmentInfo",
     "id:int name:string icon:string desc:string path:string node:string node1:string "
     "type:EDefaultEquipmentType quality:EItemQuality maxNum:int preSkill:int skillGroup:int "
     "durability:int position:float[] scale:float value:float maxHp:int colliderDamage:int damage:int "
     "speedDuration:int bulletId:int bulletIntTime:int effectIds:int[] skillIds:int[] isShowIcon:bool"},
    {"ParkourMonsterFollowInfo",
     "id:int max:int behavior:string offsetPosition:float[] boutCount:int[] boutInterval:int "
     "monsterEffectId:int monsterIds:int[]"},
    {"StuntInfo",
     "id:int type:ECharacterStuntType overtopHeight:float damageRadius:float effectId:int "
     "timeScale:float scaleDurationTime:int scaleRecoverTime:int scaleTransitionTime:int "
     "dropPrefab:string slowDownValue:float slowDownTransitionTime:int slowDownDurationTime:int "
     "slowDownRecoverTime:int animtaionId:int rollHeight:float isStartDrop:bool"},
    {"DefaultCharacterInfo",
     "id:int prefab:string speed:float swingSpeed:float shootMomentDistance:float "
     "shootMomentSpeed:float angle:float[] position:float[] effectPosition:float[] dropPrefab:string "
     "roles:int[] spotLightPrefab:string colliderEffectId:int speedUpMountPoint:string "
     "speedUpPrefab:string followMonsterId:int trailPrefab:string tailGasPrefab:string "
     "tailGasMountPoint1:string tailGasMountPoint2:string centerOfMass:float[] "
     "smokingMountPoint:string smokingHpPercent:float[] smokingHpPrefab:string[] radius:float "
     "radiusCenter:float[] animation:string"},
    {"DefaultGunInfo",
     "id:int type:EGunType prefab:string duration:int animationStartId:int animationEndId:int "
     "mountPoint:string collimationMountPoint:string actions:*GunAction[] shootType:EGunShootType "
     "animation:string shootCollimationPrefab:string shootCollimationAnimation:string "
     "changGunImage:string[] hitRigidTime:int changeMagazineCash:int recoverTurnAngle:float "
     "cameraPushDistance:float cameraPushTime:int cameraPushRecoverTime:int"},
    {"MonsterInfo",
     "id:int hpBarOffsetY:float nameId:string type:EMonsterType tetanic:EMonsterRepel "
     "cutPrefab:string prefabs:string splitPrefabs:string meshSplitId:int headshotPrefab:string "
     "enterCollisionTime:int colliderEffectId:int radius:float radiusCenter:float[] animation:string "
     "behaviors:string[] attributes:float[] themes:int[]"},
    {"SkillInfo",
     "id:int type:ESkillType prob:float selfEffectIds:int[] enemyEffectIds:int[] triggerPrefab:string "
     "particleParentType:EParticleParent mountPoint:string conditions:float[]"},
    {"SpeedInfo",
     "id:int startTime:int recoverTime:int isShowUIEffect:bool isShowHeadEffect:bool "
     "isStartCamera:bool isShowIcon:bool"},
    {"InfoData",
     "id:int"},
    {"CharacterInfoUpgrade",
     "id:int chaId:int level:int cost:int attribute:float[] itemCost:int[]"},
    {"GuideInfo",
     "id:int startPoint:int endPoint:int closePoint:int premise:string nextGuide:string "
     "clickToNext:int callToNext:int customEvent:string conditionToNextKey:int guideWindowName:string "
     "guideObjectName:string guideItemName:string tipContent:string tipContentPos:int[] "
     "maskAlpha:float"},
    {"ItemInfo",
     "id:int name:string type:int quality:EItemQuality icon:string description:string slot:int "
     "composeItem:string maxLevel:int gunInfo:int"},
    {"ItemUpgradeInfo",
     "id:int itemId:int Level:int cost:int itemCost:int[] gunId:int Power:int attribute:float[]"},
    {"MonsterFollowInfo",
     "id:int max:int behavior:string offsetPosition:float[] boutCount:int[] boutInterval:int "
     "monsterEffectId:int"},
    {"PreloadInfo",
     "id:int preloadList:MapPreloadInfo[]"},
    {"MapPreloadInfo",
     "names:string[] type:EMapPreloadJsonType"},
    {"MeshSplitInfo",
     "id:int forceX:float[] forceY:float[] forceZ:float[] forceTorque:float[] forceSeconds:float "
     "dorpForce:float"},
    {"GraphicsDeviceInfo",
     "id:int deviceName:string[] deviceCpuName:string[] qualityLevel:EQualityLevel"},
    {"DefaultRoleInfo",
     "id:int prefab:string mountPoint:string guns:int[] animation:string"},
    {"ChapterInfo",
     "id:int name:string icon1:string icon2:string resurgence:int description:string rewards:int[] "
     "startStageId:int stageCount:int nextId:int"},
    {"StageInfo",
     "id:int name:string valueScope:int[] chapterId:int nextStageId:int killMultiple:float "
     "dollarMultiple:float rewards:int[] randomNum:int[] randomRewards:int[] rollGroupId:int[] "
     "mapId:int"},
    {"HitInfo",
     "id:int type:EHitType distance:float arriveTime:int"},
    {"ColorInfo",
     "id:int r:float g:float b:float a:float"},
    {"RelativeForceInfo",
     "id:int minX:float maxX:float minY:float maxY:float minZ:float maxZ:float childId:int"},
    {"RollInfo",
     "id:int value:int[] weight:int"},
    {"ShootMomentMonsterInfo",
     "id:int monsterIds:int[] boutCount:int[] maxLimit:int behaviors:string[] maxCount:int "
     "monsterType:EMonsterType"},
    {"QuestionInfo",
     "id:int type:int maxChoice:int conChar:string title:string choices:string[] other:string"},
    {"AttributeDataInfo",
     "id:int damage:int colliderDamage:int defence:int maxHp:int"},
    {"EquipmentInfo",
     "id:int name:string icon:string path:string type:string position:float[] euler:float[] "
     "value:float"},
    {"GameConstInfo",
     "id:int pauseTimeScale:float pauseRecoverTime:int pauseTransitionTime:int gunMaxX:float "
     "gunInitX:float gunMinX:float gunMaxY:float gunInitY:float gunMinY:float gunSensitiveX:float "
     "gunSensitiveY:float gunAngleTime:int gunInitAngleTime:int objectsSpawnDistance:float "
     "objectsSpawnTime:int objectsStartSpawnTime:int objectsCheckSpawnTime:int "
     "objectsDestroyDistance:float cameraFollowX:float cameraFollowTime:int cameraFollowWaitTime:int "
     "cameraMaxX:float cameraMaxY:float cameraSensitive:float cameraAngleTime:int "
     "cameraRecoverAngleWaitTime:int cameraRecoverAngleXTime:int cameraRecoverAngleYTime:int "
     "cameraCharacterInjuredStrength:float cameraCharacterInjuredMainStrength:float "
     "cameraCharacterInjuredTime:int cameraCharacterInjuredCount:int shootMomentAnimationName:string "
     "shootMomentCameraAngleTime:int shootMomentCameraAngle:float[] shootMomentCameraMoveTime:int "
     "shootMomentCameraMaxX:float shootMomentCameraMaxY:float shootMomentCameraSensitive:float "
     "shootMomentShootAttackOffset:float shootMomentCharacterPosXTime:int "
     "shootMomentCharacterAnimation:int animationBrake:int animationFly:int animationGroud:int "
     "animationLeftTurnStart:int animationRightTurnStart:int animationLeftTurnEnd:int "
     "animationRightTurnEnd:int animationGunShoot:int monsterMoveMinDistance:float "
     "monsterAnimationIdle:int monsterAnimationHit:int monsterAnimationJump:int "
     "monsterAnimationWalk:int monsterAnimationRun:int monsterAnimationAttack:int "
     "monsterAnimationDead:int monsterBossImpact:float monsterDeadDelayTime:int "
     "monsterHitStopTime:int monsterDeadDelayDelTime:int monsterColliderDeadDelayTime:int "
     "monsterAttackHitTime:int monsterRayCastY:float characterFlyPos:float characterMaxX:float "
     "characterSwingDuration:int characterTrunScene:float characterTurnDurationZ:int "
     "characterTurnMaxZ:float characterSwingAnimationMinDistance:float CharacterTurnAirMaxZ:float "
     "recoverAngleWaitTime:int recoverAngleTime:int characterTurnDurationY:int "
     "characterTurnMaxY:float characterTurnAirMaxY:float characterBounce:float "
     "characterBounceDepth:float characterStartTime:int characterTransitionSpeedTime:int "
     "characterCollisionDelayTime:int characterCollisionForce:float groundHeight:float "
     "groundCheckHeight:float groundFlyHeight:float groundDropHeight:float groundTwoJumpHeight:float "
     "pickUpBulletSoundTime:int pickUpMountPoint:string characterHighSpeed:float "
     "characterNoramlSpeed:float characterLowSpeed:float characterDownForceRate:float "
     "bulletWithoutSound:string shootSound:string monsterArriveTargetSound:string "
     "monsterAttackSound:string monsterLargeDeadSound:string monsterSmallDeadSound:string "
     "monsterColliderDeadSound:string characterColliderPropsSound:string characterFlyRollSound:string "
     "characterShockWaveSound:string characterPickUpBulletSound:string[] "
     "characterPickUpMedicalSound:string characterPickUpSpeedUpSound:string "
     "characterHighSpeedSound:string characterNoramlSpeedSound:string characterLowSpeedSound:string "
     "monsterHeadShotSound:string characterRollSound:string gunAmOutSound:string "
     "pauseMusicVolume:float delayShowGameOverTime:int delayPointerUpTime:int pointerMaxSpeed:int "
     "comboIntervalTime:int comboColorSegment:int[] turretRotateSpeed:int minTurretDistance:int "
     "maxTurretDistance:int rearJetMagnifyRadius:float headShotComboIntervalTime:int delayInGame:int "
     "chapterReviveCount:int musicSettingKey:string voiceSettingKey:string mapRoadDestroyOffset:float "
     "trailHideDelayTime:int trailShowHeight:float startAnimationName:string "
     "speedAnimationName:string animationPlaySpeed:float animationBackwardsSpeedUpSpeed:float "
     "animationBackwardsCollimationSpeed:float shootMomentCollimationAccurate:float "
     "shootMomentDamageFactor:float damageFactor7:float damageFactor2:float "
     "enterEffectSpeedStartTime:int enterEffectSpeedEffectId:int[] colliderDamageFactor:float "
     "damageFactor9:float monsterAttackDamageFactor:float damageFactor8:float "
     "parkourReviveEffectIds:int[] shootMomentReviveEffectIds:int[] shootMomentAutoChangeGunTime:int "
     "reviveGiveCurrency:int bulletEmptyMonsterDamage:int hitTime:int oilDrumDestroyDistance:float "
     "roleAnmiatorParamLeftRight:string roleAnmiatorParamUpDown:string gunHitMonster:string "
     "deadTimeScale:float deadTimeScaleTransitionTime:int deadTimeScaleRecoverTime:int "
     "headshotDuration:int oilDrumSkillId:int delayGameOverTime:int "
     "roleAnmiatorParamShootMomentAttack:string roleAnimatorParamChargeBullet:string "
     "roleAnimatorChargeBulletTrg:string"},
    {"AnimationSequence",
     "time:int blendTime:int offsetTime:int animationName:string blendAnimationName:string "
     "blendLayerName:string"},
    {"AnimationStateData",
     "id:int animations:AnimationSequence[] type:ECharacterStateType duration:int isGetTime:bool "
     "fixedTime:int"},
    {"ObjectsDataInfo",
     "id:int type:EObjectsType objectId:int position:float[] angle:float[]"},
    {"MapRoadObjectsInfo",
     "props:ObjectsDataInfo[]"},
    {"BehaviorData",
     "id:int actions:*BehaviorAction[] duration:int distance:float"},
    {"CharacterStateAction",
     "type:string time:int"},
    {"GunAction",
     "type:string time:int"},
    {"BehaviorAction",
     "type:string time:int"},
    {"PropsAction",
     "type:string"},
    {"LaunchBulletAction",
     "type:string time:int bulletIds:int[]"},
    {"RayBulletAction",
     "type:string time:int id:int effectId:int prefab:string flyPrefab:string mountPoint:string "
     "bulletPrefab:string bulletMountPoint:string bulletDuration:int headshotEffectId:int "
     "chargeAnimation:int flySpeed:float"},
    {"EnterAction",
     "type:string time:int duration:int position:float[]"},
    {"MonsterMoveAction",
     "type:string time:int duration:int speed:float[] wayType:EMonsterMoveWayType animationId:int "
     "moveType:EMonsterMoveType distance:float[] initSpeed:float pathType:EMonsterMovePathType"},
    {"DefenseWalkAction",
     "type:string time:int speed:float animationId:int defenceSplit:int defenceDuration:int "
     "distance:float initSpeed:float pathType:int hpRatio:float effectTime:int effectId:int"},
    {"MonsterEnterAction",
     "type:string time:int speed:float height:float distance:float prefab:string"},
    {"ResetAction",
     "type:string time:int intervalMin:int intervalMax:int"},
    {"IdleTurnAction",
     "type:string time:int intervalMin:int intervalMax:int turnTime:int animationId:int minAngle:int "
     "maxAngle:int maxCount:int"},
    {"SearchEnemyAction",
     "type:string time:int radius:float animationId:int moveSpeed:float"},
    {"SpawnPositionAction",
     "type:string time:int minOffset:float[] maxOffset:float[] ignoreOff:int angle:float"},
    {"AttackAction",
     "type:string time:int attackType:EAttackType count:int"},
    {"MonsterHorizontalMoveAction",
     "type:string time:int speed:float[] wayType:int animationId:int distance:float[] walkTime:int[] "
     "walkAnimationId:int standTime:int walkSpeed:float angleTime:int initSpeed:float"},
    {"JumpAction",
     "type:string time:int speed:float distance:float waitTime:int groundAnimationId:int "
     "jumpDistance:int height:float gravity:float"},
    {"MonsterFeatureCameraAction",
     "type:string time:int position:float[] angle:float[] transitionTime:int duration:int "
     "recoverDuration:int"},
    {"TurnDownAction",
     "type:string time:int duration:int cutHpRatio:float damageRatio:float animationId:int "
     "backAnimationId:int"},
    {"SummonAction",
     "type:string time:int triggerHp:float summonCount:int summonId:int animationId:int"},
    {"AttackReadyAction",
     "type:string time:int duration:int animationId:int backAnimationId:int distance:int "
     "backSpeed:int backDuration:int"},
    {"PropsSpringboardAction",
     "type:string upForce:float upForceDuration:int downForce:float downForceDuration:int "
     "downForceStartTime:int forwardSpeedPercent:float swingSpeedPercent:float stuntId:int"},
};

// Defaults other than 0, false, empty and null.
struct FixedDefault {
    const char* type;
    const char* field;
    // Held as the same alternative that Field::Get returns, because variants of different
    // alternatives never compare equal. Enum values are therefore written as std::int64_t like
    // plain integers, and text as std::string rather than as a bare literal.
    FieldValue value;
};

// Looked up by type and field name through FixedDefaultOf. A field without a row here is expected
// to be zero, false, empty or null, so a record that gains another default needs a row. The
// distanceType row agrees with that general rule, since Show is 0, and is listed beside the other
// bullet enums. A misspelled name in a row matches nothing, and the field is then held to the zero
// rule.
const FixedDefault kDefaults[] = {
    {"BulletInfo", "moveType", std::int64_t{1}},      // Straight
    {"BulletInfo", "shapeType", std::int64_t{2}},     // Circle
    {"BulletInfo", "way", std::int64_t{1}},           // Left
    {"BulletInfo", "type", std::int64_t{1}},          // Normal
    {"BulletInfo", "distanceType", std::int64_t{0}},  // Show
    {"PropsInfo", "type", std::int64_t{1}},           // Currency
    {"ObjectsDataInfo", "type", std::int64_t{1}},     // Props
    {"BehaviorData", "duration", std::int64_t{1000000000}},
    {"GameConstInfo", "headshotDuration", std::int64_t{10000}},
    {"GameConstInfo", "oilDrumSkillId", std::int64_t{14}},
    {"GameConstInfo", "delayGameOverTime", std::int64_t{2500}},
    {"GameConstInfo", "roleAnmiatorParamShootMomentAttack", std::string("shootMomentAttack")},
    {"GameConstInfo", "roleAnimatorParamChargeBullet", std::string("chargeBullet")},
    {"GameConstInfo", "roleAnimatorChargeBulletTrg", std::string("chargeBulletTrg")},
};

// The action classes under their JSON "type" names, by base.
struct ActionName {
    // The text looked for in the JSON "type" member. It usually equals the class name, but
    // "springboard" stands for PropsSpringboardAction, so the two are kept in separate columns.
    const char* name;
    // The type that the list or link is declared with, which need not be the direct parent:
    // IdleTurnAction derives from ResetAction but is listed under BehaviorAction, the element type
    // of BehaviorData::actions. The name counts only for that base, so AttackAction in a gun
    // timeline gives a null entry.
    const char* base;
    const char* cls;
};

// Feeds both ActionSettings, which the reader uses to build actions, and the class tree test,
// which compares the number of registered entries with the number of rows here. A new action class
// needs a row here as well as one in kRecords for its fields.
const ActionName kActionNames[] = {
    {"LaunchBulletAction", "GunAction", "LaunchBulletAction"},
    {"RayBulletAction", "GunAction", "RayBulletAction"},
    {"EnterAction", "BehaviorAction", "EnterAction"},
    {"MonsterMoveAction", "BehaviorAction", "MonsterMoveAction"},
    {"DefenseWalkAction", "BehaviorAction", "DefenseWalkAction"},
    {"MonsterEnterAction", "BehaviorAction", "MonsterEnterAction"},
    {"ResetAction", "BehaviorAction", "ResetAction"},
    {"IdleTurnAction", "BehaviorAction", "IdleTurnAction"},
    {"SearchEnemyAction", "BehaviorAction", "SearchEnemyAction"},
    {"SpawnPositionAction", "BehaviorAction", "SpawnPositionAction"},
    {"AttackAction", "BehaviorAction", "AttackAction"},
    {"MonsterHorizontalMoveAction", "BehaviorAction", "MonsterHorizontalMoveAction"},
    {"JumpAction", "BehaviorAction", "JumpAction"},
    {"MonsterFeatureCameraAction", "BehaviorAction", "MonsterFeatureCameraAction"},
    {"TurnDownAction", "BehaviorAction", "TurnDownAction"},
    {"SummonAction", "BehaviorAction", "SummonAction"},
    {"AttackReadyAction", "BehaviorAction", "AttackReadyAction"},
    {"springboard", "PropsAction", "PropsSpringboardAction"},
};

// One parsed item of a RecordLayoutEntry. Both strings are copies, so they stay valid after the
// stream and the item they were cut from are gone.
struct FieldLayout {
    std::string name;
    std::string type;
};

// Splits on whitespace first and then at the first colon, keeping the order of the text, because
// the layout test compares by index. "id:int maxCount:int[]" gives {id, int} and {maxCount,
// int[]}. Empty text gives an empty list.
std::vector<FieldLayout> ParseFields(std::string_view text) {
    std::vector<FieldLayout> out;
    // The braces matter: with round brackets the line would be read as the declaration of a
    // function named in. The explicit std::string makes the copy that the stream needs, since a
    // string_view is not accepted as its buffer here.
    std::istringstream in{std::string(text)};
    std::string item;
    while (in >> item) {
        // Every item in the tables has a colon. Without one, find returns npos, and npos + 1 wraps
        // to 0, so name and type would both become the whole item; no exception is thrown, and the
        // mismatch shows up in the comparison of types instead.
        auto colon = item.find(':');
        out.push_back({item.substr(0, colon), item.substr(colon + 1)});
    }
    return out;
}

// Returns null for a name that is not registered. The tests assert on the result before using it,
// so a record missing from the registry is reported by name rather than dereferenced.
const TypeInfo* FindType(std::string_view name) {
    return engine::TypeRegistry::Find("ZanGame::" + std::string(name));
}

// Empty when the value type matches the layout type, else what differs.
std::string TypeMismatch(const ValueType& vt, std::string_view layout) {
    // Covers the scalar kinds, where the kind alone decides. The empty string means a match, which
    // lets the caller compare with "" and have gtest print the actual type name on failure.
    auto is = [&](FieldKind kind) { return vt.kind == kind ? std::string() : "is " + vt.Name(); };
    // The length test keeps at least one character for the element name, so a bare "[]" is not
    // taken for an array.
    if (layout.size() > 2 && layout.substr(layout.size() - 2) == "[]") {
        if (vt.kind != FieldKind::Array) return "is " + vt.Name();
        // Strips one pair of brackets and checks the element by the same rules. "*RoadDataInfo[]"
        // first requires an array, then goes round again as "*RoadDataInfo", which requires a
        // pointer to that record.
        return TypeMismatch(*vt.element, layout.substr(0, layout.size() - 2));
    }
    if (layout == "int") return is(FieldKind::Int32);
    if (layout == "float") return is(FieldKind::Float);
    if (layout == "bool") return is(FieldKind::Bool);
    if (layout == "string") return is(FieldKind::String);
    // front() needs a non-empty layout, so every item in the tables must have text after its
    // colon.
    if (layout.front() == '*') {
        // The kind is tested first because record() is meaningful only for a type that has a
        // record behind it; the short circuit keeps it from being called on an int or a string.
        // The name compared is the declared target, not the dynamic type of some object.
        if (vt.kind != FieldKind::Pointer || vt.record().name != layout.substr(1)) return "is " + vt.Name();
        return {};
    }
    // What is left must be the bare name of an enumeration or of a record held by value, the
    // latter occurring in the tables only as an array element such as AnimationSequence[]. A
    // misspelled layout type matches neither and is reported with the actual type name.
    if (vt.kind == FieldKind::Enum && vt.enumInfo().name == layout) return {};
    if (vt.kind == FieldKind::Record && vt.record().name == layout) return {};
    return "is " + vt.Name();
}

// Reader settings with every action class under its name.
const engine::json::Settings& ActionSettings() {
    // Built on first use and then shared by all tests that read actions. Building it lazily inside
    // a function also means that the type registry is queried while a test runs, not during static
    // initialization, when registrations from other sources might not have happened yet.
    static const engine::json::Settings settings = [] {
        engine::json::Settings s;
        for (const ActionName& a : kActionNames) {
            const TypeInfo* base = FindType(a.base);
            const TypeInfo* cls = FindType(a.cls);
            // A class the registry does not know is left out instead of being dereferenced.
            // RecordBasesAndActionClassTree asserts that each of these types exists and that the
            // number of entries matches the table, so such a gap still surfaces there.
            if (base != nullptr && cls != nullptr) s.Register(*base, *cls, a.name);
        }
        return s;
    }();
    return settings;
}

// Gives a pointer into kDefaults, which lives as long as the program, so the caller may keep it.
// Null is the normal answer and means that the general zero rule applies to the field.
const FieldValue* FixedDefaultOf(std::string_view type, std::string_view field) {
    for (const FixedDefault& d : kDefaults) {
        // The left sides are string_views, so the comparison is by characters and not by the
        // address of the literals in the table.
        if (type == d.type && field == d.field) return &d.value;
    }
    return nullptr;
}

// Used only to build failure messages. The alternatives are tried one by one, and the last line
// assumes that nothing but a string is left; a new alternative in FieldValue needs its own branch,
// because std::get would throw on it.
std::string Show(const FieldValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return "(none)";
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto* u = std::get_if<std::uint64_t>(&v)) return std::to_string(*u);
    // std::to_string prints six decimals, so 3.25 appears as 3.250000, and two values that differ
    // by less than that look the same in the message although the comparison tells them apart.
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return "\"" + std::get<std::string>(v) + "\"";
}

// Quotes a piece of text for use as a JSON string or member name. Only the quote and the backslash
// are escaped, which is enough for the field names, enum names and short sample texts passed in;
// control characters would go through unchanged and are not legal inside a JSON string.
std::string Json(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return "\"" + out + "\"";
}

// ---- layouts --------------------------------------------------------------------------

TEST(RecordLayout, EveryRecordHasItsFieldsInFileOrderWithTheirTypes) {
    for (const RecordLayoutEntry& rec : kRecords) {
        // Names the record in every failure inside the loop, since all rows share the same
        // assertion lines.
        SCOPED_TRACE(rec.type);
        const TypeInfo* info = FindType(rec.type);
        ASSERT_NE(info, nullptr) << "record type not registered";
        std::vector<FieldLayout> expected = ParseFields(rec.fields);
        // Must stay a fatal assertion: the loop below indexes info->fields by the positions of the
        // expected list, so unequal lengths could run past its end. It also catches a field that
        // the record has and the table lacks.
        ASSERT_EQ(info->fields.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Field& f = info->fields[i];
            // Compared by index, so two swapped fields fail even when both names exist. The
            // comparison respects letter case, unlike the JSON reader, which is why Level and
            // Power must be written with capitals in the table.
            EXPECT_EQ(f.name, expected[i].name) << "field " << i;
            EXPECT_EQ(TypeMismatch(*f.type, expected[i].type), "") << f.name << " should be " << expected[i].type;
        }
        EXPECT_NE(info->create, nullptr) << "records are default-constructible";
    }
}

// Pins the direct parent of selected records and, for every action class, that it descends from
// the base it is registered under. An empty base name in the list means that the type has no
// registered base.
TEST(RecordLayout, RecordBasesAndActionClassTree) {
    struct Base {
        const char* type;
        const char* base;
    };
    const Base bases[] = {
        {"GunInfo", "InfoData"},
        {"GameConstInfo", ""},  // carries its own id
        {"ParkourMonsterFollowInfo", "MonsterFollowInfo"},
        {"MonsterFollowInfo", "InfoData"},
        {"ObjectsDataInfo", "InfoData"},
        {"MapPreloadInfo", ""},
        {"AnimationSequence", ""},
        {"MapRoadObjectsInfo", ""},
        {"CharacterStateAction", ""},
        {"GunAction", "CharacterStateAction"},
        {"BehaviorAction", "CharacterStateAction"},
        {"PropsAction", ""},
        {"IdleTurnAction", "ResetAction"},
        {"ResetAction", "BehaviorAction"},
        {"PropsSpringboardAction", "PropsAction"},
    };
    for (const Base& b : bases) {
        const TypeInfo* info = FindType(b.type);
        ASSERT_NE(info, nullptr) << b.type;
        // A missing base is turned into an empty string_view so that it can be compared with the
        // "" rows. Only the direct parent is checked: IdleTurnAction must name ResetAction here,
        // not BehaviorAction.
        EXPECT_EQ(info->base == nullptr ? std::string_view() : info->base->name, b.base) << b.type;
    }
    for (const ActionName& a : kActionNames) {
        const TypeInfo* cls = FindType(a.cls);
        const TypeInfo* base = FindType(a.base);
        ASSERT_NE(cls, nullptr) << a.cls;
        ASSERT_NE(base, nullptr) << a.base;
        // Looser than the check above, since any ancestor will do. IdleTurnAction passes against
        // BehaviorAction by way of ResetAction, which is what allows it in a behaviour's action
        // list.
        EXPECT_TRUE(cls->IsA(*base)) << a.cls;
        // Polymorphic reading needs a virtual destructor in the base.
        EXPECT_TRUE(cls->polymorphic && base->polymorphic) << a.cls;
    }
    // The registered names are unique, and every class is registered once.
    EXPECT_EQ(ActionSettings().Entries().size(), std::size(kActionNames));
    // A table record is plain data and is not polymorphic.
    EXPECT_FALSE(FindType("GunInfo")->polymorphic);
}

// ---- defaults -------------------------------------------------------------------------

TEST(RecordDefaults, ObjectWithOnlyIdGivesTheDefaults) {
    // Reads a minimal object into a fresh instance of each record and then visits every field,
    // inherited ones included. The read must leave absent members alone: a reader that cleared
    // them would wipe out the initial values listed in kDefaults.
    for (const RecordLayoutEntry& rec : kRecords) {
        SCOPED_TRACE(rec.type);
        const TypeInfo* info = FindType(rec.type);
        ASSERT_NE(info, nullptr);
        // The shared_ptr<void> owns an object whose type is known only through info, so all access
        // below goes through Field.
        std::shared_ptr<void> obj = info->Create();
        ASSERT_NE(obj, nullptr);
        // Some rows have no id, such as MapPreloadInfo, AnimationSequence and most actions, and
        // they are read from an empty object instead. RayBulletAction does declare an id of its
        // own and takes the first form.
        const bool hasId = info->FindExact("id") != nullptr;
        auto status =
            engine::json::ReadRecord(hasId ? R"({"id":7})" : "{}", *info, obj.get(), &ActionSettings());
        ASSERT_TRUE(status) << status.ToString();
        for (const Field& f : info->fields) {
            SCOPED_TRACE(f.name);
            // Raw address of the member inside the object. Arrays and pointers are examined
            // through their own operations on this address, while scalars are read with Get.
            const void* member = f.Address(obj.get());
            // The one member present in the input, so it has to show the value read and not a
            // default. Its check proves that the read reached the object at all.
            if (f.name == "id") {
                EXPECT_EQ(f.Get(obj.get()), FieldValue(std::int64_t{7}));
                continue;
            }
            // Comes before the switch because a listed default overrides the zero rule for its
            // kind. BehaviorData.duration, for example, is an integer that must be 1000000000
            // here, which the Int32 case would reject.
            if (const FieldValue* d = FixedDefaultOf(rec.type, f.name)) {
                EXPECT_EQ(f.Get(obj.get()), *d) << "got " << Show(f.Get(obj.get()));
                continue;
            }
            switch (f.Kind()) {
                case FieldKind::Bool:
                    EXPECT_EQ(f.Get(obj.get()), FieldValue(false));
                    break;
                case FieldKind::Int32:
                case FieldKind::Int64:
                // Enum fields are compared as numbers, and zero is expected even where the
                // enumeration declares no such value: EItemQuality starts at Gray=1, yet
                // ItemInfo.quality without a value in the file is 0. Code that switches on such a
                // field has to expect it.
                case FieldKind::Enum:
                    EXPECT_EQ(f.Get(obj.get()), FieldValue(std::int64_t{0}));
                    break;
                case FieldKind::Float:
                case FieldKind::Double:
                    EXPECT_EQ(f.Get(obj.get()), FieldValue(0.0));
                    break;
                case FieldKind::String:
                    EXPECT_EQ(f.Get(obj.get()), FieldValue(std::string()));
                    break;
                case FieldKind::Array:
                    EXPECT_EQ(f.type->array->size(member), 0u);
                    break;
                // Links stay null until something sets them; the reader does not create an empty
                // record for a member that is absent.
                case FieldKind::Pointer:
                    EXPECT_EQ(f.type->pointer->get(member), nullptr);
                    break;
                // Reached by a record held directly by value, among others. No row in kRecords has
                // such a field, so adding one requires deciding here what its defaults are.
                default:
                    ADD_FAILURE() << "unexpected kind " << engine::FieldKindName(f.Kind());
            }
        }
    }
}

// Repeats the non-zero defaults through the typed members instead of the field tables. The generic
// test would agree with itself if a table entry pointed at the wrong member; here the compiler
// resolves the member names.
TEST(RecordDefaults, EdgeCasesOfTheTables) {
    // A bullet with only an id: straight, circular, left-handed, normal, range shown.
    ZanGame::BulletInfo bullet;
    ASSERT_TRUE(engine::json::Read(R"({"id":3})", bullet));
    EXPECT_EQ(bullet.moveType, ZanGame::EBulletMoveType::Straight);
    EXPECT_EQ(bullet.shapeType, ZanGame::EBulletShapeType::Circle);
    EXPECT_EQ(bullet.way, ZanGame::EBulletWayType::Left);
    EXPECT_EQ(bullet.type, ZanGame::EBulletType::Normal);
    EXPECT_EQ(bullet.distanceType, ZanGame::EBulletDistance::Show);
    // A prop without "type" is a currency prop.
    ZanGame::PropsInfo props;
    ASSERT_TRUE(engine::json::Read(R"({"id":1,"prefab":"gold_2"})", props));
    EXPECT_EQ(props.type, ZanGame::EPropsType::Currency);
    // A behaviour without "duration" has a bout without end.
    ZanGame::BehaviorData behavior;
    ASSERT_TRUE(engine::json::Read(R"({"id":1,"distance":4})", behavior, &ActionSettings()));
    EXPECT_EQ(behavior.duration, 1000000000);
    // A tuning file without the six fixed defaults.
    ZanGame::GameConstInfo tuning;
    ASSERT_TRUE(engine::json::Read(R"({"id":1,"gunMaxX":30})", tuning));
    EXPECT_EQ(tuning.headshotDuration, 10000);
    EXPECT_EQ(tuning.oilDrumSkillId, 14);
    EXPECT_EQ(tuning.delayGameOverTime, 2500);
    EXPECT_EQ(tuning.roleAnmiatorParamShootMomentAttack, "shootMomentAttack");
    EXPECT_EQ(tuning.roleAnimatorParamChargeBullet, "chargeBullet");
    EXPECT_EQ(tuning.roleAnimatorChargeBulletTrg, "chargeBulletTrg");
    // The layout row for GameConstInfo has to parse to the same number of items, so adding or
    // removing a tuning field means changing the record, its row in kRecords and this count
    // together.
    EXPECT_EQ(engine::TypeInfoOf<ZanGame::GameConstInfo>().fields.size(), 167u);
}

// ---- full samples ---------------------------------------------------------------------

// One JSON value for a field, built from the layout type alone, and a check that the
// member holds it afterwards.
struct SampleValue {
    // Text of the value alone, without the member name. Empty means that no sample could be made;
    // the field is then left out of the object and skipped when the result is checked.
    std::string json;
    FieldValue scalar;             // expected scalar, or monostate
    std::size_t arraySize = 0;     // expected array length
    // Bare class name, matching TypeInfo::name. For a polymorphic member it is the class chosen by
    // the "type" text, not the declared one.
    std::string pointee;           // expected dynamic type name behind a pointer
};

// The value depends on k, the position of the field in its row, so neighbouring fields of the same
// type get different values and a value stored in the wrong member is noticed. The defaults object
// is consulted only for enumerations, to avoid choosing the value that the field already has.
SampleValue MakeSample(const Field& f, const std::string& layout, int k, const void* defaults) {
    SampleValue s;
    if (layout.size() > 2 && layout.substr(layout.size() - 2) == "[]") {
        std::string element = layout.substr(0, layout.size() - 2);
        // Each array branch below writes exactly two elements, and the caller checks this length.
        // For arrays only the size and, for shared records, the presence of entries are checked,
        // so scalar stays unset.
        s.arraySize = 2;
        if (element == "int") {
            s.json = "[" + std::to_string(k) + "," + std::to_string(k + 1) + "]";
        } else if (element == "float") {
            // With k = 3 the text is [0.5,3.25]. The decimals are appended to the printed integer,
            // which avoids any formatting of a floating-point value.
            s.json = "[0.5," + std::to_string(k) + ".25]";
        } else if (element == "string") {
            s.json = R"(["a","b"])";
        } else if (element == "*GunAction") {
            // Both names must be registered under GunAction, otherwise the reader would leave null
            // entries and the check for non-null elements would fail. The second entry has no
            // time, which is allowed since absent members keep their defaults.
            s.json = R"([{"type":"RayBulletAction","time":10},{"type":"LaunchBulletAction","bulletIds":[1]}])";
        } else if (element == "*BehaviorAction") {
            s.json = R"([{"type":"AttackAction","count":2},{"type":"IdleTurnAction","maxCount":3}])";
        } else {
            s.json = R"([{"id":1},{"id":2}])";  // records; members they lack are skipped
        }
        return s;
    }
    if (layout == "int") {
        // The offset keeps samples clear of every integer default. The longest row has 167 fields,
        // so values run from 1000 to at most 1166, while the defaults are 0, 14, 2500, 10000 and
        // 1000000000. A plain k would give 0 for the first field and could not be told from a
        // field never set.
        s.json = std::to_string(1000 + k);
        s.scalar = std::int64_t{1000 + k};
    } else if (layout == "float") {
        // A quarter is exact in binary, so text, float and double agree without a tolerance: k = 4
        // gives 4.25 on all three. It also keeps the value for k = 0 away from the default of
        // zero.
        s.json = std::to_string(k) + ".25";
        s.scalar = static_cast<double>(static_cast<float>(k + 0.25));
    } else if (layout == "bool") {
        // No bool field has a default of true, so true is the value that shows the field was
        // written.
        s.json = "true";
        s.scalar = true;
    } else if (layout == "string") {
        // Set before the JSON text, which is derived from it, so the expected value and the input
        // cannot drift apart. Field 4 gets v4.
        s.scalar = "v" + std::to_string(k);
        s.json = Json(std::get<std::string>(s.scalar));
    } else if (layout.front() == '*') {
        // PropsAction is polymorphic and needs a registered "type" to become an object. The other
        // shared records are built as their declared type, so an object with an id is enough:
        // defaultInfo in CharacterInfo is field 8, giving {"id":8} and the pointee
        // DefaultCharacterInfo.
        if (layout == "*PropsAction") {
            s.json = R"({"type":"springboard","upForce":3.5,"stuntId":2})";
            s.pointee = "PropsSpringboardAction";
        } else {
            s.json = R"({"id":)" + std::to_string(k) + "}";
            s.pointee = layout.substr(1);
        }
    } else if (f.Kind() == FieldKind::Enum) {
        // A declared value other than the default, by name for even fields, by number for odd.
        const auto& entries = f.type->enumInfo().entries;
        FieldValue current = f.Get(defaults);
        const engine::EnumEntry* pick = nullptr;
        // There is no break, so the last entry that differs from the default wins.
        // BulletInfo.moveType defaults to Straight=1 and therefore gets Position=4; it is field 4,
        // an even position, so it is written as the name "Position".
        for (const engine::EnumEntry& e : entries) {
            if (FieldValue(static_cast<std::int64_t>(e.value)) != current) pick = &e;
        }
        // Happens when the default is the only declared value. HitInfo.type is not such a case:
        // EHitType declares only Repel=1, but the field starts at 0, so Repel is still a real
        // change.
        if (pick == nullptr) return s;  // nothing else to choose
        s.scalar = static_cast<std::int64_t>(pick->value);
        s.json = (k % 2 == 0) ? Json(pick->name) : std::to_string(pick->value);
    }
    // A field whose layout type fits none of the branches arrives here with empty JSON and is
    // skipped by the caller; RecordLayout is the test that reports the mismatch.
    return s;
}

// Works in two passes over the same layout: the first builds one JSON object with a value for each
// field, the second compares the object read from it with the samples. The samples vector is
// filled in layout order, so index i means the same field in both passes.
TEST(RecordSamples, FullSampleSetsEveryField) {
    for (const RecordLayoutEntry& rec : kRecords) {
        SCOPED_TRACE(rec.type);
        const TypeInfo* info = FindType(rec.type);
        ASSERT_NE(info, nullptr);
        // A separate instance that is never read into, so MakeSample sees the initial enum values.
        std::shared_ptr<void> defaults = info->Create();
        std::vector<FieldLayout> layouts = ParseFields(rec.fields);
        // The JSON uses the layout's names; a member the record spells differently is
        // skipped by the reader and the field keeps its default.
        std::vector<SampleValue> samples;
        std::string json = "{";
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            const Field* f = info->FindExact(layouts[i].name);
            // Fatal, because MakeSample receives the field by reference and the second pass
            // dereferences the same lookup without testing it again.
            ASSERT_NE(f, nullptr) << "no field " << layouts[i].name;
            samples.push_back(MakeSample(*f, layouts[i].type, static_cast<int>(i), defaults.get()));
            // The sample was already stored before this skip, which keeps samples and layouts the
            // same length.
            if (samples.back().json.empty()) continue;
            // Tests the text built so far instead of i, so the commas stay right even when the
            // first fields were skipped: with only the opening brace present, the size is 1 and no
            // comma is written.
            if (json.size() > 1) json += ",";
            json += Json(layouts[i].name) + ":" + samples.back().json;
        }
        json += "}";
        std::shared_ptr<void> obj = info->Create();
        auto status = engine::json::ReadRecord(json, *info, obj.get(), &ActionSettings());
        ASSERT_TRUE(status) << status.ToString() << "\n" << json;
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            const Field& f = *info->FindExact(layouts[i].name);
            const SampleValue& s = samples[i];
            SCOPED_TRACE(f.name);
            const void* member = f.Address(obj.get());
            if (s.json.empty()) continue;
            if (f.Kind() == FieldKind::Array) {
                // Fatal, since the loop over pointer elements below fetches entries by index up to
                // this size.
                ASSERT_EQ(f.type->array->size(member), s.arraySize);
                if (f.type->element->kind == FieldKind::Pointer) {
                    for (std::size_t e = 0; e < s.arraySize; ++e) {
                        // The const_cast is needed because at() takes a mutable address. The
                        // object was created non-const a few lines up, so casting the constness
                        // away is allowed, and the entry is only looked at. A null entry, as left
                        // by an unregistered action name, gives a false reference here.
                        EXPECT_TRUE(engine::Deref(*f.type->element, f.type->array->at(const_cast<void*>(member), e)))
                            << "entry " << e;
                    }
                }
            } else if (f.Kind() == FieldKind::Pointer) {
                // Resolves the pointer to the object and its dynamic type. That is why propsAction
                // is expected as PropsSpringboardAction although the field is declared as a
                // PropsAction.
                engine::ObjectRef ref = engine::Deref(*f.type, member);
                ASSERT_TRUE(ref);
                EXPECT_EQ(ref.type->name, s.pointee);
            } else {
                // Variant equality requires the same alternative as well as the same value, so an
                // integer field that came back as a double would fail here even if the numbers
                // agreed.
                EXPECT_EQ(f.Get(obj.get()), s.scalar) << "got " << Show(f.Get(obj.get()));
            }
        }
    }
}

// Reads the three places where actions occur, in a behaviour, a gun and a prop, and checks which
// class each "type" text produced. An unusable "type" never fails the read: it leaves a null, and
// code that walks the lists has to test for it.
TEST(RecordSamples, ActionListsBuildTheNamedClasses) {
    // Fifteen entries with registered names, then one with an unknown name and one without any.
    // Enum members are written by name in some entries and by number in others, as in
    // "wayType":"Front" beside "moveType":1.
    const char* text = R"({"id":9,"duration":5000,"distance":12.5,"actions":[
        {"type":"EnterAction","time":0,"duration":100,"position":[1,2,3]},
        {"type":"MonsterMoveAction","time":0,"speed":[2,4],"wayType":"Front","moveType":1,"pathType":"Curve"},
        {"type":"DefenseWalkAction","time":10,"effectId":14,"effectTime":3000,"hpRatio":0.5},
        {"type":"MonsterEnterAction","time":10,"prefab":"e100001","height":8},
        {"type":"ResetAction","time":20,"intervalMin":1000,"intervalMax":2000},
        {"type":"IdleTurnAction","time":20,"intervalMin":500,"turnTime":300,"maxCount":3},
        {"type":"SearchEnemyAction","time":30,"radius":6,"moveSpeed":4},
        {"type":"SpawnPositionAction","time":30,"minOffset":[-1,0,5],"maxOffset":[1,0,8],"angle":180},
        {"type":"AttackAction","time":40,"attackType":"Jump","count":3},
        {"type":"MonsterHorizontalMoveAction","time":40,"walkTime":[500,900],"wayType":3},
        {"type":"JumpAction","time":50,"jumpDistance":6,"gravity":-20},
        {"type":"MonsterFeatureCameraAction","time":50,"position":[0,2,4],"angle":[10,180,0]},
        {"type":"TurnDownAction","time":60,"cutHpRatio":0.3,"backAnimationId":9},
        {"type":"SummonAction","time":60,"triggerHp":0.5,"summonId":3,"summonCount":2},
        {"type":"AttackReadyAction","time":70,"backSpeed":5,"backDuration":400},
        {"type":"Unknown","time":80},
        {"time":90}
    ]})";
    ZanGame::BehaviorData data;
    auto status = engine::json::Read(text, data, &ActionSettings());
    ASSERT_TRUE(status) << status.ToString();
    // Null entries count too. The list keeps its length and order, so index 8 of the text is still
    // index 8 here, which the checks by position below rely on.
    ASSERT_EQ(data.actions.size(), 17u);
    const char* classes[] = {"EnterAction",         "MonsterMoveAction", "DefenseWalkAction",
                             "MonsterEnterAction",  "ResetAction",       "IdleTurnAction",
                             "SearchEnemyAction",   "SpawnPositionAction", "AttackAction",
                             "MonsterHorizontalMoveAction", "JumpAction", "MonsterFeatureCameraAction",
                             "TurnDownAction",      "SummonAction",      "AttackReadyAction"};
    for (std::size_t i = 0; i < std::size(classes); ++i) {
        ASSERT_NE(data.actions[i], nullptr) << i;
        // typeid on a dereferenced pointer to a polymorphic class gives the dynamic type, so the
        // lookup finds the class that was really built. The null check two lines up has to come
        // first, as typeid throws std::bad_typeid for a null pointer.
        const TypeInfo* t = engine::TypeRegistry::Find(typeid(*data.actions[i]));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, classes[i]);
        EXPECT_EQ(data.actions[i]->type, classes[i]);  // the "type" member also fills the field
    }
    EXPECT_EQ(data.actions[15], nullptr);  // unregistered name
    EXPECT_EQ(data.actions[16], nullptr);  // no "type"
    auto move = std::dynamic_pointer_cast<ZanGame::MonsterMoveAction>(data.actions[1]);
    // Read from the text "Front", while moveType in the next check came from the number 1, which
    // is Target.
    EXPECT_EQ(move->wayType, ZanGame::EMonsterMoveWayType::Front);
    EXPECT_EQ(move->moveType, ZanGame::EMonsterMoveType::Target);
    EXPECT_EQ(move->pathType, ZanGame::EMonsterMovePathType::Curve);
    EXPECT_EQ(move->speed, (std::vector<float>{2, 4}));
    auto idle = std::dynamic_pointer_cast<ZanGame::IdleTurnAction>(data.actions[5]);
    EXPECT_EQ(idle->intervalMin, 500);  // inherited from ResetAction
    EXPECT_EQ(idle->maxCount, 3);
    auto attack = std::dynamic_pointer_cast<ZanGame::AttackAction>(data.actions[8]);
    EXPECT_EQ(attack->attackType, ZanGame::EAttackType::Jump);
    EXPECT_EQ(attack->time, 40);

    // Gun timelines: an unregistered, missing or non-string "type" leaves a null entry.
    ZanGame::DefaultGunInfo gun;
    // The last entry names a class that is registered, but under BehaviorAction. Names are looked
    // up for the element type of the list, here GunAction, so it ends as null just like the
    // unknown name, the missing "type" and the numeric one.
    status = engine::json::Read(
        R"({"id":2,"actions":[{"type":"RayBulletAction","time":100,"chargeAnimation":3,"flySpeed":80},
            {"type":"Unknown"},{"foo":1},{"type":3},{"type":"AttackAction"}]})",
        gun, &ActionSettings());
    ASSERT_TRUE(status) << status.ToString();
    ASSERT_EQ(gun.actions.size(), 5u);
    auto ray = std::dynamic_pointer_cast<ZanGame::RayBulletAction>(gun.actions[0]);
    // The cast gives null for any other class, so it checks the type as well as the presence of
    // the entry, and must pass before the members are read.
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->time, 100);
    EXPECT_EQ(ray->chargeAnimation, 3);
    EXPECT_FLOAT_EQ(ray->flySpeed, 80.0f);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(gun.actions[i], nullptr) << i;  // a behaviour action too

    // Props parameters: the springboard.
    ZanGame::PropsInfo board;
    // The two "type" members are unrelated: the outer 7 is the EPropsType number for Springboard,
    // the inner text selects the action class. The name "springboard" is the one from
    // kActionNames, not the class name.
    status = engine::json::Read(
        R"({"id":7,"type":7,"propsAction":{"type":"springboard","upForce":12.5,"upForceDuration":300,"stuntId":1}})",
        board, &ActionSettings());
    ASSERT_TRUE(status) << status.ToString();
    auto spring = std::dynamic_pointer_cast<ZanGame::PropsSpringboardAction>(board.propsAction);
    ASSERT_NE(spring, nullptr);
    EXPECT_FLOAT_EQ(spring->upForce, 12.5f);
    EXPECT_EQ(spring->upForceDuration, 300);
    EXPECT_EQ(spring->stuntId, 1);
    EXPECT_EQ(board.type, ZanGame::EPropsType::Springboard);
}

// ---- enumerations -----------------------------------------------------------------------

struct EnumLayout {
    // A plain function pointer lets enumerations of different types share one table. The info
    // object is fetched only when the test calls it, not while the table is being initialized.
    const engine::EnumInfo& (*info)();
    const char* entries;  // "Name=value ..."
};

// Wraps the library call in a function of exactly the signature that EnumLayout stores, so that
// its address can be taken for each enumeration.
template <class E>
const engine::EnumInfo& EnumOf() {
    return engine::EnumInfoOf<E>();
}

// Names and numbers both reach the data files, so either may be used in existing data; renumbering
// or respelling an entry changes how it is read. Spellings such as Noraml are the declared ones:
// EGunType has Noraml=0, while EGunShootType has Normal=0. Pieces of a joined literal need a space
// at the end, as in kRecords.
const EnumLayout kEnums[] = {
    {&EnumOf<ZanGame::EBulletMoveType>, "Straight=1 Curves=2 Track=3 Position=4"},
    {&EnumOf<ZanGame::EBulletShapeType>, "Box=1 Circle=2"},
    {&EnumOf<ZanGame::EBulletWayType>, "Left=1 Right=2"},
    {&EnumOf<ZanGame::EBulletType>, "Normal=1 Laser=2"},
    {&EnumOf<ZanGame::EBulletDistance>, "Show=0 DontShow=1"},
    {&EnumOf<ZanGame::EDefaultEquipmentType>, "Parts=1 Skill=2 Attribute=3"},
    {&EnumOf<ZanGame::EItemQuality>, "Gray=1 Green=2 Blue=3 Purple=4 Orange=5 Yellow=6"},
    {&EnumOf<ZanGame::EGunType>, "Noraml=0 Submachine=1 Rifle=2 Scatter=3"},
    {&EnumOf<ZanGame::EGunShootType>, "Normal=0 ShootMoment=1"},
    {&EnumOf<ZanGame::EEffectType>,
     "Damage=1 SpeedUp=2 Invincible=3 IncAttribute=4 ShootMoment=5 IncFixedAttribute=6 ContinueDamage=7 "
     "MonsterRepel=8 MonsterHeadArea=9 NeuroVirus=10 MonsterRelativeForce=11"},
    {&EnumOf<ZanGame::EParticleParent>, "Noraml=0 Root=1 Target=2 Attacker=3 CharacterMainMountPoint=4"},
    {&EnumOf<ZanGame::EEffectRelationType>,
     "Coexist=1 OverlayId=2 OverlayType=3 OverlayGroup=4 ReplaceId=5 ReplaceType=6 ReplaceGroup=7"},
    {&EnumOf<ZanGame::EAttributeTarget>, "Noraml=0 Character=1 Role=2 Gun=3"},
    {&EnumOf<ZanGame::EAttributeType>,
     "Hp=1 MaxHp=2 Damage=3 ColliderDamage=4 Defence=5 Bullet=6 Currency=7 Speed=8 SwingSpeed=9 "
     "MagazineCapacity=10 ChargeTime=11 ShootTime=12 HeadshotDamage=13 CriticalDamage=14 RecoilAngle=15 "
     "TurnAngleTime=16 ShootDistance=17 HitAngle=18 HitCount=19 CriticalRate=20 OpposeRate=21 HitRate=22 "
     "DodgeRate=23 DamageSpeed=24 ReductionPropsDamageFactor=25 ItemExplodeRate=26 PickUpDollarRate=27 "
     "ReductionMonsterDamageFactor=28 DollarReduceConsume=29"},
    {&EnumOf<ZanGame::EQualityLevel>, "None=0 Low=1 High=2 Ultra=3"},
    {&EnumOf<ZanGame::EHitType>, "Repel=1"},
    {&EnumOf<ZanGame::EMapPreloadJsonType>, "Animation=1 Behavior=2"},
    {&EnumOf<ZanGame::EMonsterType>, "Boss=1 Small=2 Dog=3 Tufu=4 OilDrum=5 Summon=6"},
    {&EnumOf<ZanGame::EMonsterRepel>, "Disable=0 Enable=1"},
    {&EnumOf<ZanGame::EPropsType>,
     "Currency=1 Magazine=2 Nitrogen=3 Obstacles=4 Medical=5 ShootMoment=6 Springboard=7"},
    {&EnumOf<ZanGame::EMapRoadType>,
     "Intro=1 ShootMoment=2 ShootMomentLoop=3 DollarParkour=4 DodgeParkour=5 SprintParkour=6 RewardsParkour=7"},
    {&EnumOf<ZanGame::ESkillType>,
     "GroundShockWave=1 ShootMomentHitMonsterDead=2 ShootMomentHitMonster=3 AddEffect=4 ShootMomentLastBullet=5 "
     "ColliderObstacles=6 ColliderMonster=7 CharacterHp=8 ShootMomentHitSameMonster=9"},
    {&EnumOf<ZanGame::EShootMomentType>, "End=0 Continue=1"},
    {&EnumOf<ZanGame::ECharacterStuntType>, "ShockWave=1 FlyRoll=2"},
    {&EnumOf<ZanGame::ECharacterStateType>, "Idle=1 Other=2"},
    {&EnumOf<ZanGame::EObjectsType>, "Props=1 Monster=2"},
    {&EnumOf<ZanGame::EMonsterMoveWayType>, "Random=0 Front=1 Back=2 Left=3 Right=4 Count=5"},
    {&EnumOf<ZanGame::EMonsterMoveType>, "Normal=0 Target=1"},
    {&EnumOf<ZanGame::EMonsterMovePathType>, "Straight=0 Curve=1"},
    {&EnumOf<ZanGame::EAttackType>, "Normal=0 Jump=1"},
};

// Compares entry by entry in declaration order, so inserting a value in the middle fails even if
// all the old numbers are kept. Adding a value at the end also fails, by the count, until the
// table is extended.
TEST(RecordEnums, DeclaredNamesAndValues) {
    for (const EnumLayout& layout : kEnums) {
        const engine::EnumInfo& info = layout.info();
        SCOPED_TRACE(std::string(info.name));
        std::istringstream in(layout.entries);
        std::string item;
        std::vector<std::pair<std::string, long long>> want;
        while (in >> item) {
            auto eq = item.find('=');
            // "Track=3" becomes the pair Track and 3. std::stoll throws when no number follows the
            // sign, so a malformed item stops the test rather than passing as zero.
            want.emplace_back(item.substr(0, eq), std::stoll(item.substr(eq + 1)));
        }
        ASSERT_EQ(info.entries.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(info.entries[i].name, want[i].first);
            EXPECT_EQ(info.entries[i].value, want[i].second) << want[i].first;
        }
    }
}

TEST(RecordEnums, ReadByNameOrNumber) {
    struct Case {
        const char* type;
        const char* field;
        // Inserted into the object as it stands, so a name carries its own JSON quotes and a
        // number has none.
        const char* json;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"BulletInfo", "moveType", R"("Track")", 3},
        {"BulletInfo", "moveType", R"("track")", 3},  // any letter case
        {"BulletInfo", "moveType", "4", 4},
        {"BulletInfo", "shapeType", "1", 1},
        {"BulletInfo", "moveType", "9", 9},  // a value without a declared name is kept
        {"EffectInfo", "attributeGunType", R"("Noraml")", 0},
        {"EffectInfo", "attributeType", R"("DollarReduceConsume")", 29},
        {"EffectInfo", "relationType", "6", 6},
        {"DefaultGunInfo", "shootType", R"("ShootMoment")", 1},
        {"MonsterInfo", "tetanic", R"("ENABLE")", 1},
        {"GraphicsDeviceInfo", "qualityLevel", R"("None")", 0},
        {"SpawnMonsterInfo", "type", R"("Continue")", 1},
        {"MonsterMoveAction", "wayType", R"("Right")", 4},
        {"ObjectsDataInfo", "type", "2", 2},
        {"AnimationStateData", "type", R"("Other")", 2},
        {"MapPreloadInfo", "type", R"("Behavior")", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.json);
        const TypeInfo* info = FindType(c.type);
        ASSERT_NE(info, nullptr);
        std::shared_ptr<void> obj = info->Create();
        // Builds an object with this single member, for example {"moveType":4}. The other fields
        // play no part in the check.
        std::string json = std::string("{\"") + c.field + "\":" + c.json + "}";
        // No settings are passed, since none of these objects contains a polymorphic member.
        // MonsterMoveAction is itself an action but is read here as a known type, so no "type"
        // name has to be resolved.
        auto status = engine::json::ReadRecord(json, *info, obj.get());
        ASSERT_TRUE(status) << status.ToString();
        // Get returns enum values as std::int64_t, which is why Case::expected has that type. For
        // moveType 9 the raw number must come back although no entry is declared for it, so code
        // using these enums may meet undeclared values.
        EXPECT_EQ(info->FindExact(c.field)->Get(obj.get()), FieldValue(c.expected));
    }
    // A name that is not declared is an error with the member path.
    ZanGame::BulletInfo bullet;
    // Numbers and names are treated differently: 9 was accepted above without a declared name, but
    // an unknown name has no number to store and fails the read.
    auto status = engine::json::Read(R"({"moveType":"Sideways"})", bullet);
    EXPECT_FALSE(status);
    EXPECT_NE(status.ToString().find("moveType"), std::string::npos) << status.ToString();
}

// ---- member names ---------------------------------------------------------------------

TEST(RecordMembers, MatchedWithoutLetterCaseUnknownIgnored) {
    ZanGame::GunInfo gun;
    // Mixes upper, lower and camel case in the member names and adds two unknown members, an array
    // and an object. Both must be skipped as a whole, with their contents, for the read to
    // succeed.
    auto status = engine::json::Read(
        R"({"ID":3,"Damage":5,"MAGAZINECAPACITY":30,"shootdistance":45.5,"DefaultInfoId":2,"unknownMember":[1,2],
            "alsoUnknown":{"x":1}})",
        gun);
    ASSERT_TRUE(status) << status.ToString();
    EXPECT_EQ(gun.id, 3);
    EXPECT_EQ(gun.damage, 5);
    EXPECT_EQ(gun.magazineCapacity, 30);
    EXPECT_FLOAT_EQ(gun.shootDistance, 45.5f);
    EXPECT_EQ(gun.defaultInfoId, 2);
    EXPECT_EQ(gun.defaultInfo, nullptr);  // links are not in the file

    // Fields that the data spells with a capital letter take the lower-case spelling too.
    ZanGame::ItemUpgradeInfo upgrade;
    // The reverse direction of the check above: the record spells Level and Power with capitals
    // and the input does not. Matching has to ignore case on both sides.
    ASSERT_TRUE(engine::json::Read(R"({"level":4,"power":120,"gunid":2})", upgrade));
    EXPECT_EQ(upgrade.Level, 4);
    EXPECT_EQ(upgrade.Power, 120);
    EXPECT_EQ(upgrade.gunId, 2);

    ZanGame::GameConstInfo tuning;
    // The record has CharacterTurnAirMaxZ next to characterTurnAirMaxY, and the input uses the
    // lower-case form for Z. HEADSHOTDURATION also shows that a value in the file replaces the
    // fixed default of 10000.
    ASSERT_TRUE(engine::json::Read(R"({"characterTurnAirMaxZ":12.5,"HEADSHOTDURATION":8000})", tuning));
    EXPECT_FLOAT_EQ(tuning.CharacterTurnAirMaxZ, 12.5f);
    EXPECT_EQ(tuning.headshotDuration, 8000);

    // A member of the wrong JSON type is an error, not a silent default.
    ZanGame::MapInfo map;
    // Text in an integer field fails the read, in contrast to enum fields, where text is looked up
    // as a name.
    EXPECT_FALSE(engine::json::Read(R"({"mapRoadId":"one"})", map));
    // A fraction is rejected as well; 1.5 is not rounded or cut to 1, so a wrong id cannot point
    // quietly at another road.
    EXPECT_FALSE(engine::json::Read(R"({"mapRoadId":1.5})", map));
}

// A change made through one copy is visible through all the others. Code that wants to alter a
// linked record for one gun only has to clone that record first.
TEST(RecordMembers, RecordsAreSharedNotCopiedThroughLinks) {
    // Links and action lists hold shared records: copying a record shares them.
    auto def = std::make_shared<ZanGame::DefaultGunInfo>();
    def->actions.push_back(std::make_shared<ZanGame::LaunchBulletAction>());
    ZanGame::GunInfo gun;
    gun.defaultInfo = def;
    // The memberwise copy takes another reference to the same DefaultGunInfo; neither it nor its
    // action list is duplicated.
    ZanGame::GunInfo copy = gun;
    EXPECT_EQ(copy.defaultInfo.get(), def.get());
    EXPECT_EQ(copy.defaultInfo->actions[0].get(), def->actions[0].get());
    // The three owners are def itself, gun.defaultInfo and copy.defaultInfo. A deep copy would
    // leave the count at 2, and a link that did not own its record would lower it as well.
    EXPECT_EQ(def.use_count(), 3);
}

}  // namespace
