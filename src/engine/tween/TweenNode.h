#pragma once
// The nodes the tween service runs. A node is one tween (a value or path tween) or a
// sequence of nodes; the public handles (Tween.h) refer to nodes by id.
//
// Time model: a node's own time runs from 0 to Span() = delay + cycle × loops (no
// end for infinite loops). Render(from, to) moves the node's playhead between two
// points of its own time and writes what the target shows at `to`; the playhead
// moves backwards only inside a yoyo sequence. Start values are read when the
// playhead first passes the delay. The completion runs once, when the playhead first
// reaches the end moving forward, right after the end value is written.
//
// A node whose target dies ends silently: its root is marked lost, nothing more is
// written and no completion runs.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenValue.h"

namespace engine {

enum class LoopType {
    Restart,  // every cycle plays from the start value to the end value
    Yoyo,     // odd cycles play backwards, from the end value to the start value
};

namespace detail {

// The position inside one cycle, for a point of time counted from the end of the
// delay. At a boundary between two cycles a forward move is at the start of the
// later cycle and a backward move at the end of the earlier one; at or past the
// last cycle's end it is at that end. Yoyo cycles are mirrored.
double CyclePosition(double local, double cycle, int loops, LoopType type, bool forward);

// Runs a callback through the tween callback boundary: an exception is logged and
// swallowed.
void RunTweenCallback(const std::function<void()>& callback, const char* what);

class TweenNode {
public:
    TweenNode() = default;
    TweenNode(const TweenNode&) = delete;
    TweenNode& operator=(const TweenNode&) = delete;
    virtual ~TweenNode() = default;

    // Settings.
    float delay = 0.0f;
    int loops = 1;  // negative: infinite
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    std::function<void()> onComplete;

    // Identity and state.
    uint64_t id = 0;
    TweenNode* parent = nullptr;  // the sequence holding this node, if nested
    long long createdFrame = 0;
    double position = 0.0;  // own time of a root node
    bool started = false;    // the playhead passed the delay (start values read)
    bool rendered = false;   // advanced at least once: no more nesting or building
    bool completed = false;  // the end was reached (completion ran or was dropped)
    bool ended = false;      // root: removed from the run (finished, killed or lost)
    bool lost = false;       // root: a target died or a tween threw; ends silently
    bool rendering = false;  // root: inside Render

    virtual double CycleDuration() const = 0;
    virtual Ease DefaultEase() const { return kDefaultEase; }
    Ease EffectiveEase() const { return ease == Ease::Unset ? DefaultEase() : ease; }
    bool Infinite() const { return loops < 0 && CycleDuration() > 0.0; }
    // Delay plus all cycles; infinity for infinite loops.
    double Span() const;

    virtual void Render(double from, double to) = 0;
    // True while every object this node (and its nested nodes) writes lives.
    virtual bool TargetsAlive() const = 0;
    // True when this node or a nested one writes `target`.
    virtual bool Writes(const Object* target) const = 0;
    // This node, then its nested nodes.
    virtual void ForEachNode(const std::function<void(TweenNode&)>& fn) { fn(*this); }
    // Makes a nested node play again from its start (its sequence restarts a cycle).
    // Start values and the once-only completion are kept.
    virtual void Rewind() {}

    TweenNode& Root();
    // Marks the end reached and runs the completion once, unless the root was lost or
    // a target died (then the root is lost and nothing runs).
    void Complete();

protected:
    void MarkLost() { Root().lost = true; }
};

// A tween of one target over a fixed duration per cycle.
class TweenerNode : public TweenNode {
public:
    TweenerNode(Handle<Object> target, float duration);

    double CycleDuration() const override { return duration_; }
    void Render(double from, double to) override;
    bool TargetsAlive() const override { return static_cast<bool>(target_); }
    bool Writes(const Object* target) const override { return target != nullptr && target_ == target; }

protected:
    // Reads the start values from the target.
    virtual void Capture() = 0;
    // Writes the value at eased fraction e (0 start, 1 end; may overshoot).
    virtual void Write(float e) = 0;

private:
    Handle<Object> target_;
    float duration_;
};

// A tween of a value read and written through a getter and a setter on a target.
template <class T, class V, class Get, class Set>
class ValueTweener final : public TweenerNode {
public:
    ValueTweener(T* target, Get get, Set set, V end, float duration)
        : TweenerNode(Handle<Object>(target), duration),
          target_(target),
          get_(std::move(get)),
          set_(std::move(set)),
          start_(end),
          end_(end) {}

protected:
    void Capture() override {
        if (T* t = target_.Get()) {
            start_ = static_cast<V>(get_(*t));
        } else {
            MarkLost();
        }
    }
    void Write(float e) override {
        if (T* t = target_.Get()) {
            set_(*t, TweenValue<V>::Lerp(start_, end_, e));
        } else {
            MarkLost();
        }
    }

private:
    Handle<T> target_;
    Get get_;
    Set set_;
    V start_;
    V end_;
};

}  // namespace detail
}  // namespace engine
