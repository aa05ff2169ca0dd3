/*
 * Empties every event of both forwarders at destruction, so the events no longer hold on to the
 * handlers subscribed to them.
 */
#include "presentation/lua/ContactForwarders.h"

namespace ZanGame {

void MouseHandler::OnDestroy() {
    MouseDown.Clear();
    MouseDrag.Clear();
    MouseEnter.Clear();
    MouseExit.Clear();
    MouseOver.Clear();
    MouseUp.Clear();
    MouseUpAsButton.Clear();
}

void CollisionHandler::OnDestroy() {
    CollisionEnter.Clear();
    CollisionExit.Clear();
    CollisionStay.Clear();
}

}  // namespace ZanGame
