/*
 * Moves one time scale towards a target each frame and writes it to the engine. Requests only
 * choose a target and a speed; Update does the easing, so their effect shows on the next frame. A
 * timed scale adds a deadline, after which Update heads for pauseTimeScale instead. Clear is the
 * exception: it writes 1 to the engine straight away.
 */
#include "base/TimeService.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace ZanGame {

namespace {

class EngineClock final : public ITimeServiceClock {
public:
    double RealtimeSinceStartup() override { return engine::Time::RealtimeSinceStartup(); }
    float UnscaledDeltaTime() override { return engine::Time::UnscaledDeltaTime(); }
};

}  // namespace

void TimeService::SetClock(std::shared_ptr<ITimeServiceClock> clock) { clock_ = std::move(clock); }

float TimeService::Now() {
    // Created on first need, which is how a null given to SetClock brings the engine clock back.
    if (!clock_) clock_ = std::make_shared<EngineClock>();
    return static_cast<float>(clock_->RealtimeSinceStartup());
}

bool TimeService::Initialize() {
    Clear();
    return true;
}

void TimeService::Shutdown() { Clear(); }

void TimeService::Clear() {
    duration = 0.0f;
    scaling = false;
    currentTimeScale = 1.0f;
    targetTimeScale = 1.0f;
    pauseTimeScale = 1.0f;
    UpdateTimeScale();
}

void TimeService::SetTargetTimeScale(float scale, float transitionTime) {
    // The negated >= also refuses NaN, for which the comparison is false.
    if (!(scale >= 0.0f) || std::isinf(scale)) {
        engine::Log::Warning("TimeService: time scale {0} refused (it must be a finite number >= 0)", scale);
        return;
    }
    targetTimeScale = scale;
    // From 1 to 0.2 over 0.4 s gives a speed of 2 per second; a 0.02 s frame then moves the scale
    // by 0.04.
    speed = transitionTime > 0.0f ? std::fabs(scale - currentTimeScale) / transitionTime : kImmediateSpeed;
}

void TimeService::Pause(float scale, float transitionTime) {
    // Tested here as well, because a refused scale must not be remembered in pauseTimeScale.
    if (!(scale >= 0.0f) || std::isinf(scale)) {
        engine::Log::Warning("TimeService: time scale {0} refused (it must be a finite number >= 0)", scale);
        return;
    }
    pauseTimeScale = scale;
    SetTargetTimeScale(scale, transitionTime);
}

void TimeService::Recover(float transitionTime) {
    pauseTimeScale = 1.0f;
    SetTargetTimeScale(1.0f, transitionTime);
}

void TimeService::ScaleTime(float duration_, float scale, float transitionTime, float recoverTime_) {
    if (!(scale >= 0.0f) || std::isinf(scale)) {
        engine::Log::Warning("TimeService: time scale {0} refused (it must be a finite number >= 0)", scale);
        return;
    }
    SetTargetTimeScale(scale, transitionTime);
    recoverTime = recoverTime_;
    duration = duration_ + transitionTime;
    scaling = true;
    scaleStartTime = Now();
}

void TimeService::StartRecover() {
    SetTargetTimeScale(pauseTimeScale, recoverTime);
    duration = 0.0f;
    scaling = false;
}

void TimeService::UpdateTimeScale() { engine::Time::SetTimeScale(currentTimeScale); }

void TimeService::Update() {
    // Has to come before the step below: Now() creates clock_ when none is set.
    float now = Now();
    if (scaling && now - scaleStartTime > duration) {
        SetTargetTimeScale(pauseTimeScale, recoverTime);
        duration = 0.0f;
        scaling = false;
    }
    float step = speed * clock_->UnscaledDeltaTime();
    if (currentTimeScale < targetTimeScale) {
        // The step is cut off at the target, so the immediate speed (20000 × 0.02 s = 400) lands
        // exactly on it.
        currentTimeScale = std::fmin(currentTimeScale + step, targetTimeScale);
    } else if (currentTimeScale > targetTimeScale) {
        currentTimeScale = std::fmax(currentTimeScale - step, targetTimeScale);
    }
    UpdateTimeScale();
}

}  // namespace ZanGame
