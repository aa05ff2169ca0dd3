#pragma once
// Two developer widgets:
// - GameDebugger: on each immediate-mode GUI pass, one area over the whole screen holding
//   a multi-line text field that edits `_scriptInput` and a button "Execute". Pressing
//   the button does nothing: the console never runs the text it holds.
// - FPSCounter: a marker component without behaviour.
// Main thread only.

#include <string>

#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/ImmediateGui.h"

namespace ZanGame {

class GameDebugger : public engine::ScriptComponent, public engine::ImmediateGuiReceiver {
public:
    std::string _scriptInput;

    void OnGUI() override;
};
ZAN_COMPONENT(GameDebugger, engine::ScriptComponent)

}  // namespace ZanGame

class FPSCounter : public engine::ScriptComponent {};
ZAN_COMPONENT(FPSCounter, engine::ScriptComponent)
