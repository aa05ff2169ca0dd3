/*
 * Answers the static time queries from the time_ record of the current Engine, turns wall-clock
 * instants into calendar fields, and measures intervals on the engine clock. The frame values are
 * plain reads of that record, while RealtimeSinceStartup, SystemNow and a running Stopwatch ask
 * the clock on each call. The setters write to the same record after rejecting unusable values,
 * leaving the old value in place.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    long long secs = ms / 1000;
    long long rem = ms % 1000;
    // Integer division truncates toward zero, so an instant before 1970 leaves a negative
    // remainder. Borrowing one second keeps the milliseconds in 0..999: for -1 ms, secs 0 and rem
    // -1 become -1 and 999.
    if (rem < 0) {
        rem += 1000;
        --secs;
    }
    std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&tt, &tm);
    DateTime d;
    // std::tm counts years from 1900 and months from 0.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.millisecond = static_cast<int>(rem);
    return d;
}

std::string DateTime::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                  millisecond);
    return buf;
}

float Time::DeltaTime() {
    const Engine& e = Engine::Current();
    return e.time_.inFixedStep ? e.time_.fixedDeltaTime : e.time_.deltaTime;
}

float Time::UnscaledDeltaTime() { return Engine::Current().time_.unscaledDeltaTime; }

float Time::FixedDeltaTime() { return Engine::Current().time_.fixedDeltaTime; }

void Time::SetFixedDeltaTime(float seconds) {
    // The negated comparison also catches NaN, which fails every ordered comparison; infinity
    // needs its own test.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Log::Warning("Time: fixed delta time {0} ignored", seconds);
        return;
    }
    Engine::Current().time_.fixedDeltaTime = seconds;
}

float Time::TimeScale() { return Engine::Current().time_.timeScale; }

void Time::SetTimeScale(float scale) {
    // Zero passes here, unlike in SetFixedDeltaTime, because a scale of 0 is how scaled time is
    // frozen.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        Log::Warning("Time: time scale {0} ignored", scale);
        return;
    }
    Engine::Current().time_.timeScale = scale;
}

float Time::MaximumDeltaTime() { return Engine::Current().time_.maximumDeltaTime; }

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f)) {
        Log::Warning("Time: maximum delta time {0} ignored", seconds);
        return;
    }
    Engine::Current().time_.maximumDeltaTime = seconds;
}

double Time::GameTime() {
    const Engine& e = Engine::Current();
    return e.time_.inFixedStep ? e.time_.fixedTime : e.time_.gameTime;
}

double Time::UnscaledTime() { return Engine::Current().time_.unscaledTime; }

double Time::FixedTime() { return Engine::Current().time_.fixedTime; }

long long Time::FrameCount() { return Engine::Current().time_.frameCount; }

double Time::RealtimeSinceStartup() {
    Engine& e = Engine::Current();
    return e.clock_->Now() - e.time_.clockStart;
}

bool Time::InFixedStep() { return Engine::Current().time_.inFixedStep; }

std::chrono::system_clock::time_point Time::SystemNow() { return Engine::Current().clock_->WallNow(); }

DateTime Time::LocalNow() { return DateTime::FromTimePoint(SystemNow()); }

Stopwatch Stopwatch::StartNew() {
    Stopwatch s;
    s.Start();
    return s;
}

void Stopwatch::Start() {
    // A repeated Start keeps the first startedAt_, so the interval under way is not lost.
    if (running_) return;
    running_ = true;
    startedAt_ = Engine::Current().clock_->Now();
}

void Stopwatch::Stop() {
    if (!running_) return;
    // Adding to the total lets later Start and Stop pairs continue the same measurement.
    accumulated_ += Engine::Current().clock_->Now() - startedAt_;
    running_ = false;
}

void Stopwatch::Reset() {
    accumulated_ = 0.0;
    running_ = false;
}

// Reset has to come first: it clears running_, and Start returns at once while that is set.
void Stopwatch::Restart() {
    Reset();
    Start();
}

double Stopwatch::ElapsedSeconds() const {
    double total = accumulated_;
    if (running_) total += Engine::Current().clock_->Now() - startedAt_;
    // A clock reading earlier than startedAt_ would give a negative total, so the result is held
    // at 0.
    return total > 0.0 ? total : 0.0;
}

int64_t Stopwatch::ElapsedMilliseconds() const {
    // Whole milliseconds; the small bias keeps sums like 3 x 1/60 s from reading 49.
    return static_cast<int64_t>(std::floor(ElapsedSeconds() * 1000.0 + 1e-6));
}

}  // namespace engine
