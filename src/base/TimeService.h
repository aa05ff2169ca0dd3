#pragma once
// The owner of the engine's global time scale. It eases the scale towards a target
// at a fixed speed measured in real (unscaled) time, so easing goes on while the game
// is slowed or stopped, and it runs timed slow motions that hold for a while and then
// ease back by themselves. Every frame (Update, after the combat host) it writes its
// current scale to the engine.
//
// All times are seconds (callers convert configuration milliseconds with × 0.001).
// The clock is the engine's frame time unless a test installs its own.

#include <memory>
#include <string_view>

#include "base/IGameService.h"
#include "base/Singleton.h"

namespace ZanGame {

// Where the service reads real time. The default reads the engine (Time).
class ITimeServiceClock {
public:
    virtual ~ITimeServiceClock() = default;
    // Real seconds since start-up, now.
    virtual double RealtimeSinceStartup() = 0;
    // The unscaled length of the current frame, in seconds.
    virtual float UnscaledDeltaTime() = 0;
};

class TimeService : public Singleton<TimeService>, public IGameService {
public:
    static constexpr std::string_view NAME = "TimeService";
    // The speed of a change without transition: immediate on the next update.
    static constexpr float kImmediateSpeed = 20000.0f;

    // IGameService.
    std::string_view name() const override { return NAME; }
    // Duration 0, current and target 1, engine time scale 1; true.
    bool Initialize() override;
    void Update() override;
    void FixedUpdate() override {}
    void LateUpdate() override {}
    // As Clear().
    void Shutdown() override;
    void OnAppPause(bool) override {}
    void FrameUpdate(int frameDuration) { (void)frameDuration; }

    // Ends any timed scale and puts current, target and the engine's scale to 1 and
    // the scale to return to after a timed scale to 1 (the easing speed stays).
    void Clear();

    // Eases to `scale` over `transitionTime` seconds of real time (at once, on the
    // next update, when transitionTime <= 0). A negative or NaN scale is refused with
    // a warning.
    void SetTargetTimeScale(float scale, float transitionTime);
    // Remembers `scale` as the scale to return to after a timed scale, then eases to it.
    void Pause(float scale, float transitionTime);
    // Remembers 1 as the scale to return to, then eases to 1.
    void Recover(float transitionTime);
    // Eases to `scale` over `transitionTime`, holds it until `duration` +
    // `transitionTime` seconds of real time have passed since this call, then eases
    // over `recoverTime` to the scale to return to (whatever it is at that moment).
    void ScaleTime(float duration, float scale, float transitionTime, float recoverTime);
    // Ends a running timed scale at once, easing back over its recover time.
    void StartRecover();
    // Writes currentTimeScale to the engine.
    void UpdateTimeScale();

    // Test hook: a clock of its own; null restores the engine clock.
    void SetClock(std::shared_ptr<ITimeServiceClock> clock);

    // State (read by tests and the scripts).
    float currentTimeScale = 1.0f;
    float TargetTimeScale() const { return targetTimeScale; }
    float Speed() const { return speed; }
    float Duration() const { return duration; }
    float ScaleStartTime() const { return scaleStartTime; }
    float RecoverTime() const { return recoverTime; }
    float PauseTimeScale() const { return pauseTimeScale; }
    // A timed scale is running (also one asked for with no hold time at all).
    bool IsScaling() const { return scaling; }

private:
    float Now();

    float targetTimeScale = 1.0f;
    float speed = 0.0f;
    float duration = 0.0f;
    float scaleStartTime = 0.0f;
    float recoverTime = 0.0f;
    bool scaling = false;
    // 1 from the start: a timed scale that ends before any Pause or Recover returns
    // to normal speed rather than to a stop.
    float pauseTimeScale = 1.0f;
    std::shared_ptr<ITimeServiceClock> clock_;
};

}  // namespace ZanGame
