// The busy spinner: immediate and delayed shows on real time, hiding, the background
// and the message.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "presentation/dialogs/UISpin.h"

namespace {

using ZanGame::UISpin;

class UISpinTest : public ::testing::Test {
protected:
    // The three children exist before the component is added. On an active object the component
    // wakes while it is being added and looks its children up then, so a child created later would
    // be missed. The label starts with a text of its own, so a test that reads another text knows
    // that Show wrote it.
    void SetUp() override {
        engine::Engine::Reset();
        root_ = engine::SceneObject::Create("Spinner");
        image_ = engine::SceneObject::Create("spin", root_);
        background_ = engine::SceneObject::Create("background", root_);
        message_ = engine::SceneObject::Create("message", root_);
        text_ = message_->AddComponent<engine::Text>();
        text_->SetText("template text");
        spin_ = root_->AddComponent<UISpin>();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // Runs whole frames at 60 to the second. Adding 0.5 rounds to the nearest count, so 1.9 gives
    // 114 frames even if the product falls just short of 114.
    void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) engine::Engine::Current().Frame();
    }
    // True only when all three parts are off, so a false result does not mean that the spinner is
    // fully shown. Tests of a show check each part.
    bool Hidden() const { return !image_->ActiveSelf() && !background_->ActiveSelf() && !message_->ActiveSelf(); }

    engine::SceneObject* root_ = nullptr;
    engine::SceneObject* image_ = nullptr;
    engine::SceneObject* background_ = nullptr;
    engine::SceneObject* message_ = nullptr;
    engine::Text* text_ = nullptr;
    UISpin* spin_ = nullptr;
};

TEST_F(UISpinTest, StartsHiddenAndStaysHidden) {
    EXPECT_TRUE(spin_->_inited);
    EXPECT_TRUE(Hidden());
    Seconds(3);
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(spin_->_show);
}

TEST_F(UISpinTest, ImmediateShowSetsTheParts) {
    struct Case {
        const char* text;
        bool background;
    };
    for (const Case c : {Case{"Loading", true}, Case{"", false}}) {
        SCOPED_TRACE(c.text);
        spin_->Show(c.text, c.background);
        EXPECT_TRUE(spin_->_show);
        EXPECT_TRUE(image_->ActiveSelf());
        EXPECT_TRUE(message_->ActiveSelf());
        EXPECT_EQ(background_->ActiveSelf(), c.background);
        EXPECT_EQ(text_->GetText(), c.text);
        spin_->Hide();
        EXPECT_TRUE(Hidden());
    }
}

TEST_F(UISpinTest, DelayedShowRunsOnRealTimeAlsoWhilePaused) {
    // With the scale at zero no scaled time passes, so the show can come only from real time. The
    // waits put it between 114 frames (1.9 s) and 126 frames (2.1 s).
    engine::Time::SetTimeScale(0.0f);
    spin_->Show("Wait", false, 2.0f);
    EXPECT_FALSE(spin_->_show);
    Seconds(1.9);
    EXPECT_TRUE(Hidden());
    Seconds(0.2);
    EXPECT_TRUE(spin_->_show);
    EXPECT_TRUE(image_->ActiveSelf());
    EXPECT_FALSE(background_->ActiveSelf());
    EXPECT_EQ(text_->GetText(), "Wait");
}

TEST_F(UISpinTest, HideCancelsAPendingShowForGood) {
    spin_->Show("Wait", true, 2.0f);
    Seconds(1);
    spin_->Hide();
    // Hide resets the start time but keeps the background choice of the cancelled Show. The five
    // seconds that follow go well past the two-second delay.
    EXPECT_EQ(spin_->_startTime, 0.0f);
    EXPECT_TRUE(spin_->_showBackground);
    Seconds(5);
    EXPECT_TRUE(Hidden());
}

TEST_F(UISpinTest, NonPositiveDelayShowsAtOnce) {
    spin_->Show("Now", true, 0.0f);
    EXPECT_TRUE(spin_->_show);
    EXPECT_TRUE(background_->ActiveSelf());
    spin_->Hide();
    // Asks for no background after a show that had one, so a choice left over from the first call
    // would be noticed.
    spin_->Show("Now", false, -1.0f);
    EXPECT_TRUE(spin_->_show);
    EXPECT_FALSE(background_->ActiveSelf());
}

TEST_F(UISpinTest, OperationsLookUpTheChildrenWhenNotInited) {
    // An inactive object: the component has not awoken, so nothing was looked up yet.
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    other->SetActive(false);
    engine::SceneObject* spinChild = engine::SceneObject::Create("spin", other);
    engine::SceneObject::Create("background", other);
    engine::SceneObject::Create("message", other)->AddComponent<engine::Text>();
    auto* spin = other->AddComponent<UISpin>();
    EXPECT_FALSE(spin->_inited);
    // Show does the missing lookup itself before it touches the parts.
    spin->Show("x", false);
    EXPECT_TRUE(spin->_inited);
    EXPECT_TRUE(spinChild->ActiveSelf());
}

}  // namespace
