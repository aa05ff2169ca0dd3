#pragma once
// SettlementData: the run result the HUD hands to the scripts at game over.

#include <cstdint>

#include "engine/core/Reflection.h"
#include "entity/GameStatus.h"

namespace ZanGame {

struct SettlementData {
    std::int32_t code = 0;  // 1 for a settled run
    EGameResult result = EGameResult::Normal;
    std::int32_t goldCount = 0;         // currency of the run
    std::int32_t monsterDeadCount = 0;  // monsters killed
};
ZAN_RECORD(SettlementData, code, result, goldCount, monsterDeadCount)

}  // namespace ZanGame
