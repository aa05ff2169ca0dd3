#pragma once
// Tweens: values of engine objects that change over scaled game time, with easing,
// delays, loops, completion callbacks and sequences.
//
//     // A value tween of any object through a getter and a setter (the target is the
//     // object written: Tweens::Kill(target) finds it, its death ends the tween).
//     Tween t = Tweens::To(transform, [](Transform& x) { return x.LocalScale(); },
//                          [](Transform& x, Vector3 v) { x.SetLocalScale(v); },
//                          Vector3{2, 2, 2}, 0.5f)
//                   .SetEase(Ease::OutBack)
//                   .SetDelay(0.25f)
//                   .OnComplete([] { Log::Info("grown"); });
//     t.IsActive();                 // true until it ends, is killed or loses its target
//
//     Sequence s = Tweens::NewSequence();
//     s.Append(TweenScale(transform, 1.25f, 0.08f)).Append(TweenScale(transform, 1.0f, 0.08f));
//     Tweens::Kill(transform);      // ends both the sequence and any other tween of it
//
// Rules:
// - Tweens run in the frame's Tweens phase on the scaled delta time (time scale 0
//   freezes them). Inactive targets keep tweening.
// - Start values are read when a tween starts, after its delay.
// - The ease defaults to out-quadratic (paths and sequences: linear).
// - The completion runs once, after the end value is written. Kill(complete = true)
//   writes the end value and then runs the completion.
// - A tween whose target is destroyed ends silently: nothing more is written and the
//   completion does not run. A sequence ends so when any target of its tweens dies.
// - Loops restart or go to and fro (yoyo), a number of times or forever; the delay
//   comes once, before the first cycle, and the completion after the last.
// - Handles are weak: copying one does not copy the tween, and a handle to a tween
//   that ended reads inactive. Methods on a handle whose tween is gone do nothing.
//
// Shortcuts of an area are free functions in that area's folder built on Tweens::To
// (see TransformTweens.h):
//
//     Tween TweenFade(Graphic* g, float alpha, float duration) {
//         return Tweens::To(g, [](Graphic& x) { return x.Alpha(); },
//                           [](Graphic& x, float a) { x.SetAlpha(a); }, alpha, duration);
//     }

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenNode.h"
#include "engine/tween/TweenValue.h"

namespace engine {

namespace detail {
class SequenceNode;
}

class Tween {
public:
    Tween() = default;

    // True while the tween runs (its delay included) and its targets live. A tween
    // nested in a sequence runs while its sequence does, until it first reaches its end.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    // Ends the tween now; with complete, its end value is written and its completion
    // runs first. A nested tween ends its whole outermost sequence (completing it runs
    // the rest of that sequence through to its end).
    void Kill(bool complete = false) const;

    // Unset gives the tween's default ease.
    Tween& SetEase(Ease ease);
    // Seconds before the tween starts (start values are read then). Only before it
    // starts, and not on a nested tween (logged otherwise).
    Tween& SetDelay(float seconds);
    // Number of cycles (0 counts as 1, negative is infinite). Not on a nested tween.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Replaces the completion callback.
    Tween& OnComplete(std::function<void()> callback);

    uint64_t Id() const { return id_; }
    bool operator==(const Tween& other) const { return id_ == other.id_; }

protected:
    friend class Tweens;
    friend class Sequence;
    explicit Tween(uint64_t id) : id_(id) {}
    detail::TweenNode* Node() const;

    uint64_t id_ = 0;
};

// A timeline of tweens, intervals and callbacks, played as one tween. Items are added
// before the sequence first plays (the frame it was created in); a tween added to a
// sequence is no longer run on its own and must not have played yet.
class Sequence : public Tween {
public:
    Sequence() = default;

    // At the end of the sequence.
    Sequence& Append(const Tween& tween);
    // At the start of the last tween appended, joined or inserted (0 when none).
    Sequence& Join(const Tween& tween);
    // At `at` seconds from the start of the sequence.
    Sequence& Insert(float at, const Tween& tween);
    // Lengthens the sequence by an empty stretch.
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);

    // Seconds of one cycle (so far).
    float Duration() const;

    Sequence& SetEase(Ease ease) { return Chain(Tween::SetEase(ease)); }
    Sequence& SetDelay(float seconds) { return Chain(Tween::SetDelay(seconds)); }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { return Chain(Tween::SetLoops(loops, type)); }
    Sequence& OnComplete(std::function<void()> callback) { return Chain(Tween::OnComplete(std::move(callback))); }

private:
    friend class Tweens;
    explicit Sequence(uint64_t id) : Tween(id) {}
    Sequence& Chain(Tween&) { return *this; }
    detail::SequenceNode* Building(const char* operation) const;
};

class Tweens {
public:
    // A tween of `target` from the value `get` reads when it starts to `end` over
    // `duration` seconds, written through `set` every frame. `get` is called as
    // get(T&) and `set` as set(T&, V); V is what `get` returns and must be tweenable
    // (TweenValue.h). A null or dead target gives an inactive handle (logged).
    template <class T, class Get, class Set>
    static Tween To(T* target, Get get, Set set, std::decay_t<std::invoke_result_t<Get&, T&>> end, float duration);

    // An empty sequence.
    static Sequence NewSequence();

    // Ends every tween and sequence that writes `target` (the object itself, not its
    // components or children), in creation order. With complete: end values, then
    // completions. Returns how many were ended.
    static int Kill(const Object* target, bool complete = false);
    // True when a running tween or sequence writes `target`.
    static bool IsTweening(const Object* target);
    // Running root tweens and sequences.
    static int RunningCount();

    // Takes a custom node into the run (for tween kinds beyond getter/setter pairs).
    static Tween Launch(std::unique_ptr<detail::TweenNode> node);
};

template <class T, class Get, class Set>
Tween Tweens::To(T* target, Get get, Set set, std::decay_t<std::invoke_result_t<Get&, T&>> end, float duration) {
    using V = std::decay_t<std::invoke_result_t<Get&, T&>>;
    static_assert(std::is_base_of_v<Object, T>, "tween targets are engine objects");
    static_assert(Tweenable<V>, "the value type has no TweenValue blend");
    static_assert(std::is_invocable_v<Set&, T&, V>, "the setter must take (T&, value)");
    if (!target || !static_cast<const Object*>(target)->IsAlive()) {
        Log::Warning("Tween: the target is missing or destroyed; no tween started");
        return Tween();
    }
    return Launch(std::make_unique<detail::ValueTweener<T, V, Get, Set>>(target, std::move(get), std::move(set),
                                                                          std::move(end), duration));
}

}  // namespace engine
