/*
 * Lays out a text box and a button afresh on each GUI pass, with the typed text carried from one
 * pass to the next in `_scriptInput`.
 */
#include "presentation/widgets/DebugWidgets.h"

#include "engine/core/Rect.h"
#include "engine/render/Screen.h"

namespace ZanGame {

void GameDebugger::OnGUI() {
    engine::GUILayout::BeginArea(engine::Rect(0.0f, 0.0f, static_cast<float>(engine::Screen::Width()),
                                              static_cast<float>(engine::Screen::Height())));
    _scriptInput = engine::GUILayout::TextArea(_scriptInput);
    engine::GUILayout::Button("Execute");  // the console runs nothing
    engine::GUILayout::EndArea();
}

}  // namespace ZanGame
