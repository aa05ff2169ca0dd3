/*
 * Plays a timeline of tweens and callbacks, forwards or backwards, through a delay and repeated
 * cycles. Render turns a span of time into stretches of single cycles, RenderCycle mirrors and
 * eases each stretch, and PlayForward or PlayBackward moves the items. Each item's progress and
 * done flag carry over between calls, so a stretch continues from where the last one stopped.
 * Playback gives up as soon as Root().lost is set, which is tested after each step that renders a
 * tween or runs a callback.
 */
#include "engine/tween/SequenceNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::detail {

namespace {

// Cycle index of a point of time (from the end of the delay); see CyclePosition.
long long CycleIndex(double local, double cycle, long long last, bool forward) {
    const double q = std::max(local, 0.0) / cycle;
    // A time on the border of two cycles belongs to the one being entered: with a cycle of 2, time
    // 4 is cycle 2 going forward but cycle 1 going backward.
    const double k = forward ? std::floor(q) : std::ceil(q) - 1.0;
    if (k <= 0.0) return 0;
    if (k >= static_cast<double>(last)) return last;
    return static_cast<long long>(k);
}

}  // namespace

// The tween must not be null. A negative, infinite or NaN start becomes 0, and only tweens, not
// callbacks, move lastStart_.
void SequenceNode::AddTween(double at, std::unique_ptr<TweenNode> tween) {
    at = std::isfinite(at) && at > 0.0 ? at : 0.0;
    tween->parent = this;
    Item item;
    item.start = at;
    item.tween = std::move(tween);
    duration_ = std::max(duration_, End(item));
    lastStart_ = at;
    items_.push_back(std::move(item));
}

void SequenceNode::AddCallback(double at, std::function<void()> callback) {
    at = std::isfinite(at) && at > 0.0 ? at : 0.0;
    Item item;
    item.start = at;
    item.callback = std::move(callback);
    duration_ = std::max(duration_, at);
    items_.push_back(std::move(item));
}

// Lengthens the cycle at its end without adding an item, so a trailing pause still counts in every
// loop.
void SequenceNode::AddInterval(double seconds) {
    if (std::isfinite(seconds) && seconds > 0.0) duration_ += seconds;
}

// One nested tween without its targets makes the whole sequence answer false; callbacks are not
// considered.
bool SequenceNode::TargetsAlive() const {
    for (const Item& item : items_) {
        if (item.tween && !item.tween->TargetsAlive()) return false;
    }
    return true;
}

bool SequenceNode::Writes(const Object* target) const {
    for (const Item& item : items_) {
        if (item.tween && item.tween->Writes(target)) return true;
    }
    return false;
}

void SequenceNode::ForEachNode(const std::function<void(TweenNode&)>& fn) {
    fn(*this);
    for (Item& item : items_) {
        if (item.tween) item.tween->ForEachNode(fn);
    }
}

void SequenceNode::Rewind() {
    cycle_ = -1;  // the next cycle played resets every item
}

double SequenceNode::Warp(double position) const {
    const Ease e = EffectiveEase();
    // Besides avoiding a division by zero, this keeps linear positions in double precision.
    // Otherwise, with a duration of 4, an eased fraction of 0.75 at position 2 gives 3.
    if (e == Ease::Linear || !(duration_ > 0.0)) return position;
    return duration_ * EaseValue(e, static_cast<float>(position / duration_));
}

void SequenceNode::Render(double from, double to) {
    // Comparing sizes is enough because items are only ever appended. The stable sort keeps tweens
    // with equal starts in the order they were added.
    if (byStart_.size() != items_.size()) {
        byStart_.clear();
        for (size_t i = 0; i < items_.size(); ++i) byStart_.push_back(i);
        std::stable_sort(byStart_.begin(), byStart_.end(),
                         [&](size_t a, size_t b) { return items_[a].start < items_[b].start; });
    }
    const bool forward = to >= from;
    double lf = from - delay;
    double lt = to - delay;
    if (forward) {
        if (lt < 0.0) return;
        lf = std::max(lf, 0.0);
    } else {
        // Nothing has been played yet, or the playhead already stood within the delay, so there is
        // nothing to undo.
        if (!started || lf <= 0.0) return;
        lt = std::max(lt, 0.0);
    }
    started = true;
    const double cycle = duration_;
    if (!(cycle > 0.0)) {
        // A sequence with no length still plays its items at 0, once and regardless of the loop
        // count.
        if (forward) RenderCycle(0, 0.0, 0.0);
    } else {
        const long long last = loops < 0 ? std::numeric_limits<long long>::max() : loops - 1;
        const double total = loops < 0 ? std::numeric_limits<double>::infinity() : loops * cycle;
        lf = std::min(lf, total);
        lt = std::min(lt, total);
        // The end of the sequence is its last cycle's end exactly, whatever the
        // rounding of the sums above.
        if (from >= Span()) lf = total;
        if (to >= Span()) lt = total;
        const long long k0 = CycleIndex(lf, cycle, last, forward);
        const long long k1 = CycleIndex(lt, cycle, last, forward);
        const long long step = forward ? 1 : -1;
        for (long long k = k0;; k += step) {
            // Whole cycles beyond the next one are not played out one by one: the
            // last whole cycle before the destination stands for them.
            if (forward && k > k0 + 1 && k < k1 - 1) k = k1 - 1;
            if (!forward && k < k0 - 1 && k > k1 + 1) k = k1 + 1;
            const double base = static_cast<double>(k) * cycle;
            // With a cycle of 2, going from 1.5 to 4.5 plays 1.5 to 2 in cycle 0, all of cycle 1,
            // and 0 to 0.5 in cycle 2.
            double a = k == k0 ? std::clamp(lf - base, 0.0, cycle) : (forward ? 0.0 : cycle);
            double b = k == k1 ? std::clamp(lt - base, 0.0, cycle) : (forward ? cycle : 0.0);
            if (k == k0 && lf >= total) a = cycle;
            if (k == k1 && lt >= total) b = cycle;
            RenderCycle(k, a, b);
            if (Root().lost || k == k1) break;
        }
    }
    if (Root().lost) return;
    if (forward && to >= Span()) Complete();
}

void SequenceNode::RenderCycle(long long cycle, double a, double b) {
    // Odd cycles of a yoyo run in reverse: with a duration of 3, the stretch 0 to 1 becomes 3 to
    // 2.
    const bool mirrored = loopType == LoopType::Yoyo && cycle % 2 == 1;
    if (cycle != cycle_) {
        // A new cycle: a forward one plays every item again from its start, a mirrored
        // one rewinds them from where they stand.
        cycle_ = cycle;
        for (Item& item : items_) {
            item.done = false;
            if (!mirrored) {
                item.at = 0.0;
                if (item.tween) item.tween->Rewind();
            }
        }
    }
    if (mirrored) {
        a = duration_ - a;
        b = duration_ - b;
    }
    a = Warp(a);
    b = Warp(b);
    quiet_ = mirrored;  // callbacks run on forward cycles only
    // Compared after easing, because a curve that overshoots can move the playhead back even while
    // time goes forward.
    if (b >= a) {
        PlayForward(a, b);
    } else {
        PlayBackward(b);
    }
}

void SequenceNode::PlayForward(double x, double y) {
    // The instant the playhead stands on first (callbacks and starts placed there that
    // have not run yet), then every boundary crossed up to y.
    AtInstant(x, false);
    if (Root().lost) return;
    std::vector<double> cuts;
    for (const Item& item : items_) {
        if (item.done) continue;
        if (item.start > x && item.start < y) cuts.push_back(item.start);
        if (item.tween) {
            const double end = End(item);
            // Ends are cuts too, so a tween reaches its full span before a callback or tween
            // placed at that instant runs.
            if (end > x && end < y) cuts.push_back(end);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (y > x) cuts.push_back(y);
    for (double t : cuts) {
        AtInstant(t, true);
        if (Root().lost) return;
    }
}

void SequenceNode::AtInstant(double t, bool bringRunning) {
    // 1. Running tweens to t.
    if (bringRunning) {
        for (size_t i : byStart_) {
            Item& item = items_[i];
            if (!item.tween || item.done || !(item.start < t)) continue;
            const double span = item.tween->Span();
            // Past its end a tween gets exactly its span, so rounding in the subtraction cannot
            // leave it unfinished.
            const double local = t >= End(item) ? span : t - item.start;
            if (local > item.at) {
                const double from = item.at;
                item.at = local;
                item.tween->Render(from, local);
                if (Root().lost) return;
            }
            if (local >= span) item.done = true;
        }
    }
    // 2. Callbacks placed at t.
    for (Item& item : items_) {
        // Exact comparison works because the cuts are copies of the starts.
        if (item.tween || item.done || item.start != t || quiet_) continue;
        // The next stretch may begin at this same instant; the flag keeps the callback from
        // running twice.
        item.done = true;
        RunTweenCallback(item.callback, "sequence");
        if (Root().lost) return;
    }
    // 3. Tweens starting at t.
    for (size_t i : byStart_) {
        Item& item = items_[i];
        if (!item.tween || item.done || item.start != t) continue;
        item.at = 0.0;
        item.tween->Render(0.0, 0.0);
        if (Root().lost) return;
        if (item.tween->Span() <= 0.0) item.done = true;
    }
}

// Undoes the latest starts first, so where tweens share a target the earliest has the last word.
// Callbacks are neither run nor made ready to run again.
void SequenceNode::PlayBackward(double y) {
    for (auto it = byStart_.rbegin(); it != byStart_.rend(); ++it) {
        Item& item = items_[*it];
        if (!item.tween) continue;
        const double span = item.tween->Span();
        // A tween starting at 1 with span 2 goes to 0.5 for y = 1.5, and to 0 for any y before its
        // start.
        const double to = std::clamp(y - item.start, 0.0, span);
        if (!(item.at > to)) continue;
        const double from = item.at;
        item.at = to;
        item.done = false;
        item.tween->Render(from, to);
        if (Root().lost) return;
    }
}

}  // namespace engine::detail
