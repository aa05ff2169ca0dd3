#pragma once
// Where the asset layer's long-running routines run and which object its long-lived
// roots hang under.
//
// The application object installs its script component at start-up; the combat loader
// and the loading service then run their routines on it, and the scene-object pool puts
// its root under its object:
//
//     AssetHost::Install(appComponent);
//     AssetHost::RoutineHost()->StartRoutine(...);
//
// Until something is installed (or after the installed component is gone), RoutineHost()
// makes a host of its own: the object "AssetRoutineHost", kept across scene loads.

#include "engine/core/ScriptComponent.h"
#include "engine/core/SceneObject.h"

namespace ZanGame {

class AssetHost {
public:
    // Null uninstalls.
    static void Install(engine::ScriptComponent* host);
    // The installed component while it lives, else the fallback host (created on demand).
    // Null only when no host can be made.
    static engine::ScriptComponent* RoutineHost();
    // The installed component's object while it lives, else null (the fallback host does
    // not count: nothing parents itself under it).
    static engine::SceneObject* AppObject();
};

}  // namespace ZanGame
