#pragma once
// Puts the status rules into their world positions: StatusUtility, SkillUtility,
// SettlementUtility and StatusSystem. Called once at start-up, before the first run
// (WorldParts::Reset empties the positions again).

namespace ZanGame {

void RegisterStatusParts();

}  // namespace ZanGame
