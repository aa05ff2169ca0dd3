#pragma once
// Confirm dialogs on the overlay layer of the top canvas, and the single disconnect dialog of the
// game-server connection. Main thread only.
//
//     ComfirmTipsUtils::ShowTips("Bind this account?", [] { /* yes */ }, nullptr);
//     ComfirmTipsUtils::ShowDisconnectTips();   // at most one open at a time

#include <functional>
#include <string>

namespace ZanGame {

class ComfirmTipsUtils {
public:
    using Callback = std::function<void()>;

    // Asset path of the dialog template, below the bundle resource root.
    static constexpr const char* kTemplatePath = "UIPrefabs/Common/ConfirmTipsView.prefab";

    // True from the moment a disconnect dialog is requested until one of its buttons is pressed.
    static inline bool isShowConfirmPanel = false;

    // Builds a new confirm dialog above everything else on the overlay layer. Either callback may be
    // empty; the pressed button runs its own callback (if any) and then closes the dialog.
    static void ShowTips(const std::string& msg, Callback confirmCb, Callback cancelCb);

    // Shows the disconnect dialog unless one is open already. Never blocks; any number of calls yield
    // at most one open dialog. Confirm sends EventType::FBReturn2Login, cancel quits the application;
    // either closes the dialog and allows the next one.
    static void ShowDisconnectTips();

private:
    static Callback& DisconnectConfirm();
    static Callback& DisconnectCancel();
};

}  // namespace ZanGame
