// The frame: order of the steps, fixed steps, time scale, clocks.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "EngineTestSupport.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using engine::Engine;
using engine::FramePhase;
using engine::Routine;
using engine::SceneObject;
using engine::Time;
using enginetest::CallLog;
using enginetest::Recorder;
using Entries = std::vector<std::string>;

// Adds nothing to the base fixture, so each test starts from the defaults that the numbers below
// rely on: time scale 1, a fixed delta of 0.02 s and a maximum delta of 1/3 s.
class FrameTest : public enginetest::EngineTest {};

// Takes its readings inside the fixed step, where delta and game time differ from those of the
// surrounding frame. The -1 values cannot come from a real step, so they show when none has run.
struct FixedCounter : engine::ScriptComponent {
    int steps = 0;
    float deltaSeen = -1.0f;
    double timeSeen = -1.0;
    bool inFixed = false;
    void FixedUpdate() override {
        ++steps;
        deltaSeen = Time::DeltaTime();
        timeSeen = Time::GameTime();
        inFixed = Time::InFixedStep();
    }
};

TEST_F(FrameTest, FixedStepsPerFrameForDeltasAndTimeScales) {
    struct Case {
        double delta;
        float scale;
        int steps;
    };
    // The steps are the whole multiples of 0.02 s in the capped and scaled delta. 0.05 s gives 2
    // and leaves 0.01 over. The cap applies before the scale: 0.5 s becomes 0.333 s, which is 16
    // steps at scale 1, and at scale 2 it is 0.667 s and 33 steps.
    const Case cases[] = {
        {0.0, 1.0f, 0},   {0.01, 1.0f, 0},  {0.02, 1.0f, 1},  {0.05, 1.0f, 2},  {0.1, 1.0f, 5},
        {0.5, 1.0f, 16},  // capped at the maximum delta (1/3 s)
        {0.02, 0.0f, 0},  {1.0, 0.0f, 0},   {0.02, 0.5f, 0},  {0.04, 0.5f, 1},  {0.1, 0.5f, 2},
        {0.01, 2.0f, 1},  {0.02, 2.0f, 2},  {0.05, 2.0f, 5},  {0.5, 2.0f, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "delta " << c.delta << " scale " << c.scale);
        // Time left over from one case would otherwise count towards the steps of the next.
        Engine::Reset();
        auto* counter = SceneObject::Create("O")->AddComponent<FixedCounter>();
        int hookSteps = 0;
        Engine::Current().AddHook(FramePhase::FixedStep, [&] { ++hookSteps; });
        // A frame of zero length lets Start run without adding any time. Without it the counter
        // would miss the steps of the measured frame, while the hook would still count them.
        Engine::Current().Frame(0.0);  // Start runs
        Time::SetTimeScale(c.scale);
        Engine::Current().Frame(c.delta);
        EXPECT_EQ(counter->steps, c.steps);
        EXPECT_EQ(hookSteps, c.steps);
        float unscaled = static_cast<float>(std::min(c.delta, 1.0 / 3.0));
        EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), unscaled);
        EXPECT_FLOAT_EQ(Time::DeltaTime(), unscaled * c.scale);
        // Fixed time moves by whole steps, so the time left over is not part of it.
        EXPECT_NEAR(Time::FixedTime(), c.steps * 0.02, 1e-6);
    }
}

TEST_F(FrameTest, FixedStepsAccumulateOverFramesOfTheVirtualClock) {
    struct Case {
        float scale;
        std::vector<int> cumulative;  // after frames 1..10 of 1/60 s
    };
    // After n frames, n/60 s times the scale has built up, and each full 0.02 s is a step. At
    // scale 1, frame 6 stands at 0.1 s and step 5; frame 7 at 0.117 s adds none, as step 6 needs
    // 0.12 s. Frame 6 lands exactly on a step, so it also shows that rounding loses none.
    const Case cases[] = {
        {1.0f, {0, 1, 2, 3, 4, 5, 5, 6, 7, 8}},
        {0.5f, {0, 0, 1, 1, 2, 2, 2, 3, 3, 4}},
        {2.0f, {1, 3, 5, 6, 8, 10, 11, 13, 15, 16}},
        {0.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
        Engine::Reset();
        int steps = 0;
        Engine::Current().AddHook(FramePhase::FixedStep, [&] { ++steps; });
        Time::SetTimeScale(c.scale);
        std::vector<int> got;
        for (int i = 0; i < 10; ++i) {
            // Without an argument the frame takes its delta from the virtual clock, 1/60 s by
            // default.
            Engine::Current().Frame();
            got.push_back(steps);
        }
        EXPECT_EQ(got, c.cumulative);
    }
}

TEST_F(FrameTest, FixedUpdateSeesTheFixedDeltaAndFixedTime) {
    auto* counter = SceneObject::Create("O")->AddComponent<FixedCounter>();
    E().Frame(0.0);
    // The frame of 0.1 s now holds two steps of 0.05 s. Inside them the delta reads 0.05 and the
    // time of the last one 0.1; after the frame the delta reads 0.1 again.
    Time::SetFixedDeltaTime(0.05f);
    E().Frame(0.1);
    EXPECT_EQ(counter->steps, 2);
    EXPECT_FLOAT_EQ(counter->deltaSeen, 0.05f);
    EXPECT_NEAR(counter->timeSeen, 0.1, 1e-6);
    EXPECT_TRUE(counter->inFixed);
    EXPECT_FALSE(Time::InFixedStep());
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_NEAR(Time::GameTime(), 0.1, 1e-6);
}

TEST_F(FrameTest, FixedUpdateWaitsForStart) {
    // A component created before a frame with fixed steps gets Start in that frame's
    // update step, so its first FixedUpdate is in the next frame.
    auto* counter = SceneObject::Create("O")->AddComponent<FixedCounter>();
    E().Frame(0.04);
    EXPECT_EQ(counter->steps, 0);
    EXPECT_TRUE(counter->HasStarted());
    // The two steps that passed before Start are not made up for: this frame adds its own two and
    // no more.
    E().Frame(0.04);
    EXPECT_EQ(counter->steps, 2);
}

TEST_F(FrameTest, TimeTotalsAndTheMaximumDelta) {
    E().Frame(0.1);
    E().Frame(0.05);
    EXPECT_EQ(Time::FrameCount(), 2);
    EXPECT_NEAR(Time::GameTime(), 0.15, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 0.15, 1e-6);
    Time::SetTimeScale(2.0f);
    // 1 s is cut to 1/3 s first and then doubled, so the scaled delta of 2/3 s may exceed the
    // maximum.
    E().Frame(1.0);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 2.0f / 3.0f);
    Time::SetMaximumDeltaTime(0.1f);
    E().Frame(0.5);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    // The totals are sums of the capped deltas. Unscaled, that is 0.15 + 0.333 + 0.1 = 0.583 s; in
    // game time the last two frames count double, which makes 1.017 s.
    EXPECT_NEAR(Time::UnscaledTime(), 0.15 + 1.0 / 3.0 + 0.1, 1e-5);
    EXPECT_NEAR(Time::GameTime(), 0.15 + 2.0 / 3.0 + 0.2, 1e-5);
}

TEST_F(FrameTest, AFrameOfZeroDeltaStillRunsUpdate) {
    CallLog log;
    SceneObject::Create("O")->AddComponent<Recorder>(&log, "A");
    log.Take();
    EXPECT_TRUE(E().Frame(0.0));
    EXPECT_EQ(log.Take(), (Entries{"O.A.Start", "O.A.Update", "O.A.LateUpdate"}));
    EXPECT_EQ(Time::FrameCount(), 1);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_EQ(Time::RealtimeSinceStartup(), 0.0);
}

TEST_F(FrameTest, ATimeScaleSetMidFrameAppliesNextFrame) {
    CallLog log;
    std::vector<float> lateDeltas;
    Recorder* r = SceneObject::Create("O")->AddComponent<Recorder>(&log, "A");
    r->on["Update"] = [](Recorder&) {
        if (Time::FrameCount() == 2) Time::SetTimeScale(0.0f);
    };
    // LateUpdate runs after the Update that changes the scale, so a change that took effect within
    // the frame would show up here as a delta of 0 in frame 2.
    r->on["LateUpdate"] = [&](Recorder&) { lateDeltas.push_back(Time::DeltaTime()); };
    int steps = 0;
    E().AddHook(FramePhase::FixedStep, [&] { ++steps; });
    E().Frame(0.02);
    E().Frame(0.02);
    EXPECT_EQ(Time::TimeScale(), 0.0f);  // reads back at once
    int stepsBefore = steps;
    E().Frame(0.02);
    ASSERT_EQ(lateDeltas.size(), 3u);
    EXPECT_FLOAT_EQ(lateDeltas[1], 0.02f);
    EXPECT_FLOAT_EQ(lateDeltas[2], 0.0f);
    EXPECT_EQ(steps, stepsBefore);
}

TEST_F(FrameTest, InvalidTimeSettingsAreIgnoredAndLogged) {
    engine::LogCapture capture;
    // A valid value other than the default comes first. Reading 0.5 back then shows that a refused
    // value leaves the last one in place instead of restoring 1.
    Time::SetTimeScale(0.5f);
    Time::SetTimeScale(-1.0f);
    Time::SetTimeScale(std::nanf(""));
    EXPECT_EQ(Time::TimeScale(), 0.5f);
    Time::SetFixedDeltaTime(0.0f);
    Time::SetFixedDeltaTime(-0.02f);
    EXPECT_EQ(Time::FixedDeltaTime(), 0.02f);
    // Two refused scales and two refused fixed deltas, each with a warning.
    EXPECT_GE(capture.Count(engine::LogLevel::Warning), 4u);
}

TEST_F(FrameTest, TheVirtualClockAdvancesEveryFrameTheFirstIncluded) {
    E().Frame();
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartup(), 1.0 / 60.0);
    E().GetVirtualClock()->SetFrameInterval(0.05);
    E().Frame();
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.05f);
    EXPECT_EQ(Time::FrameCount(), 2);
}

TEST_F(FrameTest, RealTimeIsLiveButConstantWithinAFrameUnlessAdvanced) {
    std::vector<double> reads;
    Recorder* r = SceneObject::Create("O")->AddComponent<Recorder>(nullptr, "A");
    r->on["Update"] = [&](Recorder&) {
        reads.push_back(Time::RealtimeSinceStartup());
        reads.push_back(Time::RealtimeSinceStartup());
        // Moves the clock by hand in mid-frame. Reads jump by exactly this much, while the two
        // reads before it are equal.
        Engine::Current().GetVirtualClock()->Advance(0.25);
        reads.push_back(Time::RealtimeSinceStartup());
    };
    E().Frame();
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0], reads[1]);
    EXPECT_NEAR(reads[2] - reads[0], 0.25, 1e-12);
    // The hand-advanced time shows up in the next frame's real delta.
    E().Frame();
    // 0.25 s plus the usual 1/60 s is about 0.267 s, still below the maximum delta, so nothing is
    // cut off.
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.25 + 1.0 / 60.0, 1e-6);

    // From here each read itself moves the clock by 1 ms, so two reads in a row differ.
    E().GetVirtualClock()->SetAdvancePerRead(0.001);
    double a = Time::RealtimeSinceStartup();
    double b = Time::RealtimeSinceStartup();
    EXPECT_NEAR(b - a, 0.001, 1e-12);
}

TEST_F(FrameTest, StepsRunInTheDesignedOrder) {
    CallLog log;
    Time::SetFixedDeltaTime(0.02f);
    SceneObject* o = SceneObject::Create("O");
    Recorder* a = o->AddComponent<Recorder>(&log, "A");
    SceneObject* x = SceneObject::Create("X");
    x->AddComponent<Recorder>(&log, "B");
    // Both components must have started, or they would miss the fixed step of the frame under
    // test.
    E().Frame(0.0);  // Start both
    const std::pair<FramePhase, const char*> phases[] = {
        {FramePhase::Early, "Early"},   {FramePhase::FixedStep, "Fixed"}, {FramePhase::Input, "Input"},
        {FramePhase::Tweens, "Tweens"}, {FramePhase::Animation, "Anim"},  {FramePhase::Render, "Render"},
        {FramePhase::Cleanup, "Cleanup"},
    };
    for (auto [phase, name] : phases) {
        // A structured binding cannot be captured by a lambda before C++20, so the name goes into
        // a plain local, which the hook then copies.
        std::string n = name;
        E().AddHook(phase, [&log, n] { log.Add(n); });
    }
    // The log is a parameter and not a capture. A coroutine copies its parameters into its own
    // frame, while captures live in the lambda object, which is gone at the end of this statement,
    // long before the routine resumes.
    a->StartRoutine([](CallLog* l) -> Routine {
        co_await engine::NextFrame{};
        l->Add("Routine");
    }(&log));
    a->StartRoutine([](CallLog* l) -> Routine {
        co_await engine::WaitForEndOfFrame{};
        l->Add("EndOfFrame");
    }(&log));
    engine::Dispatcher::Post([&log] { log.Add("Dispatch"); });
    // Destruction is put off to the end of the frame, so X still gets its fixed, update and late
    // callbacks and is taken down between the end-of-frame routines and the cleanup hook.
    engine::Object::Destroy(x);
    log.Take();
    // Exactly one fixed step long, so the fixed entries appear once. In the fixed step the
    // components come before the hook.
    E().Frame(0.02);
    EXPECT_EQ(log.Take(),
              (Entries{"Dispatch", "Early", "O.A.FixedUpdate", "X.B.FixedUpdate", "Fixed", "Input", "O.A.Update",
                       "X.B.Update", "Routine", "Tweens", "Anim", "O.A.LateUpdate", "X.B.LateUpdate", "Render",
                       "EndOfFrame", "X.B.OnDisable", "X.B.OnDestroy", "Cleanup"}));
}

TEST_F(FrameTest, HooksRunByOrderAndCanBeRemovedMeanwhile) {
    CallLog log;
    // Declared before the hooks because the one at -5 needs the id that is assigned two calls
    // later. It reads it by reference when the frame runs.
    int second = 0;
    E().AddHook(FramePhase::Early, [&] { log.Add("late"); }, 10);
    E().AddHook(FramePhase::Early, [&] {
        log.Add("first");
        E().RemoveHook(second);
    }, -5);
    // Order 0 puts this hook after the one that removes it. A removed hook must be skipped even
    // when its phase is already running.
    second = E().AddHook(FramePhase::Early, [&] { log.Add("removed"); }, 0);
    // The exception is caught and logged with its message, so it does not leave Frame.
    E().AddHook(FramePhase::Early, [] { throw std::runtime_error("hook failure"); }, 20);
    engine::LogCapture capture;
    E().Frame();
    EXPECT_EQ(log.Take(), (Entries{"first", "late"}));
    EXPECT_TRUE(capture.Contains("hook failure", engine::LogLevel::Error));
}

TEST_F(FrameTest, FrameInsideAFrameIsRefused) {
    engine::LogCapture capture;
    // Starts as true, so the false checked below must come from the refused inner call. That call
    // leaves the frame count alone, and the outer frame still completes.
    bool inner = true;
    E().AddHook(FramePhase::Input, [&] { inner = Engine::Current().Frame(); });
    EXPECT_TRUE(E().Frame());
    EXPECT_FALSE(inner);
    EXPECT_EQ(Time::FrameCount(), 1);
    EXPECT_TRUE(capture.Contains("inside a frame", engine::LogLevel::Error));
}

TEST_F(FrameTest, WorkPostedFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
    CallLog log;
    Recorder* r = SceneObject::Create("O")->AddComponent<Recorder>(&log, "A");
    (void)r;
    std::thread worker([&log] { engine::Dispatcher::Post([&log] { log.Add("posted"); }); });
    // Joining before the frame makes sure that the work is queued by then, so the outcome does not
    // depend on thread timing.
    worker.join();
    // Also guards the order: had the work run at once on the worker, its entry would be dropped
    // here and could not come first below.
    log.Take();
    E().Frame();
    Entries got = log.Take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "posted");
    EXPECT_TRUE(engine::Dispatcher::IsMainThread());
}

TEST_F(FrameTest, ResetGivesAFreshEngine) {
    Time::SetTimeScale(3.0f);
    // A handle reads as empty once its object is destroyed; a plain pointer would dangle after the
    // reset.
    engine::Handle<SceneObject> o = SceneObject::Create("O");
    E().Frame();
    Engine::Reset();
    EXPECT_FALSE(o);
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(Time::GameTime(), 0.0);
    EXPECT_EQ(SceneObject::FindByName("O"), nullptr);
}

TEST_F(FrameTest, StopwatchAndLocalTimeFollowTheVirtualClock) {
    using namespace std::chrono;
    auto epoch = system_clock::from_time_t(1700000000);
    E().GetVirtualClock()->SetEpoch(epoch);
    engine::Stopwatch watch = engine::Stopwatch::StartNew();
    for (int i = 0; i < 3; ++i) E().Frame();
    // Three frames of 1/60 s are 50 ms. The stopped watch stays there through the fourth frame.
    EXPECT_EQ(watch.ElapsedMilliseconds(), 50);
    watch.Stop();
    E().Frame();
    EXPECT_EQ(watch.ElapsedMilliseconds(), 50);
    // With the four frames before, this makes 60, so the clock stands one second after the epoch.
    for (int i = 0; i < 56; ++i) E().Frame();
    EXPECT_NEAR(duration<double>(Time::SystemNow() - epoch).count(), 1.0, 1e-6);
    // Goes through the same conversion to local time as LocalNow, so the comparison holds in
    // whatever time zone the test runs.
    engine::DateTime expected = engine::DateTime::FromTimePoint(epoch + seconds(1));
    EXPECT_EQ(Time::LocalNow().ToString(), expected.ToString());
    EXPECT_EQ(expected.ToString().size(), 23u);
}

}  // namespace
