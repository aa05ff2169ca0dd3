/*
 * Measures time in seconds from zero, either with a counter that moves only when told to or with
 * the machine's steady clock.
 */
#include "engine/core/Clock.h"

#include <thread>

namespace engine {

VirtualClock::VirtualClock(double frameInterval)
    : interval_(frameInterval > 0.0 ? frameInterval : 1.0 / 60.0), epoch_(std::chrono::system_clock::now()) {}

double VirtualClock::Now() {
    now_ += perRead_;
    return now_;
}

std::chrono::system_clock::time_point VirtualClock::WallNow() {
    // Rounds to the nearest system clock tick, as truncation could lose one to floating-point
    // error.
    auto offset = std::chrono::round<std::chrono::system_clock::duration>(std::chrono::duration<double>(now_));
    return epoch_ + offset;
}

void VirtualClock::SetFrameInterval(double seconds) {
    if (seconds > 0.0) interval_ = seconds;
}

void VirtualClock::Advance(double seconds) {
    if (seconds > 0.0) now_ += seconds;
}

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

double RealClock::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RealClock::Pace(double frameSeconds) {
    using namespace std::chrono;
    // Written as a negation so that NaN is rejected too.
    if (!(frameSeconds > 0.0)) return;
    auto interval = duration_cast<steady_clock::duration>(duration<double>(frameSeconds));
    auto now = steady_clock::now();
    if (!pacing_) {
        pacing_ = true;
        nextFrame_ = now + interval;
    }
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
    // Steps from the previous slot, not from the wake-up time, so oversleeping does not add up:
    // with 10 ms slots, waking at 12 still aims for 20.
    nextFrame_ += interval;
    // After a long stall start afresh instead of racing to catch up.
    if (nextFrame_ < steady_clock::now()) nextFrame_ = steady_clock::now();
}

}  // namespace engine
