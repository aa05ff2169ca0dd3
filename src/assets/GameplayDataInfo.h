#pragma once
// The start data of a combat run: filled by the scripts, handed to the combat resource
// loader and the combat host, copied by value.

#include <cstdint>
#include <vector>

#include "engine/core/Reflection.h"

namespace ZanGame {

struct GameplayDataInfo {
    std::int32_t levelId = 0;  // the MapInfo id
    std::int32_t characterId = 0;
    std::int32_t characterLv = 0;
    std::int32_t roleId = 0;
    std::vector<std::int32_t> gunIds;
    std::vector<std::int32_t> equipments;
    bool isEffectRoad = false;
    std::int32_t currentHp = 0;
    std::vector<std::int32_t> items;
};
ZAN_RECORD(GameplayDataInfo, levelId, characterId, characterLv, roleId, gunIds, equipments, isEffectRoad, currentHp,
           items)

}  // namespace ZanGame
