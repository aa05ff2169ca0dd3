#pragma once
// The script component on the root of a confirm dialog: one message, a confirm and a
// cancel button. A press runs that button's callback (when set) and closes the dialog;
// the other callback never runs. Main thread only.
//
// Children looked up below its own object: "Bg/Des" (Text, the message),
// "Bg/ConfirmBtn" and "Bg/CancelBtn" (Buttons).

#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class ComfirmTipsView : public engine::ScriptComponent {
public:
    using Callback = std::function<void()>;

    engine::Handle<engine::Text> mDesText;
    engine::Handle<engine::Button> mComfirmBtn;
    engine::Handle<engine::Button> mCancelBtn;
    Callback mConfirmCb;
    Callback mCancelCb;

    // Sets the message and stores both callbacks (either may be empty), replacing any
    // stored before.
    void ShowTips(const std::string& msg, Callback confirmCb, Callback cancelCb);

    // The click handlers of the two buttons.
    void OnClickComfirm();
    void OnClickCancel();

    // Destroys the dialog's scene object (at the end of the frame).
    void CloseView();

    // True once a button has been pressed: later presses before the removal are ignored.
    bool IsClosing() const { return closing_; }

    void Awake() override;
    void OnDestroy() override;

private:
    // Finds the children and binds the buttons; once.
    void Bind();
    void Press(const Callback& callback, const char* which);

    bool bound_ = false;
    bool closing_ = false;
};

ZAN_COMPONENT(ComfirmTipsView, engine::ScriptComponent)
