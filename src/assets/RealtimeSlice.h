#pragma once
// A slice of real time for work spread over frames: the work goes on until the slice has
// run longer than its length, then the caller yields a frame and restarts the slice.
//
//     RealtimeSlice slice(0.1);
//     for (const auto& item : items) {
//         Load(item);
//         if (slice.Over()) { co_await engine::NextFrame{}; slice.Restart(); }
//     }

#include "engine/core/Time.h"

namespace ZanGame {

class RealtimeSlice {
public:
    explicit RealtimeSlice(double seconds) : seconds_(seconds), start_(engine::Time::RealtimeSinceStartup()) {}
    bool Over() const { return engine::Time::RealtimeSinceStartup() - start_ > seconds_; }
    void Restart() { start_ = engine::Time::RealtimeSinceStartup(); }

private:
    double seconds_;
    double start_;
};

}  // namespace ZanGame
