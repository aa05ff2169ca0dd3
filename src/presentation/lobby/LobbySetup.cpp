/*
 * Registers the lobby's component types under fixed names and reports whether all succeeded.
 */
#include "presentation/lobby/LobbySetup.h"

#include "engine/core/ComponentRegistry.h"
#include "presentation/lobby/DoorBreakCheck.h"
#include "presentation/lobby/MainCharacterMove.h"
#include "presentation/lobby/ObjectSplitMono.h"
#include "presentation/lobby/UI3DCamera.h"

namespace ZanGame {

bool RegisterLobbyComponents() {
    using engine::ComponentRegistry;
    bool ok = ComponentRegistry::Register<UI3DCamera>("UI3DCamera");
    // Register comes before && ok, so an earlier failure does not keep the later types from being
    // registered.
    ok = ComponentRegistry::Register<MainCharacterMove>("MainCharacterMove") && ok;
    ok = ComponentRegistry::Register<DoorBreakCheck>("DoorBreakCheck") && ok;
    ok = ComponentRegistry::Register<ObjectSplitMono>("ObjectSplitMono") && ok;
    return ok;
}

}  // namespace ZanGame
