/*
 * Turns a playhead position into a written value and a completion that runs once. Render takes the
 * node's own time, removes the delay, and has CyclePosition find the place inside the current
 * cycle. The eased fraction of that place goes to the subclass's Write. A lost target sets a flag
 * on the root, which is checked after each step that may set it, so nothing further is written or
 * completed.
 */
#include "engine/tween/TweenNode.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.h"

namespace engine::detail {

double CyclePosition(double local, double cycle, int loops, LoopType type, bool forward) {
    if (!(cycle > 0.0)) return 0.0;
    const double total = loops < 0 ? std::numeric_limits<double>::infinity() : loops * cycle;
    double k = 0.0;
    if (local >= total) {
        k = loops - 1;
    } else {
        const double q = std::max(local, 0.0) / cycle;
        // With cycle 2 and restart loops, local 4 is position 0 of cycle 2 going forward but
        // position 2 of cycle 1 going backward.
        k = forward ? std::floor(q) : std::max(0.0, std::ceil(q) - 1.0);
    }
    double c = std::clamp(local - k * cycle, 0.0, cycle);
    // Cycles count from 0, so the odd ones are mirrored; a yoyo of 2 loops therefore finishes on
    // the start value.
    if (type == LoopType::Yoyo && std::fmod(k, 2.0) == 1.0) c = cycle - c;
    return c;
}

void RunTweenCallback(const std::function<void()>& callback, const char* what) {
    if (!callback) return;
    CallbackScope scope;
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Error("Exception in a tween {0} callback: {1}", what, e.what());
    } catch (...) {
        Log::Error("Exception in a tween {0} callback: unknown exception", what);
    }
}

double TweenNode::Span() const {
    const double cycle = CycleDuration();
    // A zero cycle ends right after the delay, even with infinite loops set.
    if (!(cycle > 0.0)) return delay;
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return delay + cycle * loops;
}

TweenNode& TweenNode::Root() {
    TweenNode* n = this;
    while (n->parent) n = n->parent;
    return *n;
}

void TweenNode::Complete() {
    if (completed) return;
    // Set before the callback runs, so a completion reached again from inside it returns at once.
    completed = true;
    TweenNode& root = Root();
    if (root.lost || !TargetsAlive()) {
        root.lost = true;
        return;
    }
    if (!onComplete) return;
    std::function<void()> callback = std::move(onComplete);  // runs once
    onComplete = nullptr;
    RunTweenCallback(callback, "completion");
}

TweenerNode::TweenerNode(Handle<Object> target, float duration)
    : target_(target), duration_(std::isfinite(duration) && duration > 0.0f ? duration : 0.0f) {}

void TweenerNode::Render(double from, double to) {
    // The from value serves only to give the direction; an unmoved playhead counts as forward.
    const bool forward = to >= from;
    // The end is the last cycle's end exactly, whatever the rounding of the sums.
    const double local = to >= Span() ? std::numeric_limits<double>::infinity() : to - delay;
    // Going forward, the delay writes nothing and leaves the start value unread.
    if (local < 0.0) {
        // Before the delay's end: a backward move shows the start value again.
        if (started && !forward) Write(0.0f);
        return;
    }
    if (!started) {
        started = true;
        Capture();
        if (Root().lost) return;
    }
    const double cycle = duration_;
    // A zero duration goes straight to 1, the end value.
    const float progress =
        cycle > 0.0 ? static_cast<float>(CyclePosition(local, cycle, loops, loopType, forward) / cycle) : 1.0f;
    Write(EaseValue(EffectiveEase(), progress));
    if (Root().lost) return;
    if (forward && to >= Span()) Complete();
}

}  // namespace engine::detail
