/*
 * Creates looping timers and fires those that are due. Every checks its arguments and adds a state
 * to the engine's TimerList, which owns it; the returned handle holds only a weak reference, so it
 * turns inactive once the state is gone. Cancelling just marks the state, and the next Run removes
 * it from the list.
 */
#include "engine/core/Timer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Seconds of slack, so that rounding in the summed game time does not delay an expiry by a frame.
constexpr double kTimeTolerance = 1e-6;

}  // namespace

bool TimerHandle::IsActive() const {
    auto s = state_.lock();
    return s && !s->cancelled;
}

void TimerHandle::Cancel() const {
    if (auto s = state_.lock()) {
        s->cancelled = true;
        // Dropping the callback frees its captures now, not when Run later erases the state.
        s->callback = nullptr;
    }
}

TimerHandle Timer::Every(float periodSeconds, std::function<void()> callback) {
    if (!(periodSeconds > 0.0f) || !std::isfinite(periodSeconds)) {
        Log::Warning("Timer::Every: the period must be a positive number of seconds (got {0})", periodSeconds);
        return {};
    }
    if (!callback) {
        Log::Warning("Timer::Every: no callback");
        return {};
    }
    Engine& e = Engine::Current();
    return TimerHandle(e.timers_->Add(periodSeconds, std::move(callback), e.time_.gameTime, e.time_.frameCount));
}

namespace detail {

std::shared_ptr<TimerState> TimerList::Add(double period, std::function<void()> callback, double now,
                                           long long frame) {
    auto s = std::make_shared<TimerState>();
    s->period = period;
    s->next = now + period;
    s->startFrame = frame;
    s->callback = std::move(callback);
    timers_.push_back(s);
    return s;
}

void TimerList::Run(double now, long long frame) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->cancelled; }),
                  timers_.end());
    // A callback may add timers and make the vector reallocate. The fixed count leaves new ones
    // for a later Run, and the shared_ptr copy below keeps the current state alive.
    const size_t n = timers_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<TimerState> t = timers_[i];
        // A timer never fires in the frame that started it, nor twice in one frame if Run is
        // called again.
        if (t->cancelled || frame <= t->startFrame || t->lastFiredFrame == frame) continue;
        if (now + kTimeTolerance < t->next) continue;
        t->lastFiredFrame = frame;
        // Next expiry on the period grid, strictly after now.
        double behind = std::floor((now + kTimeTolerance - t->next) / t->period);
        // With next 5, period 5 and now 17, behind is 2 and next becomes 20; the expiries at 10
        // and 15 are dropped.
        t->next += (behind + 1.0) * t->period;
        std::function<void()> fn = t->callback;  // the callback may cancel (and clear) itself
        CallbackScope scope;
        try {
            if (fn) fn();
        } catch (const std::exception& ex) {
            Log::Error("Exception in timer callback: {0}", ex.what());
        } catch (...) {
            Log::Error("Exception in timer callback: unknown exception");
        }
    }
}

}  // namespace detail

}  // namespace engine
