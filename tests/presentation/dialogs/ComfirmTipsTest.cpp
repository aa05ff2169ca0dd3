// The confirm dialog and the one-at-a-time disconnect dialog, built from the content
// pack's template on the overlay layer of the top canvas.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EventManager.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "presentation/dialogs/ComfirmTipsUtils.h"
#include "presentation/dialogs/DialogTestSupport.h"

namespace {

using ZanGame::ComfirmTipsUtils;
using ZanGame::EventManager;
using ZanGame::EventType;

// Checks the dialogs opened by ComfirmTipsUtils by pressing their buttons and watching callbacks,
// the event, the quit request and the overlay layer. ShowTips may open several dialogs at once,
// whereas ShowDisconnectTips is held to one by the static flag isShowConfirmPanel. A press takes
// effect immediately, but the dialog object stays until a frame has run, so the tests call Frame
// before they count children. Dialogs() leaves out views that are already closing, so its indices
// shift after a press.
class ComfirmTipsTest : public dialogstest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        EventManager::Instance()->Register(EventType::FBReturn2Login, EventManager::Handler([this] { ++returns_; }));
    }
    // Counts FBReturn2Login events: confirming the disconnect dialog adds one, cancelling it or
    // using a general dialog adds none.
    int returns_ = 0;
};

TEST_F(ComfirmTipsTest, ShowTipsBuildsTheDialogOnTopOfTheOverlayLayer) {
    // Put on the layer first, so the sibling comparison below can tell a dialog placed on top from
    // one placed underneath.
    engine::SceneObject* below = engine::SceneObject::Create("Existing", overlay_);
    ComfirmTipsUtils::ShowTips("Bind this account?", nullptr, nullptr);

    ASSERT_EQ(Dialogs().size(), 1u);
    ComfirmTipsView* view = Dialogs()[0];
    EXPECT_EQ(MessageOf(view), "Bind this account?");
    EXPECT_EQ(view->Owner()->Parent(), overlay_);
    EXPECT_GT(view->Owner()->SiblingIndex(), below->SiblingIndex());
    const engine::Vector3 scale = view->Owner()->GetTransform()->LocalScale();
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 1.0f);
    EXPECT_EQ(scale.z, 1.0f);
    EXPECT_TRUE(view->mComfirmBtn);
    EXPECT_TRUE(view->mCancelBtn);
}

// Each button runs its own callback only, and closes the dialog.
TEST_F(ComfirmTipsTest, EachButtonRunsItsCallbackAndCloses) {
    struct Case {
        const char* name;
        bool confirm;
    };
    for (const Case c : {Case{"confirm", true}, Case{"cancel", false}}) {
        SCOPED_TRACE(c.name);
        int confirms = 0, cancels = 0;
        // The callbacks refer to counters local to this pass; the dialog holding them is removed
        // by the Frame call before the counters go out of scope.
        ComfirmTipsUtils::ShowTips("?", [&] { ++confirms; }, [&] { ++cancels; });
        ASSERT_EQ(Dialogs().size(), 1u);
        ComfirmTipsView* view = Dialogs()[0];
        // The view pointer remains valid for the two presses that follow because closing does not
        // destroy the dialog before the next frame.
        c.confirm ? PressConfirm(view) : PressCancel(view);
        // A second press in the same frame, on either button, runs nothing more.
        PressConfirm(view);
        PressCancel(view);
        EXPECT_EQ(confirms, c.confirm ? 1 : 0);
        EXPECT_EQ(cancels, c.confirm ? 0 : 1);
        Frame();
        EXPECT_EQ(overlay_->ChildCount(), 0u);
    }
}

TEST_F(ComfirmTipsTest, DialogWithoutCallbacksOnlyCloses) {
    ComfirmTipsUtils::ShowTips("a", nullptr, nullptr);
    ComfirmTipsUtils::ShowTips("b", nullptr, nullptr);
    ASSERT_EQ(Dialogs().size(), 2u);
    EXPECT_EQ(MessageOf(Dialogs()[1]), "b");  // the newest on top
    // The first dialog is closing after this press and drops out of Dialogs(), so index 0 names
    // the second one on the next line.
    PressConfirm(Dialogs()[0]);
    PressCancel(Dialogs()[0]);  // now the second one
    Frame();
    EXPECT_EQ(overlay_->ChildCount(), 0u);
    EXPECT_EQ(returns_, 0);
    EXPECT_FALSE(engine::Application::QuitRequested());
}

TEST_F(ComfirmTipsTest, ACallbackThatThrowsStillClosesTheDialog) {
    engine::LogCapture log;
    ComfirmTipsUtils::ShowTips("?", [] { throw std::runtime_error("boom"); }, nullptr);
    // The exception must not escape the press: it ends up in the log as an error, and the dialog
    // is still gone after the next frame.
    PressConfirm(Dialogs()[0]);
    Frame();
    EXPECT_EQ(overlay_->ChildCount(), 0u);
    EXPECT_TRUE(log.Contains("boom", engine::LogLevel::Error));
}

TEST_F(ComfirmTipsTest, DisconnectRequestsYieldOneDialogUntilAButtonIsPressed) {
    // Two requests fall in one frame and a third in the next, which shows that the flag, not the
    // frame, holds back the duplicates.
    ComfirmTipsUtils::ShowDisconnectTips();
    ComfirmTipsUtils::ShowDisconnectTips();
    Frame();
    ComfirmTipsUtils::ShowDisconnectTips();
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_TRUE(ComfirmTipsUtils::isShowConfirmPanel);
    // Localisation is off: the key without "common/".
    EXPECT_EQ(MessageOf(Dialogs()[0]), "ReConnect");

    PressConfirm(Dialogs()[0]);
    EXPECT_EQ(returns_, 1);
    // Checked before any frame runs: the press itself clears the flag, so a new request need not
    // wait for the old dialog to disappear.
    EXPECT_FALSE(ComfirmTipsUtils::isShowConfirmPanel);
    EXPECT_FALSE(engine::Application::QuitRequested());
    Frame();
    EXPECT_EQ(overlay_->ChildCount(), 0u);

    // Opens again after the confirm, and this time takes the cancel path, which requests a quit in
    // place of the event.
    ComfirmTipsUtils::ShowDisconnectTips();
    ASSERT_EQ(Dialogs().size(), 1u);
    PressCancel(Dialogs()[0]);
    EXPECT_EQ(returns_, 1);  // cancel sends nothing
    EXPECT_TRUE(engine::Application::QuitRequested());
    EXPECT_FALSE(ComfirmTipsUtils::isShowConfirmPanel);
}

TEST_F(ComfirmTipsTest, DisconnectDialogOpensAboveAGeneralDialog) {
    int confirms = 0;
    ComfirmTipsUtils::ShowTips("general", [&] { ++confirms; }, nullptr);
    ComfirmTipsUtils::ShowDisconnectTips();
    ASSERT_EQ(Dialogs().size(), 2u);
    EXPECT_EQ(MessageOf(Dialogs()[1]), "ReConnect");
    // Closing the general dialog leaves the disconnect dialog counted.
    PressConfirm(Dialogs()[0]);
    EXPECT_EQ(confirms, 1);
    // Closing a general dialog must not clear the flag; otherwise the request below would open a
    // second disconnect dialog and the final count would be 2.
    EXPECT_TRUE(ComfirmTipsUtils::isShowConfirmPanel);
    ComfirmTipsUtils::ShowDisconnectTips();
    Frame();
    EXPECT_EQ(Dialogs().size(), 1u);
}

// A dialog that cannot be built leaves nothing open, so a later request may try again.
TEST_F(ComfirmTipsTest, DisconnectRequestWithoutATopCanvasCanBeRepeated) {
    engine::LogCapture log;
    // The overlay layer is a child of this object and goes with it, so overlay_ dangles from here
    // on and Dialogs() must not be called.
    engine::Object::DestroyImmediate(topCanvas_->Owner());
    ComfirmTipsUtils::ShowDisconnectTips();
    EXPECT_FALSE(ComfirmTipsUtils::isShowConfirmPanel);
    EXPECT_TRUE(log.Contains("no top canvas", engine::LogLevel::Error));
}

TEST_F(ComfirmTipsTest, MissingOverlayLayerPutsTheDialogOnTheCanvas) {
    engine::LogCapture log;
    // overlay_ dangles after this, so the checks look at the canvas's children instead of calling
    // Dialogs(). The layer was its sole child, which makes the expected count exactly the new
    // dialog.
    engine::Object::DestroyImmediate(overlay_);
    ComfirmTipsUtils::ShowTips("x", nullptr, nullptr);
    ASSERT_EQ(topCanvas_->Owner()->ChildCount(), 1u);
    EXPECT_NE(topCanvas_->Owner()->GetChild(0)->GetComponent<ComfirmTipsView>(), nullptr);
    // The fallback still reports the absent layer as an error, even though the dialog is shown.
    EXPECT_TRUE(log.Contains("OverlayLayer", engine::LogLevel::Error));
}

}  // namespace
