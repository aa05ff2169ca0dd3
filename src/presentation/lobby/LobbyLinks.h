#pragma once
// Where the lobby showcase finds the application object's 3D panel (the wiring installs
// the source at start-up; without one there is no panel). Main thread only.

#include <functional>

#include "engine/core/SceneObject.h"

namespace ZanGame {

class LobbyLinks {
public:
    using PanelSource = std::function<engine::SceneObject*()>;

    static void SetUI3DPanelSource(PanelSource source);
    // The lobby's 3D panel, or null.
    static engine::SceneObject* UI3DPanel();
};

}  // namespace ZanGame
