/*
 * Empties the forwarders' subscriber lists and callbacks on destruction, so that the component
 * stops holding on to the script functions behind them.
 */
#include "presentation/lua/PointerForwarders.h"

namespace ZanGame {

void PointerHandler::OnDestroy() {
    PointerClick.Clear();
    PointerDown.Clear();
    PointerUp.Clear();
    PointerEnter.Clear();
    PointerExit.Clear();
}

void DragDropHandler::OnDestroy() {
    BeginDrag.Clear();
    Drag.Clear();
    EndDrag.Clear();
    Drop.Clear();
}

void SelectHandler::OnDestroy() {
    Select.Clear();
    UpdateSelected.Clear();
    Deselect.Clear();
}

}  // namespace ZanGame

namespace MirGame {

// A null assignment leaves each std::function empty, which Call checks before invoking.
void UIDragEventHandler::OnDestroy() {
    lfOnBeginDrag = nullptr;
    lfOnEndDrag = nullptr;
    lfOnPointerDrag = nullptr;
}

}  // namespace MirGame
