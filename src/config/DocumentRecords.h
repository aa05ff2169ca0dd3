#pragma once
// Data documents read per run through the configuration store's document cache:
// animation state files and road segment object lists. (Behaviour timelines, which hold
// polymorphic actions, are in ActionRecords.h.)

#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigEnums.h"
#include "config/InfoData.h"
#include "engine/core/Reflection.h"

namespace ZanGame {

// One timed entry of an animation state.
struct AnimationSequence {
    std::int32_t time = 0;        // ms after entering the state
    std::int32_t blendTime = 0;   // read, but every entry cross-fades over a fixed time
    std::int32_t offsetTime = 0;  // ms into the animation
    std::string animationName;       // animator state on the base layer; empty plays nothing
    std::string blendAnimationName;  // animator state on the blend layer; empty: no blend
    std::string blendLayerName;
};
ZAN_RECORD(AnimationSequence, time, blendTime, offsetTime, animationName, blendAnimationName, blendLayerName)

// One animation state. An animation state file ("Config/Animation/" + name + ".json.txt")
// is a JSON array of these; `id` is unique within the file.
struct AnimationStateData : InfoData {
    std::vector<AnimationSequence> animations;  // in ascending `time`
    ECharacterStateType type{};
    std::int32_t duration = 0;  // recomputed at every entry into the state
    bool isGetTime = false;     // the duration is the first entry's clip length
    std::int32_t fixedTime = 0;
};
ZAN_RECORD_DERIVED(AnimationStateData, InfoData, animations, type, duration, isGetTime, fixedTime)

// One object of a road segment's object list.
struct ObjectsDataInfo : InfoData {
    EObjectsType type = EObjectsType::Props;
    std::int32_t objectId = 0;    // a PropsInfo id, or the EMonsterType of a monster
    std::vector<float> position;  // x, y, z in the segment's local space
    std::vector<float> angle;     // Euler degrees x, y, z
};
ZAN_RECORD_DERIVED(ObjectsDataInfo, InfoData, type, objectId, position, angle)

// A road segment's object list: "Config/" + the segment's prefab + ".json.txt", a JSON
// array of these of which the first is used. It has no id.
struct MapRoadObjectsInfo {
    std::vector<ObjectsDataInfo> props;  // in spawn order
};
ZAN_RECORD(MapRoadObjectsInfo, props)

}  // namespace ZanGame
