/*
 * Drives the engine: each frame advances time, then walks lists of scripts and sorted hooks phase
 * by phase, with user callbacks free to create, destroy and register things as they go. To allow
 * that, removals leave holes, flags or handles behind, and the lists are tidied only between
 * walks. Removed objects go to a graveyard that is emptied when no callback can still hold a
 * pointer to them, which the CallbackScope depth tells. Quitting runs the callbacks and tears
 * objects down, while Reset and the destructor free everything silently. A new engine must exist
 * before its scenes, services or hooks are used, and Current() creates one on demand.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Timer.h"

namespace engine {

namespace {

// Shared by all engines of the process, so a type keeps its key across Reset while each engine
// fills its own table at that index.
std::size_t g_nextServiceKey = 0;

// A fixed step is taken when the accumulator holds the fixed delta within this
// fraction of it, so float rounding of frame deltas does not drop a step.
constexpr double kFixedStepTolerance = 1e-5;

}  // namespace

namespace detail {
std::size_t NextServiceKey() { return g_nextServiceKey++; }
}  // namespace detail

// Remembers the engine it counted up, so the destructor counts down the same one.
CallbackScope::CallbackScope() : engine_(&Engine::Current()) { ++engine_->scopeDepth_; }

CallbackScope::~CallbackScope() {
    // Only the outermost scope frees the graveyard. A scope inside a frame takes the depth from 2
    // to 1 and frees nothing, so code further up the stack can still touch an object that was just
    // removed.
    if (--engine_->scopeDepth_ == 0 && !engine_->tearingDown_) engine_->FlushGraveyard();
}

Engine& Engine::CreateCurrent() {
    if (!current_) current_ = new Engine(nullptr);
    return *current_;
}

void Engine::Reset(std::unique_ptr<Clock> clock) {
    if (current_) {
        // Deleting now would free the engine under the frame or callback that is still on the
        // stack.
        if (current_->scopeDepth_ > 0 || current_->inFrame_) {
            Log::Error("Engine::Reset called from inside engine work; ignored");
            return;
        }
        delete current_;  // Current() still answers the dying engine meanwhile
        current_ = nullptr;
    }
    // Cleared after the delete, so work posted by the old engine's destructors is dropped too and
    // does not run in the new engine's first frame.
    Dispatcher::Clear();
    current_ = new Engine(std::move(clock));
}

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<VirtualClock>()),
      routines_(std::make_unique<detail::RoutineScheduler>()),
      timers_(std::make_unique<detail::TimerList>()) {
    persistentScene_.reset(new Scene("DontDestroyOnLoad", true));
    scenes_.emplace_back(new Scene("Main", false));
    activeScene_ = scenes_.front().get();
    // Both start from one reading, so the first frame's delta is the time since construction.
    time_.clockStart = time_.lastClock = clock_->Now();
    // The thread that creates an engine becomes the main thread, again at each Reset.
    Dispatcher::MarkMainThread();
}

Engine::~Engine() {
    // Set first: from here on Bury and CallbackScope no longer flush, QueueDestroy ignores its
    // argument and DoFrame refuses to run.
    tearingDown_ = true;
    hooks_.clear();
    routines_->Clear();
    timers_->Clear();
    pendingDestroy_.clear();
    for (auto& list : lists_) list.clear();
    // Objects go silently: no callbacks, handles released by the destructors.
    scenes_.clear();
    persistentScene_.reset();
    activeScene_ = nullptr;
    // The automatic flushes are off during teardown, so what the object destructors buried is
    // freed here, while the services still exist.
    FlushGraveyard();
    // A service's destructor may still ask for the ones created before it.
    while (!services_.empty()) {
        const std::size_t key = services_.back().key;
        // The entry leaves the vector and the table before its value is destroyed, because the
        // destructor may call Service<T>() and grow the vector. If it asks for its own type it
        // gets a new instance, which the loop then destroys as well.
        std::unique_ptr<ServiceBase> holder = std::move(services_.back().holder);
        services_.pop_back();
        if (key < serviceByKey_.size()) serviceByKey_[key] = nullptr;
        holder.reset();
    }
}

VirtualClock* Engine::GetVirtualClock() { return dynamic_cast<VirtualClock*>(clock_.get()); }

void Engine::SetClock(std::unique_ptr<Clock> clock) {
    if (!clock) return;
    // Keeps the elapsed time across the change. If the old clock reads 12 with a start of 2, 10
    // seconds have passed; a new clock reading 100 gets a start of 90, so the difference is still
    // 10. Setting lastClock to 100 keeps the jump between the clocks out of the next delta.
    double elapsed = clock_->Now() - time_.clockStart;
    clock_ = std::move(clock);
    double now = clock_->Now();
    time_.lastClock = now;
    time_.clockStart = now - elapsed;
}

// ---- Hooks and services ----

namespace {

bool HookBefore(FramePhase phase, int order, uint64_t serial, FramePhase otherPhase, int otherOrder,
                uint64_t otherSerial) {
    if (phase != otherPhase) return phase < otherPhase;
    if (order != otherOrder) return order < otherOrder;
    // Serials are unique, so two hooks never tie and the order is total.
    return serial < otherSerial;
}

}  // namespace

void Engine::InsertHook(Hook&& h) {
    // Keeps hooks_ sorted by phase, which the binary search in RunHooks relies on.
    auto pos = std::upper_bound(hooks_.begin(), hooks_.end(), h, [](const Hook& a, const Hook& b) {
        return HookBefore(a.phase, a.order, a.serial, b.phase, b.order, b.serial);
    });
    hooks_.insert(pos, std::move(h));
}

int Engine::AddHook(FramePhase phase, std::function<void()> hook, int order) {
    // Ids start at 1, so 0 can stand for "not registered".
    if (!hook) return 0;
    // The serial is taken now and not at insertion, so hooks that wait in addedHooks_ still sort
    // by registration.
    Hook h{nextHookId_++, phase, order, nextHookSerial_++, std::move(hook), false};
    int id = h.id;
    // While hooks run the list stays as it is; the new hook joins when they return.
    if (hookDepth_ > 0) {
        addedHooks_.push_back(std::move(h));
    } else {
        InsertHook(std::move(h));
    }
    return id;
}

void Engine::RemoveHook(int id) {
    auto match = [id](const Hook& h) { return h.id == id; };
    // The waiting list is not being walked, so a hook added and removed within the same run is
    // simply erased and never joins.
    addedHooks_.erase(std::remove_if(addedHooks_.begin(), addedHooks_.end(), match), addedHooks_.end());
    if (hookDepth_ > 0) {
        for (Hook& h : hooks_) {
            // Erasing here would shift the entries under RunHooks and could destroy the function
            // that is executing, so the hook is only flagged. Testing the flag first counts a hook
            // once even if it is removed twice.
            if (h.id == id && !h.removed) {
                h.removed = true;
                ++removedHooks_;
            }
        }
        return;
    }
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), match), hooks_.end());
}

void Engine::RunHooks(FramePhase phase) {
    auto first = std::lower_bound(hooks_.begin(), hooks_.end(), phase,
                                  [](const Hook& h, FramePhase p) { return h.phase < p; });
    // While the depth is above zero hooks_ neither grows nor shrinks, which keeps the index and
    // the reference below valid whatever a hook registers or removes.
    ++hookDepth_;
    for (size_t i = static_cast<size_t>(first - hooks_.begin()); i < hooks_.size() && hooks_[i].phase == phase; ++i) {
        Hook& h = hooks_[i];
        if (h.removed) continue;  // removed by an earlier hook
        CallbackScope scope;
        try {
            h.fn();
        } catch (const std::exception& ex) {
            Log::Error("Exception in a frame hook: {0}", ex.what());
        } catch (...) {
            Log::Error("Exception in a frame hook: unknown exception");
        }
    }
    // A nested run leaves the list alone, since an outer one is still walking it.
    if (--hookDepth_ > 0) return;
    if (removedHooks_ > 0) {
        hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return h.removed; }),
                     hooks_.end());
        removedHooks_ = 0;
    }
    if (!addedHooks_.empty()) {
        std::vector<Hook> added = std::move(addedHooks_);
        addedHooks_.clear();
        for (Hook& h : added) InsertHook(std::move(h));
    }
}

// ---- Scenes ----

Scene& Engine::ActiveScene() {
    if (!activeScene_) {
        scenes_.emplace_back(new Scene("Untitled", false));
        activeScene_ = scenes_.back().get();
    }
    return *activeScene_;
}

void Engine::SetActiveScene(Scene& scene) {
    if (scene.IsPersistent()) {
        Log::Warning("SetActiveScene: the persistent scene cannot be the active scene");
        return;
    }
    // Only the address is kept, so the scene must be one this engine owns; CloseScene picks
    // another when it goes.
    activeScene_ = &scene;
}

Scene& Engine::CreateScene(std::string name) {
    scenes_.emplace_back(new Scene(std::move(name), false));
    return *scenes_.back();
}

Scene& Engine::PersistentScene() { return *persistentScene_; }

std::vector<Scene*> Engine::Scenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_) out.push_back(s.get());
    if (persistentScene_) out.push_back(persistentScene_.get());
    return out;
}

void Engine::CloseScene(Scene& scene) {
    if (scene.IsPersistent()) {
        Log::Warning("CloseScene: the persistent scene cannot be closed");
        return;
    }
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    // A replacement is chosen before unloading, so callbacks that ask for ActiveScene() get one
    // that outlives this call.
    if (activeScene_ == &scene) {
        activeScene_ = nullptr;
        for (const auto& s : scenes_) {
            if (s.get() != &scene) {
                activeScene_ = s.get();
                break;
            }
        }
        if (!activeScene_) {
            scenes_.emplace_back(new Scene("Untitled", false));
            activeScene_ = scenes_.back().get();
        }
    }
    CallbackScope scope;
    // Callbacks may create new roots in the scene being closed, so unloading repeats, but at most
    // 8 times. Whatever is left after that goes without callbacks, which keeps a script that
    // respawns itself from holding the loop forever.
    for (int pass = 0; pass < 8 && scene.RootCount() > 0; ++pass) scene.UnloadRoots();
    while (scene.RootCount() > 0) DropSilently(scene.roots_.back().get());
    // Searched again because adding the "Untitled" scene, or a callback that opens or closes
    // scenes, invalidates the earlier iterator.
    it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it != scenes_.end()) scenes_.erase(it);
}

// ---- Counters ----

size_t Engine::PendingDestroyCount() const {
    size_t n = 0;
    for (const auto& h : pendingDestroy_) n += h ? 1 : 0;
    return n;
}

size_t Engine::RoutineCount() const { return routines_->Count(); }

// Removed scripts stay as null entries until compaction: 10 entries with 3 holes count as 7.
size_t Engine::ScriptCount() const { return lists_[kAll].size() - holes_[kAll]; }

// ---- The frame ----

bool Engine::Frame() { return DoFrame(std::nullopt); }

bool Engine::Frame(double realDelta) { return DoFrame(realDelta); }

void Engine::FlushIfIdle() {
    // Depth 1 means only DoFrame's own scope is open, so no callback is running. Freeing between
    // the steps keeps memory from piling up until the frame ends.
    if (scopeDepth_ == 1) FlushGraveyard();
}

bool Engine::DoFrame(std::optional<double> forcedDelta) {
    if (inFrame_) {
        Log::Error("Engine::Frame called from inside a frame; ignored");
        return false;
    }
    if (shutDown_ || tearingDown_) return false;
    inFrame_ = true;
    {
        CallbackScope scope;
        // Compaction moves entries and rewrites their indices, so it happens at the frame's edges,
        // where no phase is walking a list.
        CompactLists();

        // 1. Time.
        double real = 0.0;
        if (forcedDelta) {
            // Negative, infinite and NaN deltas become 0; the frame still runs, but time stands
            // still.
            real = std::isfinite(*forcedDelta) && *forcedDelta > 0.0 ? *forcedDelta : 0.0;
            clock_->BeginFrame(real);
            // Follows the clock even though the delta was given, so a later Frame() does not count
            // this stretch again.
            time_.lastClock = clock_->Now();
        } else {
            clock_->BeginFrame();
            double now = clock_->Now();
            real = now - time_.lastClock;
            time_.lastClock = now;
        }
        // Written as a negated test so that NaN is caught along with a clock that went backwards.
        if (!(real > 0.0)) real = 0.0;
        ++time_.frameCount;
        // Copied once: the delta and the fixed-step test below use the same scale even if a
        // callback changes it during the frame.
        const float scale = time_.timeScale;
        // A long stall is cut short: with the default maximum of 1/3, a 2 second gap advances the
        // game by about 0.333 seconds. This also bounds the catch-up below to about 16 steps of
        // 0.02 at scale 1.
        time_.unscaledDeltaTime = static_cast<float>(std::min(real, static_cast<double>(time_.maximumDeltaTime)));
        time_.deltaTime = time_.unscaledDeltaTime * scale;
        time_.gameTime += time_.deltaTime;
        time_.unscaledTime += time_.unscaledDeltaTime;
        Dispatcher::Drain();
        DeliverApplicationStates();
        RunHooks(FramePhase::Early);
        FlushIfIdle();

        // 2. Fixed steps.
        if (scale > 0.0f && time_.deltaTime > 0.0f) {
            time_.fixedAccumulator += time_.deltaTime;
            for (;;) {
                // Read anew for each step, so a change made by FixedUpdate counts at once. It must
                // stay above zero, because subtracting it is what ends the loop.
                const double fixed = time_.fixedDeltaTime;
                // With a delta of 0.02 the tolerance is 0.0000002, so an accumulator of 0.0199999
                // still takes its step, and the max below turns the tiny negative rest into 0. An
                // accumulator of 0.05 gives two steps and carries 0.01 into the next frame.
                if (time_.fixedAccumulator + fixed * kFixedStepTolerance < fixed) break;
                time_.fixedAccumulator = std::max(0.0, time_.fixedAccumulator - fixed);
                time_.fixedTime += fixed;
                time_.inFixedStep = true;
                RunUpdates(kFixed, "FixedUpdate");
                RunHooks(FramePhase::FixedStep);
                time_.inFixedStep = false;
                FlushIfIdle();
            }
        }

        // 3. Input.
        RunHooks(FramePhase::Input);
        FlushIfIdle();

        // 4. Start, then Update.
        RunStarts();
        RunUpdates(kUpdate, "Update");
        FlushIfIdle();

        // 5. Asynchronous completions, routines, timers, tweens.
        RunHooks(FramePhase::Async);
        routines_->RunRoutinePhase();
        timers_->Run(time_.gameTime, time_.frameCount);
        RunHooks(FramePhase::Tweens);
        FlushIfIdle();

        // 6. Animation, then LateUpdate.
        RunHooks(FramePhase::Animation);
        RunUpdates(kLate, "LateUpdate");
        FlushIfIdle();

        // 7. Rendering, then end-of-frame waits.
        RunHooks(FramePhase::Render);
        routines_->RunEndOfFrame();
        FlushIfIdle();

        // 8. Pending destroys.
        ProcessPendingDestroys();
        RunHooks(FramePhase::Cleanup);
        CompactLists();
    }
    inFrame_ = false;
    // Waits until the frame's scope has closed and inFrame_ is down, so teardown does not pull
    // objects from under a running phase. The frame that carries out the quit returns false as
    // well.
    if (app_.quitRequested && !shutDown_) RunQuitSequence();
    return !shutDown_;
}

void Engine::RunUpdates(List list, const char* callback) {
    void (ScriptComponent::*method)() = list == kFixed    ? &ScriptComponent::FixedUpdate
                                        : list == kUpdate ? &ScriptComponent::Update
                                                          : &ScriptComponent::LateUpdate;
    std::vector<ScriptComponent*>& entries = lists_[list];
    const size_t n = entries.size();  // components created during the phase wait for the next one
    for (size_t i = 0; i < n; ++i) {
        // Indexed on each pass instead of using iterators, since a callback that creates
        // components can reallocate the vector. A null entry was removed earlier, perhaps by a
        // callback of this same phase.
        ScriptComponent* s = entries[i];
        if (!s || !s->started_ || !s->activeEnabled_) continue;
        InvokeCallback(s, callback, [s, method] { (s->*method)(); });
    }
}

void Engine::RunStarts() {
    // Components that become enabled and active during this phase (added, enabled or
    // activated by a Start) start in the same phase, after the ones before them.
    std::vector<ScriptComponent*>& queue = lists_[kStart];
    inStartPhase_ = true;
    while (!queue.empty()) {
        startBatch_.clear();
        for (ScriptComponent* s : queue) {
            if (!s) continue;
            // The script is marked as out of the queue before any Start runs, so the emptied queue
            // can take new entries during the batch and the outer loop picks them up.
            s->listIndex_[kStart] = -1;
            startBatch_.emplace_back(s);
        }
        queue.clear();
        holes_[kStart] = 0;
        // Scripts enter the queue as they become enabled, which need not be creation order. No
        // callback runs between filling the batch and sorting it, so the handles still resolve.
        std::sort(startBatch_.begin(), startBatch_.end(), [](const auto& a, const auto& b) {
            return a.Get()->CreationOrder() < b.Get()->CreationOrder();
        });
        for (size_t i = 0; i < startBatch_.size(); ++i) {
            // Resolved only now, because an earlier Start in the batch may have destroyed,
            // disabled or deactivated this script.
            ScriptComponent* s = startBatch_[i].Get();
            if (!s || s->removing_ || s->started_ || !s->activeEnabled_) continue;
            // Set before the call, so a Start that throws or toggles its own component is not run
            // a second time.
            s->started_ = true;
            InvokeCallback(s, "Start", [s] { s->Start(); });
        }
    }
    startBatch_.clear();
    inStartPhase_ = false;
}

template <class F>
void Engine::ForEachAwakeScript(F&& fn) {
    // Scripts created by the callbacks land beyond n and are not visited in this walk.
    const size_t n = lists_[kAll].size();
    for (size_t i = 0; i < n; ++i) {
        ScriptComponent* s = lists_[kAll][i];
        if (!s || !s->awoken_ || s->removing_ || !s->Owner() || !s->Owner()->ActiveInHierarchy()) continue;
        fn(s);
    }
}

void Engine::DeliverApplicationStates() {
    if (app_.pendingStates.empty()) return;
    // Taken out first, so a change queued by one of the callbacks waits for the next frame instead
    // of altering the vector being walked.
    auto states = std::move(app_.pendingStates);
    app_.pendingStates.clear();
    for (auto [isPause, value] : states) {
        if (isPause) {
            // Repeats are dropped: a queue of pause true, true, false delivers true once and then
            // false.
            if (app_.paused == value) continue;
            app_.paused = value;
            ForEachAwakeScript([value](ScriptComponent* s) {
                InvokeCallback(s, "OnApplicationPause", [s, value] { s->OnApplicationPause(value); });
            });
        } else {
            if (app_.focused == value) continue;
            app_.focused = value;
            ForEachAwakeScript([value](ScriptComponent* s) {
                InvokeCallback(s, "OnApplicationFocus", [s, value] { s->OnApplicationFocus(value); });
            });
        }
    }
}

void Engine::ProcessPendingDestroys() {
    // The batching_ test stops a callback inside the pass from starting a second one over the same
    // vector.
    if (pendingDestroy_.empty() || batching_) return;
    // Holds buried objects in memory until FinishRemovalBatch, called before this scope closes, is
    // done with them.
    CallbackScope scope;
    batching_ = true;
    // The size is read on each pass, so objects that callbacks queue for destruction meanwhile are
    // removed in this same pass.
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        Object* o = pendingDestroy_[i].Get();
        if (!o) continue;
        CallbackScope inner;
        o->Remove(false);
    }
    pendingDestroy_.clear();
    batching_ = false;
    FinishRemovalBatch();
}

void Engine::QueueDestroy(Object* object) {
    // The destructor frees the objects itself, so a request made during it has nothing to add.
    if (tearingDown_) return;
    pendingDestroy_.emplace_back(object);
}

// ---- Quit ----

void Engine::Shutdown() {
    if (shutDown_) return;
    // Inside a frame the quit becomes a request with the exit code kept, and DoFrame acts on it
    // after its last phase.
    if (inFrame_) {
        Application::Quit(app_.exitCode);
        return;
    }
    RunQuitSequence();
}

void Engine::RunQuitSequence() {
    if (shutDown_ || app_.quitting) return;
    // Set before any callback, so a Shutdown call from OnApplicationQuit or a quit hook returns at
    // once instead of starting the sequence again. shutDown_ follows only at the end.
    app_.quitting = true;
    {
        CallbackScope scope;
        ForEachAwakeScript([](ScriptComponent* s) {
            InvokeCallback(s, "OnApplicationQuit", [s] { s->OnApplicationQuit(); });
        });
        TearDownObjects();
        // A copy, because a hook may add or remove quit hooks while they run; such changes do not
        // affect this pass.
        auto hooks = app_.quitHooks;
        for (auto& [id, hook] : hooks) {
            try {
                if (hook) hook();
            } catch (const std::exception& ex) {
                Log::Error("Exception in a quit hook: {0}", ex.what());
            } catch (...) {
                Log::Error("Exception in a quit hook: unknown exception");
            }
        }
        // Runs after the hooks, so routines, timers and destroys that they started are dropped as
        // well.
        routines_->Clear();
        timers_->Clear();
        pendingDestroy_.clear();
    }
    shutDown_ = true;
    Log::Info("Application: quit (code {0})", app_.exitCode);
}

void Engine::TearDownObjects() {
    CallbackScope scope;
    // Each pass unloads what the callbacks of the previous one created. A script that respawns
    // itself in OnDestroy gets 8 rounds, and its last copy is then dropped silently below.
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        for (Scene* scene : Scenes()) {
            if (scene->RootCount() == 0) continue;
            any = true;
            scene->UnloadRoots();
        }
        if (!any) break;
    }
    // Objects created by OnDestroy of the last pass go without callbacks.
    for (Scene* scene : Scenes()) {
        while (scene->RootCount() > 0) DropSilently(scene->roots_.back().get());
    }
    ProcessPendingDestroys();
}

// ---- Run loop ----

RunResult Engine::Run(const RunLimits& limits) {
    RunResult result;
    if (inFrame_) {
        Log::Error("Engine::Run called from inside a frame; ignored");
        return result;
    }
    auto wallStart = std::chrono::steady_clock::now();
    while (!shutDown_) {
        // Budgets are tested before a frame, so a limit of 0 runs none, though the quit sequence
        // still follows.
        if (limits.maxFrames && result.frames >= *limits.maxFrames) break;
        // Compares the engine's total, not the time since this call: with 5 seconds already
        // played, a limit of 3 stops at once.
        if (limits.maxSeconds && time_.unscaledTime >= *limits.maxSeconds) break;
        Frame();
        ++result.frames;
        // A target of 60 paces frames to about 16.7 ms; zero or a negative target turns pacing
        // off.
        if (limits.realTime && !shutDown_ && app_.targetFrameRate > 0) clock_->Pace(1.0 / app_.targetFrameRate);
    }
    // Read before the sequence below, so a quit requested by its callbacks is not reported as what
    // ended the run. The exit code is read afterwards and does include their changes.
    result.quitRequested = app_.quitRequested;
    if (!shutDown_) RunQuitSequence();
    result.exitCode = app_.exitCode;
    result.simulatedSeconds = time_.gameTime;
    result.unscaledSeconds = time_.unscaledTime;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return result;
}

// ---- Memory and lists ----

void Engine::Bury(std::unique_ptr<Object> object) {
    if (!object) return;
    graveyard_.push_back(std::move(object));
    // With no scope open nothing would flush later, so the object is freed right away.
    if (scopeDepth_ == 0 && !tearingDown_) FlushGraveyard();
}

void Engine::FlushGraveyard() {
    // Destructors may bury more objects or open a scope, and both lead back here. The inner call
    // returns and the outer loop takes the new arrivals.
    if (flushing_) return;
    flushing_ = true;
    while (!graveyard_.empty()) {
        // Moved to a local vector so that objects buried during the destructors go into
        // graveyard_, not into the vector being cleared.
        std::vector<std::unique_ptr<Object>> batch = std::move(graveyard_);
        graveyard_.clear();
        batch.clear();
    }
    flushing_ = false;
}

void Engine::CompactLists() {
    // Removed entries stay as holes until they are a good part of their list, so an
    // idle frame does not walk every script.
    for (int l = 0; l < 5; ++l) {
        std::vector<ScriptComponent*>& list = lists_[l];
        // Compacts once holes reach an eighth of the list: with 80 entries, 9 holes are left alone
        // (72 < 80) and 10 trigger it.
        if (holes_[l] == 0 || holes_[l] * 8 < list.size()) continue;
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            ScriptComponent* s = list[r];
            if (!s) continue;
            // The stored index must follow the entry to its new slot. Moving entries down in place
            // keeps their relative order, and so the order of callbacks.
            s->listIndex_[l] = static_cast<int>(w);
            list[w++] = s;
        }
        list.resize(w);
        holes_[l] = 0;
    }
}

}  // namespace engine
