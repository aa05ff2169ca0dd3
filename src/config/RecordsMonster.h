#pragma once
// Configuration records of monsters, their growth, shoot-moment waves and chasers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigEnums.h"
#include "config/InfoData.h"
#include "config/NullableList.h"
#include "engine/core/Reflection.h"

namespace ZanGame {

// "Config/MonsterGrowInfo.json.txt": a monster's stats per level.
struct MonsterGrowInfo : InfoData {
    std::int32_t damage = 0;
    std::int32_t maxHp = 0;
    std::int32_t damageInterval = 0;  // attack interval
    std::int32_t defence = 0;
    std::int32_t speed = 0;
    float hitRate = 0;
    float opposeRate = 0;
    std::int32_t monsterLevel = 0;  // the level this row stands for
};
ZAN_RECORD_DERIVED(MonsterGrowInfo, InfoData, damage, maxHp, damageInterval, defence, speed, hitRate, opposeRate,
                   monsterLevel)

// "Config/MonsterInfo.json.txt": a monster kind.
struct MonsterInfo : InfoData {
    float hpBarOffsetY = 0;
    std::string nameId;
    EMonsterType type{};
    EMonsterRepel tetanic{};  // whether hits repel it
    std::string cutPrefab;
    std::string prefabs;       // template name
    std::string splitPrefabs;  // broken-corpse template
    std::int32_t meshSplitId = 0;
    std::string headshotPrefab;
    std::int32_t enterCollisionTime = 0;  // contact cooldown after a hit by the bike
    std::int32_t colliderEffectId = 0;
    float radius = 0;
    std::vector<float> radiusCenter;  // hit circle centre (x, y, z)
    std::string animation;            // animation state file name
    std::vector<std::string> behaviors;
    std::vector<float> attributes;
    // Road themes it is spawned on; a record without the list is spawned on every theme.
    NullableList<std::int32_t> themes;
};
ZAN_RECORD_DERIVED(MonsterInfo, InfoData, hpBarOffsetY, nameId, type, tetanic, cutPrefab, prefabs, splitPrefabs,
                   meshSplitId, headshotPrefab, enterCollisionTime, colliderEffectId, radius, radiusCenter, animation,
                   behaviors, attributes, themes)

// "Config/MeshSplitInfo.json.txt": how a dead monster's pieces fly.
struct MeshSplitInfo : InfoData {
    std::vector<float> forceX;
    std::vector<float> forceY;
    std::vector<float> forceZ;
    std::vector<float> forceTorque;
    float forceSeconds = 0;
    float dorpForce = 0;  // downward force
};
ZAN_RECORD_DERIVED(MeshSplitInfo, InfoData, forceX, forceY, forceZ, forceTorque, forceSeconds, dorpForce)

// "Config/ShootMomentMonsterInfo.json.txt": a monster group of a shoot moment.
struct ShootMomentMonsterInfo : InfoData {
    std::vector<std::int32_t> monsterIds;
    std::vector<std::int32_t> boutCount;  // monsters per wave
    std::int32_t maxLimit = 0;            // most alive at once
    std::vector<std::string> behaviors;   // timeline names
    std::int32_t maxCount = 0;            // total
    EMonsterType monsterType{};
};
ZAN_RECORD_DERIVED(ShootMomentMonsterInfo, InfoData, monsterIds, boutCount, maxLimit, behaviors, maxCount,
                   monsterType)

// "Config/SpawnMonsterInfo.json.txt": the shoot moment of a level (id = level id).
struct SpawnMonsterInfo : InfoData {
    EShootMomentType type{};  // what a won shoot moment leads to
    float characterPosX = 0;  // the bike's lane during the moment
    std::vector<std::int32_t> spawnMonsterIds;  // ShootMomentMonsterInfo groups
    std::vector<std::int32_t> maxCount;         // per group
    std::vector<std::int32_t> monsterLevel;     // per group
    std::vector<std::int32_t> parkourMonsterTypeAndLevel;  // pairs of monster type and level
    std::vector<std::int32_t> boutInterval;
    // Not in the file: filled per run from spawnMonsterIds.
    std::vector<std::shared_ptr<ShootMomentMonsterInfo>> spawnMonsterInfos;
};
ZAN_RECORD_DERIVED(SpawnMonsterInfo, InfoData, type, characterPosX, spawnMonsterIds, maxCount, monsterLevel,
                   parkourMonsterTypeAndLevel, boutInterval, spawnMonsterInfos)

// The base of the chaser groups; no table of its own.
struct MonsterFollowInfo : InfoData {
    std::int32_t max = 0;  // most chasers at once
    std::string behavior;  // behaviour timeline name
    std::vector<float> offsetPosition;    // spawn offset (x, y, z)
    std::vector<std::int32_t> boutCount;  // monsters per wave
    std::int32_t boutInterval = 0;
    std::int32_t monsterEffectId = 0;
};
ZAN_RECORD_DERIVED(MonsterFollowInfo, InfoData, max, behavior, offsetPosition, boutCount, boutInterval,
                   monsterEffectId)

// "Config/ParkourMonsterFollowInfo.json.txt": a chaser group.
struct ParkourMonsterFollowInfo : MonsterFollowInfo {
    std::vector<std::int32_t> monsterIds;  // monster kinds to spawn
};
ZAN_RECORD_DERIVED(ParkourMonsterFollowInfo, MonsterFollowInfo, monsterIds)

}  // namespace ZanGame
