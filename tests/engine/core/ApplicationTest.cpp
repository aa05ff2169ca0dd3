// Application state: quit, pause and focus, the run loop, recorded settings.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using engine::Application;
using engine::Engine;
using engine::RunLimits;
using engine::RunResult;
using engine::SceneObject;
using engine::Time;
using enginetest::CallLog;
using enginetest::Recorder;
using Entries = std::vector<std::string>;

class ApplicationTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Frames here are far shorter than 1000 s, so no fixed step falls due and FixedUpdate
        // stays out of the expected logs. It has to follow the base SetUp, whose reset would undo
        // it.
        Time::SetFixedDeltaTime(1000.0f);
    }
};

TEST_F(ApplicationTest, QuitRunsAtTheEndOfTheFrame) {
    CallLog log;
    SceneObject* a = SceneObject::Create("A");
    Recorder* ra = a->AddComponent<Recorder>(&log, "X");
    SceneObject::Create("B")->AddComponent<Recorder>(&log, "Y");
    SceneObject::Create("Child", a)->AddComponent<Recorder>(&log, "Z");
    // The frame count has already gone up when Update runs, so 2 means the second frame. Both
    // requests are made from the first of three updates, and the other callbacks of the frame
    // still run.
    ra->on["Update"] = [](Recorder&) {
        if (Time::FrameCount() == 2) {
            Application::Quit(3);
            Application::Quit(7);  // the first request wins
        }
    };
    Application::AddQuitHook([&log] { log.Add("quit hook"); });
    E().Frame();
    log.Take();
    EXPECT_FALSE(E().Frame());
    // Updates and quit callbacks come as A, B, Child, but teardown follows the hierarchy: Child is
    // disabled and destroyed ahead of its parent A, and B follows once A's tree is gone. The hook
    // runs last, when no object is left.
    EXPECT_EQ(log.Take(),
              (Entries{"A.X.Update", "B.Y.Update", "Child.Z.Update", "A.X.LateUpdate", "B.Y.LateUpdate",
                       "Child.Z.LateUpdate", "A.X.OnApplicationQuit", "B.Y.OnApplicationQuit",
                       "Child.Z.OnApplicationQuit", "Child.Z.OnDisable", "A.X.OnDisable", "Child.Z.OnDestroy",
                       "A.X.OnDestroy", "B.Y.OnDisable", "B.Y.OnDestroy", "quit hook"}));
    EXPECT_TRUE(Application::IsQuitting());
    EXPECT_EQ(Application::ExitCode(), 3);
    EXPECT_TRUE(E().HasShutDown());
    // After the shutdown a frame is refused and calls nothing.
    EXPECT_FALSE(E().Frame());
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(ApplicationTest, RunStopsAtAFrameBudgetAndShutsDown) {
    CallLog log;
    SceneObject::Create("A")->AddComponent<Recorder>(&log, "X");
    RunLimits limits;
    limits.maxFrames = 10;
    RunResult r = E().Run(limits);
    EXPECT_EQ(r.frames, 10);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.quitRequested);
    // The virtual clock gives 1/60 s per frame, so ten frames make about 0.167 s.
    EXPECT_NEAR(r.simulatedSeconds, 10.0 / 60.0, 1e-5);
    EXPECT_GE(r.wallSeconds, 0.0);
    Entries entries = log.Take();
    // The last three entries are quit, disable and destroy. A used-up budget thus ends in the same
    // sequence as a quit, though quitRequested stays false.
    EXPECT_EQ(entries[entries.size() - 3], "A.X.OnApplicationQuit");
    EXPECT_EQ(entries.back(), "A.X.OnDestroy");
}

TEST_F(ApplicationTest, RunStopsAtATimeBudgetEvenAtTimeScaleZero) {
    Time::SetTimeScale(0.0f);
    RunLimits limits;
    // The budget counts unscaled time: 30 frames of 1/60 s make 0.5 s. Measured in scaled time,
    // this run would not end.
    limits.maxSeconds = 0.5;
    RunResult r = E().Run(limits);
    EXPECT_EQ(r.frames, 30);
    EXPECT_EQ(r.simulatedSeconds, 0.0);
    EXPECT_NEAR(r.unscaledSeconds, 0.5, 1e-5);
}

TEST_F(ApplicationTest, RunReturnsTheQuitCode) {
    // Without a log the recorder writes nothing but still runs its actions.
    Recorder* r = SceneObject::Create("A")->AddComponent<Recorder>(nullptr, "X");
    r->on["Update"] = [](Recorder&) {
        if (Time::FrameCount() == 5) Application::Quit(-1);
    };
    // Empty limits set no budget here, so it is the quit in frame 5 that ends the run.
    RunResult result = E().Run({});
    EXPECT_EQ(result.frames, 5);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_TRUE(result.quitRequested);
}

TEST_F(ApplicationTest, RealTimeRunsArePacedByTheTargetFrameRate) {
    // Swaps the virtual clock for the real one. The target frame rate is set after this, since a
    // reset starts from fresh settings.
    Engine::Reset(std::make_unique<engine::RealClock>());
    Application::SetTargetFrameRate(1000);
    RunLimits limits;
    limits.maxFrames = 5;
    limits.realTime = true;
    RunResult r = E().Run(limits);
    EXPECT_EQ(r.frames, 5);
    // At 1000 frames per second, five frames have four gaps of 1 ms between them. There is no
    // upper bound, because a busy machine may take longer.
    EXPECT_GE(r.wallSeconds, 0.004);
    EXPECT_GT(r.unscaledSeconds, 0.0);
}

TEST_F(ApplicationTest, PauseAndFocusChangesAreDeliveredNextFrameInOrder) {
    CallLog log;
    // A disabled component on an active object still hears of pause and focus, while one on an
    // inactive object does not. That is why the logs below hold entries of X and none of Y.
    SceneObject::Create("A")->AddComponent<Recorder>(&log, "X")->SetEnabled(false);
    SceneObject* off = SceneObject::Create("Off");
    off->AddComponent<Recorder>(&log, "Y");
    off->SetActive(false);
    E().Frame();
    log.Take();
    Application::SetPaused(true);
    // The request is queued; the state that can be read changes with the delivery in the next
    // frame.
    EXPECT_FALSE(Application::IsPaused());
    EXPECT_TRUE(log.Take().empty());
    E().Frame();
    EXPECT_EQ(log.Take(), (Entries{"A.X.Pause(true)"}));
    EXPECT_TRUE(Application::IsPaused());
    Application::SetPaused(true);
    E().Frame();
    EXPECT_TRUE(log.Take().empty());
    // Four changes are queued and delivered one by one, not merged into the final state. A repeat
    // is judged against the last queued value: the second SetFocused(false) is dropped although
    // IsFocused would still report true at that point.
    Application::SetPaused(false);
    Application::SetFocused(false);
    Application::SetFocused(false);  // no change: not queued again
    Application::SetFocused(true);
    Application::SetFocused(false);
    E().Frame();
    EXPECT_EQ(log.Take(), (Entries{"A.X.Pause(false)", "A.X.Focus(false)", "A.X.Focus(true)", "A.X.Focus(false)"}));
    EXPECT_FALSE(Application::IsFocused());
    // Frames go on being counted while the application is paused.
    EXPECT_EQ(Time::FrameCount(), 4);
}

TEST_F(ApplicationTest, RecordedSettingsAndCountedNoOps) {
    engine::LogCapture capture;
    Application::OpenURL("https://example.invalid/store");
    EXPECT_EQ(Application::OpenedURLs(), (std::vector<std::string>{"https://example.invalid/store"}));
    EXPECT_TRUE(capture.Contains("OpenURL https://example.invalid/store", engine::LogLevel::Info));
    EXPECT_FALSE(Application::IsEditor());
    EXPECT_TRUE(Application::IsPlaying());
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    Application::SetSleepTimeout(Application::NeverSleep);
    EXPECT_EQ(Application::SleepTimeout(), -1);
    Application::CollectGarbage();
    Application::CollectGarbage();
    Application::WaitForPendingFinalizers();
    EXPECT_EQ(Application::GarbageCollections(), 2);
    EXPECT_EQ(Application::FinalizerWaits(), 1);

    // The hook counts into this local by reference, so it is removed before the test ends. The
    // second unload comes after the removal, which leaves the count at 1.
    int unloads = 0;
    int id = Application::AddUnloadUnusedAssetsHook([&] { ++unloads; });
    auto op = Application::UnloadUnusedAssets();
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Progress(), 1.0f);
    Application::RemoveUnloadUnusedAssetsHook(id);
    Application::UnloadUnusedAssets();
    EXPECT_EQ(unloads, 1);
}

TEST_F(ApplicationTest, ShutdownOutsideAFrameRunsTheQuitSequenceOnce) {
    CallLog log;
    SceneObject::Create("A")->AddComponent<Recorder>(&log, "X");
    // Drops the entries made while the component was added. No frame runs in this test, so Start
    // does not show up before the quit sequence.
    log.Take();
    E().Shutdown();
    E().Shutdown();
    EXPECT_EQ(log.Take(), (Entries{"A.X.OnApplicationQuit", "A.X.OnDisable", "A.X.OnDestroy"}));
    EXPECT_EQ(SceneObject::FindByName("A"), nullptr);
}

}  // namespace
