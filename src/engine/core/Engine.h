#pragma once
// The engine: scenes, the frame loop, time, routines, timers, hooks and services.
//
// One call of Frame() does, in this order:
//   1. Time: the clock advances; deltas and totals are computed; the main-thread
//      dispatcher is drained; pause/focus changes are delivered; Early hooks.
//   2. Fixed steps: while the accumulator (fed with scaled time) holds a whole
//      fixed delta: FixedUpdate of all components, then the FixedStep hooks (the
//      physics step and its contact callbacks). None at time scale 0.
//   3. Input hooks (pointer and key events to the UI).
//   4. Start of the components that need it, then Update of all components.
//   5. Async hooks (asynchronous operations complete), then routines resume (next
//      frame, time, polled and routine waits), timers fire, then the Tweens hooks.
//   6. Animation hooks, then LateUpdate.
//   7. Render hooks, then end-of-frame waits resume.
//   8. Pending destroys are carried out; Cleanup hooks; a requested quit runs.
//
// Areas plug into the loop with AddHook and keep per-engine state in Service<T>(),
// so nothing here needs editing when physics, tweens or rendering arrive.
//
// Everything runs on the main thread. Engine::Reset() drops the current engine
// without callbacks and starts a fresh one (tests call it between cases).
//
//     engine::Engine::Reset();                       // virtual clock, 1/60 s per frame
//     auto* o = engine::SceneObject::Create("Player");
//     o->AddComponent<Mover>();
//     for (int i = 0; i < 60; ++i) engine::Engine::Current().Frame();

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class Scene;
class SceneObject;
class ScriptComponent;
class AsyncOperation;

namespace detail {
class RoutineScheduler;
class TimerList;
// A small number per service class (the index of the engine's service table).
std::size_t NextServiceKey();
template <class T>
std::size_t ServiceKey() {
    static const std::size_t key = NextServiceKey();
    return key;
}
}  // namespace detail

enum class FramePhase {
    Early,      // step 1, after time, dispatch and pause/focus delivery
    FixedStep,  // step 2, every fixed step after FixedUpdate (physics and contacts)
    Input,      // step 3
    Async,      // step 5, before routines resume: asynchronous operations complete
    Tweens,     // step 5, after routines and timers
    Animation,  // step 6, before LateUpdate
    Render,     // step 7, before end-of-frame waits
    Cleanup,    // step 8, after the pending destroys
};

struct RunLimits {
    std::optional<long long> maxFrames;  // stop after this many frames
    std::optional<double> maxSeconds;    // stop after this much unscaled game time
    bool realTime = false;               // pace frames at Application::TargetFrameRate (needs a RealClock)
};

struct RunResult {
    int exitCode = 0;
    bool quitRequested = false;  // Application::Quit ended the run (else a budget did)
    long long frames = 0;
    double simulatedSeconds = 0.0;  // scaled game time at the end
    double unscaledSeconds = 0.0;
    double wallSeconds = 0.0;
};

class Engine {
public:
    // The current engine, created on first use with a virtual clock.
    static Engine& Current() { return current_ ? *current_ : CreateCurrent(); }
    // Drops the current engine silently: objects, routines, timers, hooks and services
    // are freed without callbacks; the dispatcher queue is cleared. A fresh engine
    // (with the given clock, else a virtual one) becomes current.
    static void Reset(std::unique_ptr<Clock> clock = nullptr);

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // One frame with the real delta read from the clock. Returns false once the
    // application has quit (the frame is then not run) or when called from inside
    // a frame (refused, logged).
    bool Frame();
    // One frame whose real delta is `realDelta` seconds (0 allowed). A virtual
    // clock is advanced by that much instead of its interval.
    bool Frame(double realDelta);

    // Runs frames until a budget is used up or the application quits, then runs the
    // quit sequence if it has not run yet. With neither budget it runs until Quit.
    RunResult Run(const RunLimits& limits);
    // The quit sequence now (once): OnApplicationQuit, teardown, quit hooks.
    void Shutdown();
    bool HasShutDown() const { return shutDown_; }
    bool InFrame() const { return inFrame_; }

    Clock& GetClock() { return *clock_; }
    // Null when the clock is not virtual.
    VirtualClock* GetVirtualClock();
    // Replaces the clock; real time continues from the new clock's reading.
    void SetClock(std::unique_ptr<Clock> clock);

    // Frame hooks run in (order, registration) order; an exception is logged.
    int AddHook(FramePhase phase, std::function<void()> hook, int order = 0);
    void RemoveHook(int id);

    // Per-engine state of an area, created on first use, destroyed with the engine
    // (after its objects, in reverse creation order).
    template <class T>
    T& Service();
    template <class T>
    T* FindService() const;

    // Scenes.
    Scene& ActiveScene();
    void SetActiveScene(Scene& scene);
    // A new, empty scene after the loaded ones.
    Scene& CreateScene(std::string name);
    Scene& PersistentScene();
    // Loaded scenes in load order, the persistent scene last.
    std::vector<Scene*> Scenes() const;
    // Unloads the scene's roots and drops it. The persistent scene cannot be closed;
    // closing the active scene makes the first remaining scene active (a fresh empty
    // one when none is left).
    void CloseScene(Scene& scene);

    // Counters.
    size_t PendingDestroyCount() const;
    size_t RoutineCount() const;
    size_t ScriptCount() const;

private:
    friend class Object;
    friend class CallbackScope;
    friend class Component;
    friend class ScriptComponent;
    friend class SceneObject;
    friend class Scene;
    friend class HeldTree;
    friend class Time;
    friend class Stopwatch;
    friend class Application;
    friend class Timer;
    friend class detail::RoutineScheduler;

    explicit Engine(std::unique_ptr<Clock> clock);
    static Engine& CreateCurrent();
    static inline Engine* current_ = nullptr;

    struct TimeState {
        double gameTime = 0.0;
        double unscaledTime = 0.0;
        double fixedTime = 0.0;
        double fixedAccumulator = 0.0;
        float deltaTime = 0.0f;
        float unscaledDeltaTime = 0.0f;
        float fixedDeltaTime = 0.02f;
        float timeScale = 1.0f;
        float maximumDeltaTime = 1.0f / 3.0f;
        long long frameCount = 0;
        bool inFixedStep = false;
        double clockStart = 0.0;
        double lastClock = 0.0;
    };

    struct AppState {
        bool quitRequested = false;
        bool quitting = false;
        int exitCode = 0;
        bool paused = false;
        bool focused = true;
        std::vector<std::pair<bool, bool>> pendingStates;  // (isPause, value) in order
        bool lastQueuedPause = false;
        bool lastQueuedFocus = true;
        std::vector<std::string> openedUrls;
        int targetFrameRate = 60;
        int sleepTimeout = -2;
        int gcCount = 0;
        int finalizerWaits = 0;
        std::vector<std::pair<int, std::function<void()>>> unloadHooks;
        std::vector<std::pair<int, std::function<void()>>> quitHooks;
        int nextHookId = 1;
    };

    struct Hook {
        int id;
        FramePhase phase;
        int order;
        uint64_t serial;
        std::function<void()> fn;
        bool removed;  // while hooks run: dropped when they return
    };

    struct ServiceBase {
        virtual ~ServiceBase() = default;
    };
    template <class T>
    struct ServiceHolder final : ServiceBase {
        T value;
    };
    struct ServiceEntry {
        std::size_t key;
        void* ptr;
        std::unique_ptr<ServiceBase> holder;
    };

    // Lists of script components, each in creation order (null = removed).
    enum List { kAll = 0, kFixed = 1, kUpdate = 2, kLate = 3, kStart = 4 };

    bool DoFrame(std::optional<double> realDelta);
    void RunHooks(FramePhase phase);
    void InsertHook(Hook&& hook);
    void RunFixedUpdates();
    void RunStarts();
    void RunUpdates(List list, const char* callback);
    void DeliverApplicationStates();
    void ProcessPendingDestroys();
    void FinishRemovalBatch();
    void RunQuitSequence();
    void TearDownObjects();
    void FlushGraveyard();
    void FlushIfIdle();
    void CompactLists();
    SceneObject* CreateObject(std::string name, SceneObject* parent, bool held);
    void RaiseParentChanged(SceneObject* object);
    void RaiseChildrenChanged(SceneObject* object);
    void DropSilently(SceneObject* object);
    // Flags a subtree (children before parents) as being removed: its scripts leave the
    // phase lists and its routines stop.
    void MarkRemoving(const std::vector<SceneObject*>& order);

    // Lifecycle (Lifecycle.cpp).
    void RegisterComponent(Component* component);
    void AddToList(ScriptComponent* s, List list);
    void RemoveFromList(ScriptComponent* s, List list);
    void Unlist(ScriptComponent* s);
    void SyncObject(SceneObject* object);
    void SyncComponent(Component* component);
    void RemoveObject(SceneObject* object, bool immediate);
    void RemoveComponent(Component* component, bool immediate);
    void StopRoutinesOf(SceneObject* object);
    void QueueDestroy(Object* object);
    void Bury(std::unique_ptr<Object> object);
    template <class F>
    void ForEachAwakeScript(F&& fn);

    std::unique_ptr<Clock> clock_;
    TimeState time_;
    AppState app_;
    std::vector<std::unique_ptr<Scene>> scenes_;  // load order
    std::unique_ptr<Scene> persistentScene_;
    Scene* activeScene_ = nullptr;
    std::vector<ScriptComponent*> lists_[5];
    size_t holes_[5] = {0, 0, 0, 0, 0};  // removed entries per list, dropped by CompactLists
    std::vector<Handle<ScriptComponent>> startBatch_;
    std::vector<Handle<Object>> pendingDestroy_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<Hook> hooks_;  // by phase, order, registration
    std::vector<Hook> addedHooks_;
    int hookDepth_ = 0;
    size_t removedHooks_ = 0;
    int nextHookId_ = 1;
    uint64_t nextHookSerial_ = 0;
    std::vector<ServiceEntry> services_;  // creation order
    std::vector<void*> serviceByKey_;     // by detail::ServiceKey
    std::unique_ptr<detail::RoutineScheduler> routines_;
    std::unique_ptr<detail::TimerList> timers_;
    uint64_t nextComponentSerial_ = 0;
    int scopeDepth_ = 0;
    bool inFrame_ = false;
    bool inStartPhase_ = false;
    bool shutDown_ = false;
    bool tearingDown_ = false;
    bool flushing_ = false;
    // The end-of-frame removal: objects whose callbacks ran, waiting to leave their lists.
    bool batching_ = false;
    std::vector<SceneObject*> batchRoots_;
    std::vector<SceneObject*> batchObjects_;
};

template <class T>
T& Engine::Service() {
    const std::size_t key = detail::ServiceKey<T>();
    if (key < serviceByKey_.size() && serviceByKey_[key]) return *static_cast<T*>(serviceByKey_[key]);
    auto holder = std::make_unique<ServiceHolder<T>>();
    T* ptr = &holder->value;
    services_.push_back({key, ptr, std::move(holder)});
    if (key >= serviceByKey_.size()) serviceByKey_.resize(key + 1, nullptr);
    serviceByKey_[key] = ptr;
    return *ptr;
}

template <class T>
T* Engine::FindService() const {
    const std::size_t key = detail::ServiceKey<T>();
    return key < serviceByKey_.size() ? static_cast<T*>(serviceByKey_[key]) : nullptr;
}

}  // namespace engine
