#pragma once
// Clocks drive the frame loop's real time. The engine reads its clock once at the
// start of every frame; Time::RealtimeSinceStartup reads it live.
//
// VirtualClock: every frame advances it by a fixed interval (1/60 s by default),
// the first frame included, so runs are deterministic and as fast as the machine
// allows. Tests may also advance it by hand, or per read.
// RealClock: the steady clock of the machine; Pace() sleeps to hold a frame rate.

#include <chrono>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since the clock was created; a live reading.
    virtual double Now() = 0;
    // Called by the engine at the start of every frame, before it reads Now().
    virtual void BeginFrame() {}
    // Called instead of BeginFrame for a frame stepped with an explicit delta.
    virtual void BeginFrame(double delta) { (void)delta; }
    // Sleeps until the next frame slot of the given length (real-time runs only).
    virtual void Pace(double frameSeconds) { (void)frameSeconds; }
    virtual bool IsVirtual() const = 0;
    // The wall-clock time point now.
    virtual std::chrono::system_clock::time_point WallNow() = 0;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double frameInterval = 1.0 / 60.0);

    double Now() override;
    void BeginFrame() override { now_ += interval_; }
    void BeginFrame(double delta) override { Advance(delta); }
    bool IsVirtual() const override { return true; }
    // Epoch + virtual time.
    std::chrono::system_clock::time_point WallNow() override;

    double FrameInterval() const { return interval_; }
    // Values <= 0 are ignored.
    void SetFrameInterval(double seconds);
    // Moves the clock forward by hand (negative values are ignored).
    void Advance(double seconds);
    // Each Now() reading first advances the clock by this much (0 = constant within
    // a frame), for code that slices work by real time.
    void SetAdvancePerRead(double seconds) { perRead_ = seconds > 0.0 ? seconds : 0.0; }
    // The wall-clock time at virtual time 0 (default: the system time at creation).
    void SetEpoch(std::chrono::system_clock::time_point epoch) { epoch_ = epoch; }
    std::chrono::system_clock::time_point Epoch() const { return epoch_; }

private:
    double interval_;
    double now_ = 0.0;
    double perRead_ = 0.0;
    std::chrono::system_clock::time_point epoch_;
};

class RealClock final : public Clock {
public:
    RealClock();

    double Now() override;
    void Pace(double frameSeconds) override;
    bool IsVirtual() const override { return false; }
    std::chrono::system_clock::time_point WallNow() override { return std::chrono::system_clock::now(); }

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point nextFrame_{};
    bool pacing_ = false;
};

}  // namespace engine
