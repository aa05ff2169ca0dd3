/*
 * Keeps each root tween in roots_ and finds any node, nested ones included, by id in nodes_.
 * Launch adds a root, the frame hook calls Update, and Update passes each live root to Advance,
 * which renders it and hands it to End once it finishes, is lost or was killed. End only marks a
 * root and forgets its ids; Compact frees it later, when the busy_ count is zero. Until then a
 * slot in roots_ may be null or hold an ended node, so each loop over roots_ has to test for both.
 */
#include "engine/tween/TweenService.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::detail {

namespace {

// Ids are unique for the whole process, so a handle from an engine that was reset
// never finds a tween of the next one.
uint64_t g_nextId = 0;

}  // namespace

// Only the outermost guard compacts. If a callback inside Update calls Kill, the count goes 1, 2,
// 1, and nodes are freed when Update's own guard brings it to 0.
TweenService::Busy::~Busy() {
    if (--service.busy_ == 0) service.Compact();
}

TweenService& TweenService::Current() {
    Engine& engine = Engine::Current();
    TweenService& service = engine.Service<TweenService>();
    if (!service.hooked_) {
        service.hooked_ = true;
        TweenService* s = &service;
        engine.AddHook(FramePhase::Tweens, [s] { s->Update(); });
    }
    return service;
}

TweenService* TweenService::Find() { return Engine::Current().FindService<TweenService>(); }

// The id is copied out before the move, because node is empty afterwards.
uint64_t TweenService::Launch(std::unique_ptr<TweenNode> node) {
    node->id = ++g_nextId;
    node->createdFrame = Time::FrameCount();
    nodes_[node->id] = node.get();
    const uint64_t id = node->id;
    roots_.push_back(std::move(node));
    return id;
}

TweenNode* TweenService::Lookup(uint64_t id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second;
}

bool TweenService::Nest(SequenceNode& sequence, uint64_t childId, double at) {
    TweenNode* child = Lookup(childId);
    if (!child) {
        Log::Warning("Sequence: the tween to add is not running; ignored");
        return false;
    }
    // The rendered test matters because a played tween has already moved its playhead, and Nest
    // does not reset it.
    if (child == &sequence || child->parent || child->ended || child->rendered) {
        Log::Warning("Sequence: a tween can be added only once, before it starts playing; ignored");
        return false;
    }
    if (child->Infinite()) {
        Log::Warning("Sequence: a tween with infinite loops cannot be nested; ignored");
        return false;
    }
    auto it = std::find_if(roots_.rbegin(), roots_.rend(), [&](const auto& p) { return p.get() == child; });
    if (it == roots_.rend()) return false;
    // The slot stays in place as null, so an Update loop higher on the stack keeps valid indexes.
    // The child's entry in nodes_ is kept, so its id still resolves.
    std::unique_ptr<TweenNode> owned = std::move(*it);  // the empty slot goes at the next compaction
    sequence.AddTween(at, std::move(owned));
    if (busy_ == 0) Compact();
    return true;
}

void TweenService::Advance(TweenNode& root, double dt) {
    if (!root.TargetsAlive()) {
        End(root);
        return;
    }
    const double span = root.Span();
    const double from = root.position;
    // The playhead stops at the span and never moves back: from 0.9 with dt 0.2 and span 1.0 it
    // lands on 1.0, and the root ends below. With infinite loops the span is infinity, so that
    // test stays false.
    const double to = std::max(from, std::min(from + dt, span));
    root.position = to;
    root.rendered = true;
    root.rendering = true;
    try {
        root.Render(from, to);
    } catch (const std::exception& e) {
        Log::Error("Exception in a tween: {0}; the tween ends", e.what());
        root.lost = true;
    } catch (...) {
        Log::Error("Exception in a tween: unknown exception; the tween ends");
        root.lost = true;
    }
    root.rendering = false;
    // If a callback killed this root during Render, ended is already set and End returns at once.
    if (root.ended || root.lost || to >= span) End(root);
}

void TweenService::Kill(TweenNode& root, bool complete) {
    if (root.ended) return;
    // Holds off compaction, so root stays valid even if a completion run below kills it or other
    // tweens.
    Busy busy(*this);
    // A root killed from inside its own Render skips the jump to the end, which would re-enter
    // Render, and is just ended.
    if (complete && !root.rendering && !root.completed && !root.lost && root.TargetsAlive()) {
        if (root.Infinite()) {
            // Finite from here: up to the next cycle that ends on the end value.
            const double cycle = root.CycleDuration();
            const double local = std::max(0.0, root.position - root.delay);
            double k = std::floor(local / cycle);
            // An odd yoyo cycle runs back to the start value, so one more is added. With cycle 2
            // and local time 3, k is 1: Restart gets 2 loops and ends at 4, Yoyo gets 3 and ends
            // at 6.
            if (root.loopType == LoopType::Yoyo && std::fmod(k, 2.0) == 1.0) k += 1.0;
            // The cap keeps the value inside int range before the cast.
            root.loops = static_cast<int>(std::min(k + 1.0, 2147483646.0));
        }
        const double from = root.position;
        const double to = std::max(from, root.Span());
        root.position = to;
        root.rendered = true;
        root.rendering = true;
        try {
            root.Render(from, to);
        } catch (const std::exception& e) {
            Log::Error("Exception in a tween: {0}; the tween ends", e.what());
            root.lost = true;
        } catch (...) {
            Log::Error("Exception in a tween: unknown exception; the tween ends");
            root.lost = true;
        }
        root.rendering = false;
    }
    End(root);
}

int TweenService::KillWriting(const Object* target, bool complete) {
    if (!target) return 0;
    // Ids are collected first because completions may launch or end tweens, which would invalidate
    // an iteration over roots_.
    std::vector<uint64_t> ids;
    for (const auto& root : roots_) {
        if (root && !root->ended && root->Writes(target)) ids.push_back(root->id);
    }
    int killed = 0;
    for (uint64_t id : ids) {
        TweenNode* root = Lookup(id);
        if (!root || root->ended) continue;  // ended by an earlier completion
        Kill(*root, complete);
        ++killed;
    }
    return killed;
}

bool TweenService::IsWriting(const Object* target) const {
    if (!target) return false;
    for (const auto& root : roots_) {
        if (root && !root->ended && root->Writes(target)) return true;
    }
    return false;
}

int TweenService::RunningCount() const {
    int n = 0;
    for (const auto& root : roots_) n += root && !root->ended ? 1 : 0;
    return n;
}

void TweenService::End(TweenNode& root) {
    if (root.ended) return;
    root.ended = true;
    // Ids are dropped at once, so Lookup fails for the root and its nested nodes even while their
    // memory waits for compaction.
    root.ForEachNode([this](TweenNode& n) { nodes_.erase(n.id); });
    if (busy_ == 0) Compact();
}

void TweenService::Compact() {
    // remove_if keeps the survivors' relative order, so roots still advance in creation order.
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [](const auto& p) { return !p || p->ended; }),
                 roots_.end());
}

void TweenService::Update() {
    Busy busy(*this);
    const long long frame = Time::FrameCount();
    const double dt = Time::DeltaTime();
    const size_t n = roots_.size();  // tweens created from here on wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        // Indexing is needed here: a callback may launch a tween and reallocate roots_. The node
        // itself does not move, so the pointer stays good.
        TweenNode* root = roots_[i].get();
        if (!root || root->ended) continue;
        Advance(*root, root->createdFrame == frame ? 0.0 : dt);
    }
}

}  // namespace engine::detail
