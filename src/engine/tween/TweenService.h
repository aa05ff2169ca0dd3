#pragma once
// The per-engine state of the tweening library: the running root tweens (in
// creation order) and every node by id. It advances the roots in the frame's Tweens
// phase (after routines and timers) by the scaled delta time.
//
// A tween's time counts from the Tweens phase of the frame it was created in. Created
// before that phase (in Update, a routine, a timer), it starts there without advancing
// (start values are read there when it has no delay). Created during or after it, or
// between frames, it is first advanced in the next frame's Tweens phase, by that
// frame's scaled delta. Either way it then advances by every frame's scaled delta.
//
// Ended nodes are freed only when no tween work is on the stack, so callbacks may
// kill, create and nest tweens freely.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/tween/SequenceNode.h"
#include "engine/tween/TweenNode.h"

namespace engine::detail {

class TweenService {
public:
    // The current engine's service (created and hooked into the frame on first use).
    static TweenService& Current();
    // The current engine's service when it exists.
    static TweenService* Find();

    // Takes a new root node into the run; returns its id.
    uint64_t Launch(std::unique_ptr<TweenNode> node);
    TweenNode* Lookup(uint64_t id) const;

    // Moves the root `childId` into `sequence` at `at`. Refused (logged, false) for a
    // nested, ended or already playing tween, for a tween with infinite loops and for
    // the sequence itself.
    bool Nest(SequenceNode& sequence, uint64_t childId, double at);

    // Ends a root. With complete, it first plays to its end (infinite loops: to the end
    // of the cycle that reaches the end value next), so end values are written and
    // completions run; a root whose target died ends silently either way.
    void Kill(TweenNode& root, bool complete);
    int KillWriting(const Object* target, bool complete);
    bool IsWriting(const Object* target) const;
    int RunningCount() const;

    void Update();

private:
    struct Busy {
        explicit Busy(TweenService& s) : service(s) { ++service.busy_; }
        ~Busy();
        TweenService& service;
    };

    void Advance(TweenNode& root, double dt);
    void End(TweenNode& root);
    void Compact();

    std::vector<std::unique_ptr<TweenNode>> roots_;
    std::unordered_map<uint64_t, TweenNode*> nodes_;
    int busy_ = 0;
    bool hooked_ = false;
};

}  // namespace engine::detail
