#pragma once
// Frame time, read from anywhere on the main thread. Totals are double, deltas float.
//
// At the start of every frame the engine reads its clock: the real delta is capped
// by MaximumDeltaTime, giving UnscaledDeltaTime, and DeltaTime = UnscaledDeltaTime ×
// TimeScale. Inside FixedUpdate (and the physics step) DeltaTime reads
// FixedDeltaTime and GameTime reads FixedTime.

#include <chrono>
#include <cstdint>
#include <string>

namespace engine {

// A local calendar date and time.
struct DateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    static DateTime FromTimePoint(std::chrono::system_clock::time_point t);
    // "YYYY-MM-DDTHH:MM:SS.mmm"
    std::string ToString() const;
};

class Time {
public:
    // Scaled seconds of this frame (FixedDeltaTime inside a fixed step).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // The fixed step, 0.02 s by default.
    static float FixedDeltaTime();
    // Values <= 0 (and NaN) are ignored and logged.
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    // Takes effect from the next frame; a negative (or NaN) scale is ignored and logged.
    static void SetTimeScale(float scale);
    // Cap of the real delta of one frame (1/3 s by default).
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);

    // Scaled seconds since start-up at the beginning of this frame (FixedTime inside
    // a fixed step).
    static double GameTime();
    static double UnscaledTime();
    // Time of the current (or last) fixed step.
    static double FixedTime();
    // Frames started so far; 1 during the first frame.
    static long long FrameCount();
    // A live reading of the engine clock since the engine started. Under the virtual
    // clock it is constant within a frame unless a test advances the clock.
    static double RealtimeSinceStartup();
    // True inside the fixed steps of a frame.
    static bool InFixedStep();

    // The wall clock now: under the virtual clock its epoch plus virtual time.
    static std::chrono::system_clock::time_point SystemNow();
    // SystemNow in local calendar time.
    static DateTime LocalNow();
};

// Measures elapsed time on the engine clock, in milliseconds.
class Stopwatch {
public:
    static Stopwatch StartNew();
    void Start();
    void Stop();
    void Reset();
    void Restart();
    bool IsRunning() const { return running_; }
    double ElapsedSeconds() const;
    int64_t ElapsedMilliseconds() const;

private:
    double accumulated_ = 0.0;
    double startedAt_ = 0.0;
    bool running_ = false;
};

}  // namespace engine
