#pragma once
// Registers the lobby showcase components (UI3DCamera, MainCharacterMove, DoorBreakCheck,
// ObjectSplitMono) with the component registry under their class names. Safe to call
// more than once.

namespace ZanGame {

bool RegisterLobbyComponents();

}  // namespace ZanGame
