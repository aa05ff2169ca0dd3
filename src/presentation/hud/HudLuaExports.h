#pragma once
// The export area "hud": the combat HUD and its gun switch panel as the scripts see them.

namespace ZanGame {

void RegisterHudLuaExports();

}  // namespace ZanGame
