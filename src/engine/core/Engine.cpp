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

Engine* g_current = nullptr;

// A fixed step is taken when the accumulator holds the fixed delta within this
// fraction of it, so float rounding of frame deltas does not drop a step.
constexpr double kFixedStepTolerance = 1e-5;

}  // namespace

CallbackScope::CallbackScope() : engine_(&Engine::Current()) { ++engine_->scopeDepth_; }

CallbackScope::~CallbackScope() {
    if (--engine_->scopeDepth_ == 0 && !engine_->tearingDown_) engine_->FlushGraveyard();
}

Engine& Engine::Current() {
    if (!g_current) g_current = new Engine(nullptr);
    return *g_current;
}

void Engine::Reset(std::unique_ptr<Clock> clock) {
    if (g_current) {
        if (g_current->scopeDepth_ > 0 || g_current->inFrame_) {
            Log::Error("Engine::Reset called from inside engine work; ignored");
            return;
        }
        delete g_current;  // Current() still answers the dying engine meanwhile
        g_current = nullptr;
    }
    Dispatcher::Clear();
    g_current = new Engine(std::move(clock));
}

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<VirtualClock>()),
      routines_(std::make_unique<detail::RoutineScheduler>()),
      timers_(std::make_unique<detail::TimerList>()) {
    persistentScene_.reset(new Scene("DontDestroyOnLoad", true));
    scenes_.emplace_back(new Scene("Main", false));
    activeScene_ = scenes_.front().get();
    time_.clockStart = time_.lastClock = clock_->Now();
    Dispatcher::MarkMainThread();
}

Engine::~Engine() {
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
    FlushGraveyard();
    while (!services_.empty()) services_.pop_back();
}

VirtualClock* Engine::GetVirtualClock() { return dynamic_cast<VirtualClock*>(clock_.get()); }

void Engine::SetClock(std::unique_ptr<Clock> clock) {
    if (!clock) return;
    double elapsed = clock_->Now() - time_.clockStart;
    clock_ = std::move(clock);
    double now = clock_->Now();
    time_.lastClock = now;
    time_.clockStart = now - elapsed;
}

// ---- Hooks and services ----

int Engine::AddHook(FramePhase phase, std::function<void()> hook, int order) {
    if (!hook) return 0;
    Hook h{nextHookId_++, phase, order, nextHookSerial_++, std::move(hook)};
    auto pos = std::upper_bound(hooks_.begin(), hooks_.end(), h, [](const Hook& a, const Hook& b) {
        if (a.phase != b.phase) return a.phase < b.phase;
        if (a.order != b.order) return a.order < b.order;
        return a.serial < b.serial;
    });
    int id = h.id;
    hooks_.insert(pos, std::move(h));
    return id;
}

void Engine::RemoveHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
                 hooks_.end());
}

void Engine::RunHooks(FramePhase phase) {
    std::vector<int> ids;
    for (const Hook& h : hooks_) {
        if (h.phase == phase) ids.push_back(h.id);
    }
    for (int id : ids) {
        auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; });
        if (it == hooks_.end()) continue;  // removed by an earlier hook
        std::function<void()> fn = it->fn;
        CallbackScope scope;
        try {
            fn();
        } catch (const std::exception& ex) {
            Log::Error("Exception in a frame hook: {0}", ex.what());
        } catch (...) {
            Log::Error("Exception in a frame hook: unknown exception");
        }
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
    for (int pass = 0; pass < 8 && scene.RootCount() > 0; ++pass) scene.UnloadRoots();
    while (scene.RootCount() > 0) DropSilently(scene.roots_.back().get());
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

size_t Engine::ScriptCount() const {
    size_t n = 0;
    for (ScriptComponent* s : lists_[kAll]) n += s ? 1 : 0;
    return n;
}

// ---- The frame ----

bool Engine::Frame() { return DoFrame(std::nullopt); }

bool Engine::Frame(double realDelta) { return DoFrame(realDelta); }

void Engine::FlushIfIdle() {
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
        CompactLists();

        // 1. Time.
        double real = 0.0;
        if (forcedDelta) {
            real = std::isfinite(*forcedDelta) && *forcedDelta > 0.0 ? *forcedDelta : 0.0;
            clock_->BeginFrame(real);
            time_.lastClock = clock_->Now();
        } else {
            clock_->BeginFrame();
            double now = clock_->Now();
            real = now - time_.lastClock;
            time_.lastClock = now;
        }
        if (!(real > 0.0)) real = 0.0;
        ++time_.frameCount;
        const float scale = time_.timeScale;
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
                const double fixed = time_.fixedDeltaTime;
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
        ScriptComponent* s = entries[i];
        if (!s || !s->started_ || !s->activeEnabled_) continue;
        InvokeCallback(s, callback, [s, method] { (s->*method)(); });
    }
}

void Engine::RunStarts() {
    std::vector<ScriptComponent*>& queue = lists_[kStart];
    const size_t n = queue.size();
    std::vector<Handle<ScriptComponent>> batch;
    batch.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (ScriptComponent* s = queue[i]) {
            s->listIndex_[kStart] = -1;
            batch.emplace_back(s);
        }
    }
    // Entries queued while the phase runs wait for the next frame.
    std::vector<ScriptComponent*> rest(queue.begin() + static_cast<std::ptrdiff_t>(n), queue.end());
    queue.clear();
    for (ScriptComponent* s : rest) {
        if (!s) continue;
        s->listIndex_[kStart] = static_cast<int>(queue.size());
        queue.push_back(s);
    }
    std::sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
        return a.Get()->CreationOrder() < b.Get()->CreationOrder();
    });
    inStartPhase_ = true;
    for (const auto& h : batch) {
        ScriptComponent* s = h.Get();
        if (!s || s->removing_ || s->started_ || !s->activeEnabled_) continue;
        s->started_ = true;
        InvokeCallback(s, "Start", [s] { s->Start(); });
    }
    inStartPhase_ = false;
}

template <class F>
void Engine::ForEachAwakeScript(F&& fn) {
    const size_t n = lists_[kAll].size();
    for (size_t i = 0; i < n; ++i) {
        ScriptComponent* s = lists_[kAll][i];
        if (!s || !s->awoken_ || s->removing_ || !s->Owner() || !s->Owner()->ActiveInHierarchy()) continue;
        fn(s);
    }
}

void Engine::DeliverApplicationStates() {
    if (app_.pendingStates.empty()) return;
    auto states = std::move(app_.pendingStates);
    app_.pendingStates.clear();
    for (auto [isPause, value] : states) {
        if (isPause) {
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
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        Object* o = pendingDestroy_[i].Get();
        if (!o) continue;
        CallbackScope scope;
        o->Remove(false);
    }
    pendingDestroy_.clear();
}

void Engine::QueueDestroy(Object* object) {
    if (tearingDown_) return;
    pendingDestroy_.emplace_back(object);
}

// ---- Quit ----

void Engine::Shutdown() {
    if (shutDown_) return;
    if (inFrame_) {
        Application::Quit(app_.exitCode);
        return;
    }
    RunQuitSequence();
}

void Engine::RunQuitSequence() {
    if (shutDown_ || app_.quitting) return;
    app_.quitting = true;
    {
        CallbackScope scope;
        ForEachAwakeScript([](ScriptComponent* s) {
            InvokeCallback(s, "OnApplicationQuit", [s] { s->OnApplicationQuit(); });
        });
        TearDownObjects();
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
        routines_->Clear();
        timers_->Clear();
        pendingDestroy_.clear();
    }
    shutDown_ = true;
    Log::Info("Application: quit (code {0})", app_.exitCode);
}

void Engine::TearDownObjects() {
    CallbackScope scope;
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
        if (limits.maxFrames && result.frames >= *limits.maxFrames) break;
        if (limits.maxSeconds && time_.unscaledTime >= *limits.maxSeconds) break;
        Frame();
        ++result.frames;
        if (limits.realTime && !shutDown_ && app_.targetFrameRate > 0) clock_->Pace(1.0 / app_.targetFrameRate);
    }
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
    if (scopeDepth_ == 0 && !tearingDown_) FlushGraveyard();
}

void Engine::FlushGraveyard() {
    if (flushing_) return;
    flushing_ = true;
    while (!graveyard_.empty()) {
        std::vector<std::unique_ptr<Object>> batch = std::move(graveyard_);
        graveyard_.clear();
        batch.clear();
    }
    flushing_ = false;
}

void Engine::CompactLists() {
    for (int l = 0; l < 5; ++l) {
        std::vector<ScriptComponent*>& list = lists_[l];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            ScriptComponent* s = list[r];
            if (!s) continue;
            s->listIndex_[l] = static_cast<int>(w);
            list[w++] = s;
        }
        list.resize(w);
    }
}

}  // namespace engine
