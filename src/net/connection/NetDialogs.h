#pragma once
// The one dialog the game-server connection shows: the disconnect dialog
// (ComfirmTipsUtils::ShowDisconnectTips). The connection calls it through
// this hook so that it does not depend on how the dialogs are built; the default
// shows the dialog through ComfirmTipsUtils, and tests install a recorder.
//
//     NetDialogs::SetShowDisconnectTips([&] { ++dialogs; });   // tests
//     NetDialogs::SetShowDisconnectTips({});                   // back to the default
//
// Main thread only.

#include <functional>

namespace ZanGame {

class NetDialogs {
public:
    // Shows the disconnect dialog (at most one at a time; the dialogs see to that).
    static void ShowDisconnectTips();
    // Replaces what ShowDisconnectTips does; an empty function restores the default.
    static void SetShowDisconnectTips(std::function<void()> show);
};

}  // namespace ZanGame
