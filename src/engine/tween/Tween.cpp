/*
 * Carries out the calls made on tween handles. A handle holds only an id, which each call looks up
 * again in the tween service, so a tween that is gone turns the call into a no-op. Settings are
 * written straight onto the node found, while launching, nesting and killing go through the
 * service. Sequence building passes one gate that closes once the sequence has played or been
 * nested.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/tween/SequenceNode.h"
#include "engine/tween/TweenService.h"

namespace engine {

using detail::SequenceNode;
using detail::TweenNode;
using detail::TweenService;

// Id 0 belongs to an empty handle. The pointer is meant for immediate use and is not kept by the
// handle.
TweenNode* Tween::Node() const {
    if (id_ == 0) return nullptr;
    TweenService* service = TweenService::Find();
    return service ? service->Lookup(id_) : nullptr;
}

bool Tween::IsActive() const {
    TweenNode* node = Node();
    if (!node || node->completed) return false;
    // A tween whose target died ends at the next step; it no longer counts as running.
    TweenNode& root = node->Root();
    // Judged at the root, so a nested tween also reads inactive when the target of a sibling in
    // its sequence dies.
    return !root.ended && !root.lost && root.TargetsAlive();
}

void Tween::Kill(bool complete) const {
    if (TweenNode* node = Node()) TweenService::Current().Kill(node->Root(), complete);
}

// Allowed while playing: the ease is read at every render, so a change midway can make the value
// jump at the next step.
Tween& Tween::SetEase(Ease ease) {
    if (TweenNode* node = Node()) node->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    TweenNode* node = Node();
    if (!node) return *this;
    // The delay is part of the span a sequence places its items by, and a started tween counts its
    // time from the delay's end; changing it would shift either one.
    if (node->parent || node->started) {
        Log::Warning("Tween: the delay of a nested or started tween cannot change; ignored");
        return *this;
    }
    node->delay = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    TweenNode* node = Node();
    if (!node) return *this;
    if (node->parent) {
        Log::Warning("Tween: the loops of a nested tween cannot change; ignored");
        return *this;
    }
    // Every negative count is stored as -1, and 0 plays once.
    node->loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    node->loopType = type;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    TweenNode* node = Node();
    // After the end is reached the callback could never run, so it is not stored.
    if (node && !node->completed) node->onComplete = std::move(callback);
    return *this;
}

// Returns null when the sequence may not be changed, and the callers then skip their work and
// return the handle for further chaining. The rendered flag closes building even if the sequence
// is still in its delay.
SequenceNode* Sequence::Building(const char* operation) const {
    TweenNode* node = Node();
    if (!node) return nullptr;
    auto* sequence = dynamic_cast<SequenceNode*>(node);
    if (!sequence) return nullptr;
    if (sequence->parent || sequence->rendered || sequence->ended) {
        Log::Warning("Sequence::{0}: a sequence that plays or is nested cannot change; ignored", operation);
        return nullptr;
    }
    return sequence;
}

// The current duration becomes the start. After appending 0.5 s and joining 1 s, the next append
// starts at 1 s, where the longer one ends.
Sequence& Sequence::Append(const Tween& tween) {
    if (SequenceNode* s = Building("Append")) TweenService::Current().Nest(*s, tween.Id(), s->Duration());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (SequenceNode* s = Building("Join")) TweenService::Current().Nest(*s, tween.Id(), s->LastStart());
    return *this;
}

Sequence& Sequence::Insert(float at, const Tween& tween) {
    if (SequenceNode* s = Building("Insert")) TweenService::Current().Nest(*s, tween.Id(), at);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (SequenceNode* s = Building("AppendInterval")) s->AddInterval(seconds);
    return *this;
}

// A callback takes no time, so a tween appended next starts at the same instant.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (SequenceNode* s = Building("AppendCallback")) s->AddCallback(s->Duration(), std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    if (SequenceNode* s = Building("InsertCallback")) s->AddCallback(at, std::move(callback));
    return *this;
}

// The cast of a null node is null too, so a dead or empty handle gives 0.
float Sequence::Duration() const {
    auto* sequence = dynamic_cast<SequenceNode*>(Node());
    return sequence ? static_cast<float>(sequence->Duration()) : 0.0f;
}

// The empty node is launched first and filled through its handle afterwards, which has to happen
// before it first advances.
Sequence Tweens::NewSequence() {
    return Sequence(TweenService::Current().Launch(std::make_unique<SequenceNode>()));
}

Tween Tweens::Launch(std::unique_ptr<detail::TweenNode> node) {
    if (!node) return Tween();
    return Tween(TweenService::Current().Launch(std::move(node)));
}

// Without a service nothing can be running, so the answer is 0.
int Tweens::Kill(const Object* target, bool complete) {
    TweenService* service = TweenService::Find();
    return service ? service->KillWriting(target, complete) : 0;
}

bool Tweens::IsTweening(const Object* target) {
    TweenService* service = TweenService::Find();
    return service && service->IsWriting(target);
}

int Tweens::RunningCount() {
    TweenService* service = TweenService::Find();
    return service ? service->RunningCount() : 0;
}

}  // namespace engine
