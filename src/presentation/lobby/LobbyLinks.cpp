/*
 * Stores one replaceable callback in a function-local static and calls it on each request, so the
 * panel is not cached.
 */
#include "presentation/lobby/LobbyLinks.h"

#include <utility>

namespace ZanGame {

namespace {

LobbyLinks::PanelSource& Source() {
    static LobbyLinks::PanelSource source;
    return source;
}

}  // namespace

void LobbyLinks::SetUI3DPanelSource(PanelSource source) { Source() = std::move(source); }

engine::SceneObject* LobbyLinks::UI3DPanel() { return Source() ? Source()() : nullptr; }

}  // namespace ZanGame
