// The boot screen on the sample content's built-in template: what it takes at creation,
// how it shows progress, and its two ways out.

#include <cmath>
#include <limits>
#include <string>

#include "BootTestSupport.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"
#include "presentation/boot/StartupView.h"

namespace {

using ZanGame::StartupView;

// Drives StartupView through its life: it finds its parts when added to an object, shows a
// fraction through SetProgress, and leaves by Destroy or by a fade started with Close. MakeView
// builds the screen from the built-in template and keeps a handle to its root. The tests of
// removal ask that handle instead of the view pointer, which must not be used once the screen is
// gone. Fades advance only as frames are run, so the frame counts decide what state a check sees.
class StartupViewTest : public boottest::BootTest {
protected:
    // The built-in template under a panel, with the view added as the application does.
    StartupView* MakeView() {
        auto* prefab = engine::AssetDatabase::Current().LoadBuiltin<engine::Template>("UI/Prefabs/StartupView");
        // A helper that returns a value cannot use ASSERT_NE, which returns without one; hence the
        // expectation followed by an explicit null return, which the callers assert on.
        EXPECT_NE(prefab, nullptr);
        if (prefab == nullptr) return nullptr;
        engine::SceneObject* panel = engine::SceneObject::Create("UIPanel");
        panel->AddComponent<engine::RectTransform>();
        engine::Handle<engine::SceneObject> view = engine::Instantiate(*prefab, panel, false);
        EXPECT_TRUE(view);
        root_ = view;
        return view ? view->AddComponent<StartupView>() : nullptr;
    }
    // Turns false when the screen is destroyed, which makes it usable for checks after removal.
    engine::Handle<engine::SceneObject> root_;
};

TEST_F(StartupViewTest, TakesTheBarTextIconAndWidthOfTheTemplate) {
    StartupView* view = MakeView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->scrollbar(), nullptr);
    EXPECT_EQ(view->scrollbar()->Owner()->Name(), "Bar");
    ASSERT_NE(view->percentTxt(), nullptr);
    EXPECT_EQ(view->percentTxt()->Owner(), root_->Find("Loading/Percent"));
    EXPECT_EQ(view->icon(), root_->Find("Loading/Icon"));
    EXPECT_NE(view->canvasGroup(), nullptr);
    EXPECT_FLOAT_EQ(view->progressWidth(), 800.0f);
    EXPECT_FALSE(view->Closing());
}

TEST_F(StartupViewTest, ShowsAProgressFractionOnTheBarIconAndText) {
    StartupView* view = MakeView();
    ASSERT_NE(view, nullptr);
    engine::Transform* icon = view->icon()->GetTransform();
    const float y = icon->LocalPosition().y;
    struct Case {
        float percent;
        float iconX;
        const char* text;
    };
    // The icon travels the 800 wide bar about its centre: x = (percent - 0.5) * 800, so 0.333
    // gives -133.6. The text drops the fraction instead of rounding, so 0.999 shows 99% and 100%
    // appears only at the full value.
    const Case cases[] = {
        {0.0f, -400.0f, "0%"}, {0.5f, 0.0f, "50%"}, {1.0f, 400.0f, "100%"}, {0.999f, 399.2f, "99%"}, {0.333f, -133.6f, "33%"},
    };
    for (const Case& c : cases) {
        view->SetProgress(c.percent);
        EXPECT_FLOAT_EQ(view->scrollbar()->Size(), c.percent) << c.percent;
        EXPECT_NEAR(icon->LocalPosition().x, c.iconX, 1e-3) << c.percent;
        EXPECT_FLOAT_EQ(icon->LocalPosition().y, y) << "the icon keeps its line";
        EXPECT_EQ(view->percentTxt()->GetText(), c.text) << c.percent;
    }
}

TEST_F(StartupViewTest, IgnoresValuesOutsideZeroToOne) {
    StartupView* view = MakeView();
    ASSERT_NE(view, nullptr);
    view->SetProgress(0.25f);
    // NaN needs its own case because it compares false with both bounds: a test for "below 0 or
    // above 1" would let it through. The earlier 0.25 must survive on bar, icon and text, with the
    // icon at (0.25 - 0.5) * 800 = -200.
    for (float bad : {1.2f, -0.1f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        view->SetProgress(bad);
        EXPECT_FLOAT_EQ(view->scrollbar()->Size(), 0.25f) << bad;
        EXPECT_FLOAT_EQ(view->icon()->GetTransform()->LocalPosition().x, -200.0f) << bad;
        EXPECT_EQ(view->percentTxt()->GetText(), "25%") << bad;
    }
}

TEST_F(StartupViewTest, DestroyRemovesTheScreenAtOnce) {
    StartupView* view = MakeView();
    ASSERT_NE(view, nullptr);
    view->Destroy();
    // No frame is run in between, so a removal deferred to the end of the frame would fail here.
    EXPECT_FALSE(root_) << "gone before the end of the frame";
}

TEST_F(StartupViewTest, CloseFadesOutThenRemovesTheScreenAndASecondCloseDoesNothing) {
    StartupView* view = MakeView();
    ASSERT_NE(view, nullptr);
    engine::CanvasGroup* group = view->canvasGroup();
    view->Close(0.5f, engine::Ease::Linear);
    EXPECT_TRUE(view->Closing());
    view->Close(0.0f, engine::Ease::Linear);  // would remove it at once if it were not closing
    EXPECT_TRUE(root_);
    Frames(15);  // a quarter of a second at 60 frames per second
    // Must stop the test on failure, since group belongs to the screen and would dangle if the
    // screen had been removed already.
    ASSERT_TRUE(root_);
    EXPECT_GT(group->Alpha(), 0.0f);
    EXPECT_LT(group->Alpha(), 1.0f);
    // Brings the total to 35 frames, past the 30 that half a second takes.
    Frames(20);
    EXPECT_FALSE(root_) << "removed when the fade completed";
}

TEST_F(StartupViewTest, CloseWithoutDurationOrCanvasGroupRemovesAtOnce) {
    {
        StartupView* view = MakeView();
        ASSERT_NE(view, nullptr);
        view->Close(0.0f, engine::Ease::Linear);
        EXPECT_FALSE(root_);
    }
    {
        StartupView* view = MakeView();
        ASSERT_NE(view, nullptr);
        // With no canvas group there is nothing to fade, so the full second asked for below is
        // skipped and the screen goes at once.
        engine::Object::DestroyImmediate(view->canvasGroup());
        view->Close(1.0f, engine::Ease::Linear);
        EXPECT_FALSE(root_);
    }
}

TEST_F(StartupViewTest, DestroyDuringTheFadeEndsItWithoutFurtherEffect) {
    StartupView* view = MakeView();
    ASSERT_NE(view, nullptr);
    view->Close(0.5f, engine::Ease::Linear);
    // Five of the fade's 30 frames: it is still running when Destroy is called. The 40 frames
    // further down carry time well past its planned end.
    Frames(5);
    view->Destroy();
    EXPECT_FALSE(root_);
    Frames(40);  // the fade's end finds nothing to do
    EXPECT_FALSE(root_);
}

TEST_F(StartupViewTest, AScreenWithoutItsPartsIsLoggedAndStillTakesProgress) {
    // Has to exist before the component is added, because the warning is raised while the view
    // looks for its parts.
    engine::LogCapture log;
    engine::SceneObject* bare = engine::SceneObject::Create("Bare");
    auto* view = bare->AddComponent<StartupView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(log.Contains("no progress bar", engine::LogLevel::Warning));
    view->SetProgress(0.5f);  // nothing to show it on, and nothing breaks
    EXPECT_EQ(view->scrollbar(), nullptr);
}

TEST_F(StartupViewTest, AnInactiveBarIsNotTheProgressBar) {
    engine::SceneObject* root = engine::SceneObject::Create("View");
    engine::SceneObject* hidden = engine::SceneObject::Create("Hidden", root);
    hidden->AddComponent<engine::RectTransform>();
    hidden->AddComponent<engine::Scrollbar>();
    // The hidden bar is the first child, so a search that ignored the active state would find it
    // before the shown one. Both are in place before StartupView is added, as it takes its bar at
    // that moment.
    hidden->SetActive(false);
    engine::SceneObject* shown = engine::SceneObject::Create("Shown", root);
    shown->AddComponent<engine::RectTransform>()->SetSizeDelta({300.0f, 10.0f});
    shown->AddComponent<engine::Scrollbar>();
    auto* view = root->AddComponent<StartupView>();
    ASSERT_NE(view->scrollbar(), nullptr);
    EXPECT_EQ(view->scrollbar()->Owner(), shown);
    // The width comes from the chosen bar's own size, 300 here, and is not fixed at the template's
    // 800.
    EXPECT_FLOAT_EQ(view->progressWidth(), 300.0f);
}

}  // namespace
