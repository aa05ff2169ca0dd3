#pragma once
// The engine's routine scheduler (internal to the engine core; game code uses
// ScriptComponent::StartRoutine and RoutineHandle).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {

class ScriptComponent;

namespace detail {

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    uint64_t serial = 0;
    uint64_t waitSerial = 0;  // moves on with every wait
    Routine::FrameHandle frame;
    ScriptComponent* host = nullptr;  // memory outlives the routine: removal stops it first
    WaitSpec wait;
    long long waitFrame = 0;
    double waitStart = 0.0;
    std::shared_ptr<RoutineState> child;  // WaitKind::Routine
    std::vector<std::weak_ptr<RoutineState>> awaiters;
    bool running = false;
    bool ended = false;
    bool failed = false;
    bool stopRequested = false;
    bool failRequested = false;
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    std::shared_ptr<RoutineState> Start(ScriptComponent* host, Routine routine);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void StopHost(ScriptComponent* host);
    // Step 5: next-frame, time, polled and routine waits.
    void RunRoutinePhase();
    // Step 7: end-of-frame waits.
    void RunEndOfFrame();
    // Destroys every routine without resuming it.
    void Clear();
    size_t Count() const;

    // Records the wait a suspending routine begins.
    static void BeginWait(RoutineState* state, WaitSpec&& spec);

    // The current engine's scheduler.
    static RoutineScheduler& Of();
    std::shared_ptr<RoutineState> StartChild(RoutineState* parent, Routine&& child);
    bool AwaitRoutine(RoutineState* parent, const std::shared_ptr<RoutineState>& child);

    static RoutineHandle MakeHandle(const std::shared_ptr<RoutineState>& s) { return RoutineHandle(s); }
    static std::shared_ptr<RoutineState> Lock(const RoutineHandle& h) { return h.state_.lock(); }

private:
    enum class EndReason { Completed, Stopped, Failed };
    void Resume(const std::shared_ptr<RoutineState>& state);
    void End(const std::shared_ptr<RoutineState>& state, EndReason reason);
    // Takes the routine off its host's list.
    static void Unhost(RoutineState* state);

    std::vector<std::shared_ptr<RoutineState>> routines_;
    uint64_t nextSerial_ = 0;
};

}  // namespace detail

}  // namespace engine
