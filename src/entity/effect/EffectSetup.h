#pragma once
// Puts the timed-effect parts at their world positions: EffectUtility,
// EffectLogiceUtility, EffectSystem and EffectCreator. Called once at start-up.

namespace ZanGame {

void RegisterEffectParts();

}  // namespace ZanGame
