#pragma once
// The combat HUD's place in the program: RegisterHudParts puts the HP utility and the
// HP bar countdown into their world positions and installs the binder that gives the
// pooled HUD's "UIView" its CombatView; RegisterHudComponents registers the HUD's
// components by name for templates. Both are called once at start-up.

namespace ZanGame {

void RegisterHudParts();
bool RegisterHudComponents();

}  // namespace ZanGame
