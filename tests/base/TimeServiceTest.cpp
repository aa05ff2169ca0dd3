#include "base/TimeService.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace ZanGame {
namespace {

class ManualClock : public ITimeServiceClock {
public:
    double RealtimeSinceStartup() override { return now; }
    float UnscaledDeltaTime() override { return delta; }
    double now = 100.0;  // not 0, so start times are real readings
    float delta = 0.0f;
};

class TimeServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        Singletons::DestroyAll();
        clock = std::make_shared<ManualClock>();
        ts = TimeService::Instance();
        ts->SetClock(clock);
        ASSERT_TRUE(ts->Initialize());
    }
    void TearDown() override {
        Singletons::DestroyAll();
        engine::Engine::Reset();
    }
    // One frame of `dt` real seconds.
    float Step(float dt) {
        clock->now += dt;
        clock->delta = dt;
        ts->Update();
        return ts->currentTimeScale;
    }
    // Frames of `dt` until `seconds` have passed.
    float Run(float seconds, float dt = 0.01f) {
        int n = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < n; ++i) Step(dt);
        return ts->currentTimeScale;
    }

    std::shared_ptr<ManualClock> clock;
    TimeService* ts = nullptr;
};

TEST_F(TimeServiceTest, InitializeSetsEverythingToNormalSpeed) {
    EXPECT_EQ(ts->name(), "TimeService");
    EXPECT_FLOAT_EQ(ts->currentTimeScale, 1.0f);
    EXPECT_FLOAT_EQ(ts->TargetTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(ts->PauseTimeScale(), 1.0f);
    EXPECT_FALSE(ts->IsScaling());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(TimeServiceTest, PauseEasesAtAFixedSpeedWithoutOvershoot) {
    ts->Pause(0.2f, 0.5f);
    EXPECT_FLOAT_EQ(ts->Speed(), 1.6f);
    EXPECT_NEAR(Step(0.1f), 0.84f, 1e-5);
    EXPECT_NEAR(Step(0.1f), 0.68f, 1e-5);
    EXPECT_NEAR(Step(0.25f), 0.28f, 1e-5);
    EXPECT_FLOAT_EQ(Step(0.25f), 0.2f);  // 0.28 - 0.4 would pass the target
    EXPECT_FLOAT_EQ(Step(0.25f), 0.2f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.2f);

    // And upwards.
    ts->Recover(0.4f);
    EXPECT_FLOAT_EQ(ts->PauseTimeScale(), 1.0f);
    EXPECT_NEAR(Step(0.2f), 0.6f, 1e-5);
    EXPECT_FLOAT_EQ(Step(0.3f), 1.0f);
}

TEST_F(TimeServiceTest, AChangeWithoutTransitionTakesEffectOnTheNextUpdate) {
    ts->Pause(0.2f, 0.0f);
    EXPECT_FLOAT_EQ(ts->Speed(), TimeService::kImmediateSpeed);
    EXPECT_FLOAT_EQ(ts->currentTimeScale, 1.0f);
    EXPECT_FLOAT_EQ(Step(1.0f / 60.0f), 0.2f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.2f);
}

TEST_F(TimeServiceTest, ScaleTimeEasesHoldsAndRecovers) {
    ts->Recover(0.1f);
    Run(0.2f);
    ts->ScaleTime(1.0f, 0.3f, 0.2f, 0.4f);
    EXPECT_TRUE(ts->IsScaling());
    EXPECT_FLOAT_EQ(ts->ScaleStartTime(), static_cast<float>(clock->now));
    EXPECT_NEAR(Run(0.1f), 0.65f, 1e-4);
    EXPECT_NEAR(Run(0.1f), 0.3f, 1e-4);
    EXPECT_NEAR(Run(0.99f), 0.3f, 1e-6);  // held until 1.2 s have passed
    EXPECT_TRUE(ts->IsScaling());
    Run(0.02f);  // 1.21 s: the hold is over
    EXPECT_FALSE(ts->IsScaling());
    EXPECT_FLOAT_EQ(ts->TargetTimeScale(), 1.0f);
    EXPECT_NEAR(ts->Speed(), 0.7f / 0.4f, 1e-5);
    EXPECT_NEAR(Run(0.2f), 0.3f + 0.35f + 0.0175f, 0.02f);
    EXPECT_FLOAT_EQ(Run(0.3f), 1.0f);
}

TEST_F(TimeServiceTest, ATimedScaleBeforeAnyPauseReturnsToNormalSpeed) {
    // With a return scale of 0 the game would ease to a stop here.
    ts->ScaleTime(0.5f, 0.3f, 0.0f, 0.2f);
    Run(0.6f);
    EXPECT_FALSE(ts->IsScaling());
    EXPECT_FLOAT_EQ(Run(0.3f), 1.0f);
}

TEST_F(TimeServiceTest, RecoverDuringATimedScaleEasesBackAtOnce) {
    ts->ScaleTime(2.0f, 0.3f, 0.0f, 0.5f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(ts->currentTimeScale, 0.3f);
    ts->Recover(0.7f);
    EXPECT_FLOAT_EQ(Run(0.75f), 1.0f);
    EXPECT_TRUE(ts->IsScaling());
    Run(1.5f);  // the timed scale's own end sets the target to 1 again: no visible change
    EXPECT_FALSE(ts->IsScaling());
    EXPECT_FLOAT_EQ(ts->currentTimeScale, 1.0f);
}

TEST_F(TimeServiceTest, APauseDuringATimedScaleIsWhereItEnds) {
    ts->ScaleTime(1.0f, 0.5f, 0.0f, 0.2f);
    Step(0.1f);
    ts->Pause(0.0f, 0.1f);  // e.g. the game is paused during a slow motion
    EXPECT_FLOAT_EQ(Run(0.2f), 0.0f);
    Run(1.0f);  // the slow motion ends and eases to the pause scale, 0
    EXPECT_FALSE(ts->IsScaling());
    EXPECT_FLOAT_EQ(ts->TargetTimeScale(), 0.0f);
    EXPECT_FLOAT_EQ(ts->currentTimeScale, 0.0f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);
}

TEST_F(TimeServiceTest, ATimedScaleWithoutHoldStillEnds) {
    // No hold and no transition: it ends on the next update instead of keeping the
    // slow scale for good.
    ts->ScaleTime(0.0f, 0.4f, 0.0f, 0.0f);
    EXPECT_TRUE(ts->IsScaling());
    EXPECT_FLOAT_EQ(Step(0.01f), 1.0f);
    EXPECT_FALSE(ts->IsScaling());
    EXPECT_FLOAT_EQ(ts->TargetTimeScale(), 1.0f);
}

TEST_F(TimeServiceTest, StartRecoverEndsATimedScaleAtOnce) {
    ts->ScaleTime(5.0f, 0.2f, 0.0f, 0.0f);
    Step(0.1f);
    ts->StartRecover();
    EXPECT_FALSE(ts->IsScaling());
    EXPECT_FLOAT_EQ(Step(0.01f), 1.0f);
}

TEST_F(TimeServiceTest, ClearRestoresNormalSpeedImmediately) {
    ts->Pause(0.0f, 0.0f);
    Step(0.1f);
    ts->ScaleTime(3.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.0f);
    ts->Clear();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(ts->currentTimeScale, 1.0f);
    EXPECT_FALSE(ts->IsScaling());
    EXPECT_FLOAT_EQ(ts->PauseTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Run(4.0f, 0.1f), 1.0f);
}

TEST_F(TimeServiceTest, BadScalesAreRefused) {
    engine::LogCapture log;
    ts->Pause(-1.0f, 0.1f);
    ts->SetTargetTimeScale(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    ts->ScaleTime(1.0f, -0.5f, 0.0f, 0.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
    EXPECT_FLOAT_EQ(ts->PauseTimeScale(), 1.0f);
    EXPECT_FALSE(ts->IsScaling());
    EXPECT_FLOAT_EQ(Step(0.1f), 1.0f);
}

// With the engine's own clock: easing runs on real time, so it goes on when the
// game's time has stopped.
TEST_F(TimeServiceTest, EasesOnTheEngineRealTime) {
    ts->SetClock(nullptr);
    ts->Pause(0.0f, 0.5f);
    engine::Engine& e = engine::Engine::Current();
    for (int i = 0; i < 40; ++i) {
        e.Frame();
        ts->Update();
    }
    EXPECT_FLOAT_EQ(ts->currentTimeScale, 0.0f);
    double frozen = engine::Time::GameTime();
    ts->Recover(0.5f);
    for (int i = 0; i < 40; ++i) {
        e.Frame();
        ts->Update();
    }
    EXPECT_FLOAT_EQ(ts->currentTimeScale, 1.0f);
    EXPECT_GT(engine::Time::GameTime(), frozen);
}

}  // namespace
}  // namespace ZanGame
