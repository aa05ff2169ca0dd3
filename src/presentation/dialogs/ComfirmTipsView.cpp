/*
 * Connects the dialog's text and two buttons to the callbacks given by ShowTips. Both Awake and
 * ShowTips lead to Bind, so the children are ready whichever comes first. A click goes through
 * Press, which lets one press through, runs a copy of its callback and then calls CloseView, with
 * closing_ blocking further presses until the object is gone.
 */
#include "presentation/dialogs/ComfirmTipsView.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

void ComfirmTipsView::Awake() { Bind(); }

void ComfirmTipsView::Bind() {
    // A second pass would subscribe both handlers again and repeat the errors for missing
    // children.
    if (bound_) return;
    bound_ = true;
    engine::SceneObject* self = Owner();
    engine::SceneObject* des = self->Find("Bg/Des");
    engine::SceneObject* ok = self->Find("Bg/ConfirmBtn");
    engine::SceneObject* cancel = self->Find("Bg/CancelBtn");
    // A missing child leaves an empty handle, and the remaining parts still work; each later use
    // tests its handle first.
    mDesText = des ? des->GetComponent<engine::Text>() : nullptr;
    mComfirmBtn = ok ? ok->GetComponent<engine::Button>() : nullptr;
    mCancelBtn = cancel ? cancel->GetComponent<engine::Button>() : nullptr;
    if (!mDesText) engine::Log::Error("ComfirmTipsView: no text at \"Bg/Des\" in {0}", self->Name());
    if (mComfirmBtn) {
        mComfirmBtn->onClick.Add(engine::Delegate<void()>(this, &ComfirmTipsView::OnClickComfirm));
    } else {
        engine::Log::Error("ComfirmTipsView: no button at \"Bg/ConfirmBtn\" in {0}", self->Name());
    }
    if (mCancelBtn) {
        mCancelBtn->onClick.Add(engine::Delegate<void()>(this, &ComfirmTipsView::OnClickCancel));
    } else {
        engine::Log::Error("ComfirmTipsView: no button at \"Bg/CancelBtn\" in {0}", self->Name());
    }
}

// Removal needs a delegate made from the same object and method as the one added in Bind.
void ComfirmTipsView::OnDestroy() {
    // The buttons may outlive this component when only the component is removed.
    if (mComfirmBtn) mComfirmBtn->onClick.Remove(engine::Delegate<void()>(this, &ComfirmTipsView::OnClickComfirm));
    if (mCancelBtn) mCancelBtn->onClick.Remove(engine::Delegate<void()>(this, &ComfirmTipsView::OnClickCancel));
}

void ComfirmTipsView::ShowTips(const std::string& msg, Callback confirmCb, Callback cancelCb) {
    Bind();
    if (mDesText) mDesText->SetText(msg);
    mConfirmCb = std::move(confirmCb);
    mCancelCb = std::move(cancelCb);
}

void ComfirmTipsView::OnClickComfirm() { Press(mConfirmCb, "confirm"); }

void ComfirmTipsView::OnClickCancel() { Press(mCancelCb, "cancel"); }

void ComfirmTipsView::Press(const Callback& callback, const char* which) {
    // The dialog is removed at the end of the frame; a second press in the same frame
    // (either button) must not run a second callback.
    if (closing_) return;
    closing_ = true;
    Callback cb = callback;  // the callback may replace the stored ones
    if (cb) {
        // Exceptions stop here so that CloseView is still reached; otherwise closing_ would stay
        // set on a dialog that remains open and ignores its buttons.
        try {
            cb();
        } catch (const std::exception& e) {
            engine::Log::Error("ComfirmTipsView: the {0} callback failed: {1}", which, e.what());
        } catch (...) {
            engine::Log::Error("ComfirmTipsView: the {0} callback failed", which);
        }
    }
    CloseView();
}

void ComfirmTipsView::CloseView() {
    // Set here as well, for a close that comes from code and not from a button: clicks later in
    // that frame are then ignored.
    closing_ = true;
    engine::Object::Destroy(Owner());
}
