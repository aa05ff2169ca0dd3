#pragma once
// A sequence: a timeline of nested tweens and callbacks, played as one node.
//
// One cycle of the sequence lasts until its latest item ends (intervals included).
// Playing forward over a stretch of the timeline goes instant by instant through the
// item boundaries it crosses; at each instant, in this order:
//   1. every running item is brought to that instant (items ending there write their
//      end value and run their completion),
//   2. the callbacks placed there run, in the order they were added,
//   3. the items starting there start (their start values are read).
// So a callback appended after a tween sees the tween's end value, and a tween
// appended after a callback reads what the callback wrote.
//
// Yoyo cycles play the timeline backwards: items are rewound, callbacks do not run.
// Every forward cycle runs the callbacks again; a nested tween's completion runs only
// the first time it ends. A sequence's ease (linear by default) warps its timeline.

#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/TweenNode.h"

namespace engine::detail {

class SequenceNode final : public TweenNode {
public:
    double CycleDuration() const override { return duration_; }
    Ease DefaultEase() const override { return Ease::Linear; }
    void Render(double from, double to) override;
    bool TargetsAlive() const override;
    bool Writes(const Object* target) const override;
    void ForEachNode(const std::function<void(TweenNode&)>& fn) override;
    void Rewind() override;

    // Building (before the sequence first plays).
    void AddTween(double at, std::unique_ptr<TweenNode> tween);
    void AddCallback(double at, std::function<void()> callback);
    void AddInterval(double seconds);
    double Duration() const { return duration_; }
    // Where the last added tween starts (the place of a join).
    double LastStart() const { return lastStart_; }

private:
    struct Item {
        double start = 0.0;
        std::unique_ptr<TweenNode> tween;  // null for a callback
        std::function<void()> callback;
        double at = 0.0;    // tween: where its own playhead stands
        bool done = false;  // tween: at its end in this cycle; callback: ran in this cycle
    };

    void RenderCycle(long long cycle, double a, double b);
    void PlayForward(double x, double y);
    void PlayBackward(double y);
    void AtInstant(double t, bool bringRunning);
    double Warp(double position) const;
    double End(const Item& item) const { return item.start + (item.tween ? item.tween->Span() : 0.0); }

    std::vector<Item> items_;       // in the order added
    std::vector<size_t> byStart_;   // tween items by start, then order added
    double duration_ = 0.0;
    double lastStart_ = 0.0;
    long long cycle_ = -1;
    bool quiet_ = false;  // playing a mirrored cycle
};

}  // namespace engine::detail
