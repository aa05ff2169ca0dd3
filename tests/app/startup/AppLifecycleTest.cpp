// The application object around start-up: one instance per process, what it finds and
// shows at creation, quit and removal, the delayed call, and a start-up that cannot
// open the bundles.

#include <string>

#include "StartupTestSupport.h"
#include "app/AppService.h"
#include "base/ServiceManager.h"
#include "base/TimeService.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/device/SocialLogin.h"
#include "engine/render/Screen.h"

namespace {

using startuptest::StartupTest;
using startuptest::Variant;
using ZanGame::App;

// StartApp boots the engine, loads the scene and steps one frame, at whose end the scene is built.
// The checks before the next frame therefore see what creation alone has done, with start-up
// barely begun.
TEST_F(StartupTest, CreationFindsTheChildrenShowsTheBootScreenAndKeepsTheObject) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    engine::SceneObject* root = app->Owner();
    EXPECT_EQ(root->GetScene(), &E().PersistentScene()) << "kept across scene loads";
    EXPECT_EQ(app->MainCamera.Get(), root->Find("Main Camera")->GetComponent<engine::Camera>());
    EXPECT_EQ(app->UICamera.Get(), root->Find("UI/UICamera")->GetComponent<engine::Camera>());
    EXPECT_EQ(app->UICanvas.Get(), root->Find("UI")->GetComponent<engine::Canvas>());
    EXPECT_EQ(app->UIPanel.Get(), root->Find("UI/UIPanel")->GetTransform());
    EXPECT_EQ(app->UITopCanvas.Get(), root->Find("UITop")->GetComponent<engine::Canvas>());
    EXPECT_EQ(app->UI3DCamera.Get(), root->Find("UI3D/UI3DCamera")->GetComponent<engine::Camera>());
    EXPECT_EQ(app->UI3DPanel.Get(), root->Find("UI3D/UI3DPanel")->GetTransform());
    EXPECT_EQ(app->UI3DCameraForward.Get(), root->Find("UI3DForward/UI3DCamera")->GetComponent<engine::Camera>());
    EXPECT_EQ(app->UI3DPanelForward.Get(), root->Find("UI3DForward/UI3DPanel")->GetTransform());
    EXPECT_EQ(app->musicSource.Get(), root->Find("Sound/Music")->GetComponent<engine::AudioSource>());
    EXPECT_EQ(app->voiceSourceTrans.Get(), root->Find("Sound/Voice")->GetTransform());
    // The scene file sets levelId to 3, isShowBlood to false and gunIds to [7] but does not
    // mention sceneName, so these four lines tell a value that was read from the scene from a
    // default that was left in place.
    EXPECT_EQ(app->levelId, 3);
    EXPECT_FALSE(app->isShowBlood);
    EXPECT_EQ(app->gunIds, std::vector<int>{7});
    EXPECT_EQ(app->sceneName, "1005") << "a setting the scene leaves alone keeps its default";

    ASSERT_TRUE(app->StartupView);
    // The boot screen has to hang under the panel, since closing it later is checked by the panel
    // having no children left.
    EXPECT_EQ(app->StartupView->Owner()->Parent(), root->Find("UI/UIPanel"));
    EXPECT_EQ(app->StartupView->Owner()->Name(), "StartupView");
    EXPECT_NE(app->StartupView->scrollbar(), nullptr);
    EXPECT_EQ(ZanGame::AssetHost::AppObject(), root);

    // The first frame: the social login is started and reports the activation; the screen
    // never sleeps.
    E().Frame();
    E().Frame();
    engine::SocialLogin& social = engine::DeviceServices::Current()->Social();
    EXPECT_TRUE(social.IsInitialized());
    // Two more frames have passed, so a count of exactly 1 also shows that the activation is not
    // reported once per frame.
    EXPECT_EQ(social.ActivateAppCount(), 1);
    EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Application::NeverSleep);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);

    // A resume reports the activation again; a pause does not.
    app->OnApplicationPause(true);
    // The callback is called directly here: true means the application goes into the background,
    // false that it comes back. The count stays at 1 for the first and goes to 2 for the second.
    EXPECT_EQ(social.ActivateAppCount(), 1);
    app->OnApplicationPause(false);
    EXPECT_EQ(social.ActivateAppCount(), 2);
}

TEST_F(StartupTest, MissingChildrenAreLoggedAndTheRestStillStarts) {
    // Boot is used instead of StartApp because the packed scene holds every child; this test needs
    // an engine without that scene and builds its own incomplete tree.
    Boot(startuptest::Packed(Variant::Standard));
    engine::LogCapture log;
    engine::SceneObject* root = engine::SceneObject::Create("App");
    // The root stays inactive while the tree is built, so that App looks for its children only
    // after UI and UIPanel exist. On an active root it would start inside AddComponent, as the
    // next test shows.
    root->SetActive(false);
    engine::SceneObject* ui = engine::SceneObject::Create("UI", root);
    ui->AddComponent<engine::Canvas>();
    engine::SceneObject::Create("UIPanel", ui)->AddComponent<engine::RectTransform>();
    App* app = root->AddComponent<App>();
    root->SetActive(true);
    EXPECT_TRUE(log.Contains("\"Main Camera\"", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("\"Sound/Music\"", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("\"Sound/Voice\"", engine::LogLevel::Error));
    // A missing child is logged as an error, a missing login component only as a warning.
    EXPECT_TRUE(log.Contains("no LoginPlatform", engine::LogLevel::Warning));
    EXPECT_FALSE(app->UITopCanvas) << "a missing group stays empty";
    EXPECT_TRUE(app->StartupView);
    RunStartup(app);
    EXPECT_TRUE(app->StartupFinished());
}

TEST_F(StartupTest, ASecondApplicationObjectRemovesItselfAndLeavesTheFirstAlone) {
    App* first = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(first, nullptr);
    // Three frames leave start-up part way through, which the assertion on the running routine
    // confirms. Otherwise the test could not show that the second object leaves a running start-up
    // alone.
    Frames(3);
    // A handle turns false once its object is gone, so the view can still be asked about after the
    // second object's removal, where a raw pointer could dangle.
    engine::Handle<ZanGame::StartupView> view = first->StartupView;
    ASSERT_TRUE(view);
    ASSERT_TRUE(first->StartupRoutine().IsRunning());

    engine::LogCapture log;
    engine::SceneObject* second = engine::SceneObject::Create("App2");
    engine::Handle<engine::SceneObject> secondHandle(second);
    // This object is active, so App starts inside AddComponent and removes its owner before the
    // call returns. The handle to the owner is taken beforehand for that reason, and `second` must
    // not be used after this line.
    engine::Handle<App> added(second->AddComponent<App>());
    EXPECT_FALSE(secondHandle) << "removed at once";
    EXPECT_FALSE(added);
    EXPECT_TRUE(log.Contains("removes itself", engine::LogLevel::Warning));
    EXPECT_EQ(App::Instance.Get(), first);
    EXPECT_TRUE(view);
    EXPECT_EQ(first->StartupView.Get(), view.Get());
    EXPECT_TRUE(first->StartupRoutine().IsRunning());
    // The Lua host may not exist yet this early. The only state ruled out is a service manager
    // that has been initialised while the host is gone, which would mean that the second object
    // had closed it.
    EXPECT_TRUE(ZanGame::ScriptService::Current() || !ZanGame::ServiceManager::Instance()->Inited());

    // Running the first object to its end proves that its routine still works, not merely that it
    // says it is running.
    RunStartup(first);
    EXPECT_TRUE(first->StartupFinished());
    EXPECT_NE(ZanGame::ScriptService::Current(), nullptr) << "the second one did not close the Lua host";
}

TEST_F(StartupTest, QuitThenRemovalRaisesOnShutdownOnceAndClosesTheLuaHost) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    RunStartup(app);
    ASSERT_NE(ZanGame::ScriptService::Current(), nullptr);
    int shutdowns = 0;
    app->OnShutdown.Add([&shutdowns] { ++shutdowns; });
    // The handler does nothing; it makes OnUpdate non-empty, so that Empty() after the quit shows
    // that the event was really cleared.
    app->OnUpdate.Add([] {});

    // Quitting clears App::Instance but does not remove the object, so its fields can still be
    // read through `app` until DestroyImmediate below.
    app->OnApplicationQuit();
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(app->OnShutdown.Empty());
    EXPECT_TRUE(app->OnUpdate.Empty());
    EXPECT_FALSE(App::Instance);
    EXPECT_FALSE(app->StartupView);
    EXPECT_FALSE(app->UICanvas);
    EXPECT_FALSE(app->UIPanel);
    EXPECT_TRUE(app->MainCamera) << "only the boot screen, the UI canvas and the panel are forgotten";
    EXPECT_GE(engine::Application::GarbageCollections(), 1);

    // Removal is a second way into the shutdown, and the count must stay at 1. `app` is dangling
    // from here on, so the checks use only the local counter and static state.
    engine::Object::DestroyImmediate(app->Owner());
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(ZanGame::ScriptService::Current(), nullptr) << "the Lua host closes with the application object";
}

TEST_F(StartupTest, TheEngineShutdownRaisesOnShutdownOnce) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    RunStartup(app);
    int shutdowns = 0;
    app->OnShutdown.Add([&shutdowns] { ++shutdowns; });
    E().Shutdown();  // quit callbacks, then the teardown removes every object
    // Both paths have run by now, the quit callback and the removal, so a count of 2 would mean
    // that each of them raised the event.
    EXPECT_EQ(shutdowns, 1);
    EXPECT_FALSE(App::Instance);
    EXPECT_EQ(ZanGame::ScriptService::Current(), nullptr);
}

TEST_F(StartupTest, DelayExeWaitsScaledTimeAndIsFrozenAtTimeScaleZero) {
    App* app = StartApp(startuptest::Packed(Variant::Standard));
    ASSERT_NE(app, nullptr);
    RunStartup(app);
    // The services are set up during start-up, hence the RunStartup before this. The new scale
    // takes effect when the time service ticks, so one frame is stepped before it is asserted.
    ZanGame::TimeService::Instance()->SetTargetTimeScale(0.0f, 0.0f);
    E().Frame();
    ASSERT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);

    int runs = 0;
    app->DelayExe(0.5f, [&runs] { ++runs; });
    Frames(120);  // two seconds of real time, none of game time
    EXPECT_EQ(runs, 0);

    ZanGame::TimeService::Instance()->SetTargetTimeScale(1.0f, 0.0f);
    int frames = 0;
    // The limit of 200 frames turns a callback that never comes into a failed check instead of an
    // endless loop.
    while (runs == 0 && frames < 200) {
        E().Frame();
        ++frames;
    }
    EXPECT_EQ(runs, 1);
    // 0.5 s x 60 frames per second gives 30 frames. The upper bound of 32 leaves two frames for
    // the scale to return to 1 and for the delayed call to get going.
    EXPECT_GE(frames, 30) << "half a second of game time at 60 frames per second";
    EXPECT_LE(frames, 32);
    // Another second, twice the delay, would show a call that repeats.
    Frames(60);
    EXPECT_EQ(runs, 1) << "once";

    engine::LogCapture log;
    // The error is expected at once, without a frame. The routine count of 0 shows that the null
    // callback started nothing and that the earlier delayed call has left no routine behind.
    app->DelayExe(0.1f, nullptr);
    EXPECT_TRUE(log.Contains("null callback", engine::LogLevel::Error));
    EXPECT_EQ(app->RoutineCount(), 0);
}

TEST_F(StartupTest, WithoutTheBundleManifestStartUpStopsWithALoggedError) {
    // A packaged folder with everything but the bundles.
    const startuptest::fs::path packed = startuptest::Packed(Variant::Standard);
    // The packed folder is cached and shared by the tests of this process, so the bundles are left
    // out of a copy instead of being deleted from it.
    const startuptest::fs::path bare = startuptest::Scratch() / "no-bundles";
    startuptest::fs::remove_all(bare);
    startuptest::fs::create_directories(bare);
    for (const char* part : {"Resources", "Scenes"}) {
        startuptest::fs::copy(packed / part, bare / part, startuptest::fs::copy_options::recursive);
    }
    startuptest::fs::copy(packed / "ProjectSettings.json", bare / "ProjectSettings.json");

    engine::LogCapture log;
    App* app = StartApp(bare.string());
    ASSERT_NE(app, nullptr);
    RunStartup(app);
    // RunStartup returns when the routine ends for whatever reason or when the frame limit is hit,
    // so failure and completion are each checked on their own.
    EXPECT_TRUE(app->StartupFailed());
    EXPECT_FALSE(app->StartupFinished());
    EXPECT_TRUE(log.Contains("AssetBundles", engine::LogLevel::Error)) << "names the file";
    EXPECT_TRUE(log.Contains("start-up stops", engine::LogLevel::Error));
    EXPECT_TRUE(app->StartupView) << "the boot screen stays";
    // HasInstance is asked first, so that Instance() is not called when there is no service.
    EXPECT_FALSE(ZanGame::AppService::HasInstance() && ZanGame::AppService::Instance()->inited);
    EXPECT_EQ(ZanGame::ScriptService::Current(), nullptr);
    Frames(5);  // the frame loop goes on
    EXPECT_EQ(App::Instance.Get(), app);
}

}  // namespace
