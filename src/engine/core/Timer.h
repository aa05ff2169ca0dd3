#pragma once
// A looping game-time timer without a host:
//
//     TimerHandle ping = Timer::Every(5.0f, [] { SendPing(); });
//     ping.Cancel();
//
// The first expiry is one period after the start; the callback runs in the
// routine phase, at most once per frame (expiries missed by a long frame are
// dropped, the period grid is kept). Frozen while the time scale is 0. The callback
// may cancel its own timer. An exception in the callback is logged; the timer goes on.

#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
struct TimerState;
}

class TimerHandle {
public:
    TimerHandle() = default;
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    void Cancel() const;

private:
    friend class Timer;
    explicit TimerHandle(std::weak_ptr<detail::TimerState> state) : state_(std::move(state)) {}
    std::weak_ptr<detail::TimerState> state_;
};

class Timer {
public:
    // A period <= 0 (or NaN) is refused and logged (empty handle).
    static TimerHandle Every(float periodSeconds, std::function<void()> callback);
};

namespace detail {

struct TimerState {
    double period = 0.0;
    double next = 0.0;
    long long startFrame = 0;
    long long lastFiredFrame = -1;
    bool cancelled = false;
    std::function<void()> callback;
};

// The engine's timers; run in the routine phase.
class TimerList {
public:
    std::shared_ptr<TimerState> Add(double period, std::function<void()> callback, double now, long long frame);
    void Run(double now, long long frame);
    void Clear() { timers_.clear(); }
    size_t Count() const { return timers_.size(); }

private:
    std::vector<std::shared_ptr<TimerState>> timers_;
};

}  // namespace detail

}  // namespace engine
