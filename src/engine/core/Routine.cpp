/*
 * Drives coroutines in steps on behalf of host scripts. Start moves a coroutine frame into a
 * shared RoutineState and runs it to its first suspension. There the awaiter calls back into
 * BeginWait or AwaitRoutine to record what the routine waits for. RunRoutinePhase and
 * RunEndOfFrame test these records and pass ready routines to Resume, which hands finished, failed
 * or stopped ones to End. End destroys the frame and wakes or fails the waiting routines, so one
 * call can run through a whole chain of them.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/ScriptComponent.h"

namespace engine {

namespace detail {

namespace {

// Float deltas summed into double totals can fall a hair short of an exact wait
// (5 × 0.02f < 0.1f); a wait counts as elapsed within this tolerance.
constexpr double kTimeTolerance = 1e-6;

std::string Describe(const RoutineState* s) {
    if (!s || !s->host) return "(no host)";
    return Format("{0}.{1}", s->host->Name(), s->host->TypeName());
}

// Rethrowing is the only portable way to look inside an exception_ptr. A null pointer, or an
// exception not derived from std::exception, falls through to the fixed text.
std::string ExceptionText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

}  // namespace

void BeginWait(RoutineState* state, WaitSpec&& spec) { RoutineScheduler::BeginWait(state, std::move(spec)); }

void RecordException(RoutineState* state, std::exception_ptr error) {
    // Only marks the state, because the frame is still executing here. The coroutine then reaches
    // its final suspension, and Resume sees done() together with this flag and ends the routine as
    // Failed.
    if (state) state->failed = true;
    Log::Error("Exception in routine on {0}: {1}", Describe(state), ExceptionText(error));
}

std::shared_ptr<RoutineState> StartChild(RoutineState* parent, Routine&& child) {
    return RoutineScheduler::Of().StartChild(parent, std::move(child));
}

std::shared_ptr<RoutineState> LockRunning(const RoutineHandle& handle) {
    auto s = RoutineScheduler::Lock(handle);
    return (s && !s->ended) ? s : nullptr;
}

bool HasEnded(const RoutineState* state) { return !state || state->ended; }
bool HasFailed(const RoutineState* state) { return state && state->failed; }

bool AwaitRoutine(RoutineState* parent, const std::shared_ptr<RoutineState>& child) {
    return RoutineScheduler::Of().AwaitRoutine(parent, child);
}

RoutineScheduler& RoutineScheduler::Of() { return *Engine::Current().routines_; }

RoutineScheduler::~RoutineScheduler() { Clear(); }

// Runs while the routine is suspending. The frame number lets time waits skip the current frame,
// and the start time comes from the clock the wait is later measured against: unscaled for
// RealTime, game time for the rest.
void RoutineScheduler::BeginWait(RoutineState* s, WaitSpec&& spec) {
    if (!s) return;
    Engine& e = Engine::Current();
    s->wait = std::move(spec);
    ++s->waitSerial;
    s->waitFrame = e.time_.frameCount;
    s->waitStart = s->wait.kind == WaitKind::RealTime ? e.time_.unscaledTime : e.time_.gameTime;
}

std::shared_ptr<RoutineState> RoutineScheduler::Start(ScriptComponent* host, Routine routine) {
    if (!routine) {
        Log::Warning("StartRoutine: empty routine");
        return nullptr;
    }
    Engine& e = Engine::Current();
    if (e.tearingDown_ || !host || !host->IsAlive() || host->removing_ || !host->Owner() ||
        !host->Owner()->ActiveInHierarchy()) {
        Log::Warning("StartRoutine refused: {0} is not active",
                     host ? Format("{0}.{1}", host->Name(), host->TypeName()) : std::string("(no host)"));
        return nullptr;
    }
    auto s = std::make_shared<RoutineState>();
    s->serial = ++nextSerial_;
    s->host = host;
    // Release leaves the Routine empty, so its destructor does not destroy the frame the state now
    // owns.
    s->frame = routine.Release();
    // The promise needs its state before the first resume, since each wait the body begins is
    // recorded through this pointer.
    s->frame.promise().state = s.get();
    // Both lists are filled before Resume because the body may stop its host's routines or finish
    // at once, and Unhost must then find the entry. The returned state can therefore have ended
    // already.
    routines_.push_back(s);
    host->routines_.push_back(s.get());
    Resume(s);
    return s;
}

std::shared_ptr<RoutineState> RoutineScheduler::StartChild(RoutineState* parent, Routine&& child) {
    if (!parent || parent->ended) return nullptr;
    return Start(parent->host, std::move(child));
}

// The result feeds await_suspend: false lets the parent continue at once, true leaves it
// suspended.
bool RoutineScheduler::AwaitRoutine(RoutineState* parent, const std::shared_ptr<RoutineState>& child) {
    if (!parent || !child) return false;
    if (child.get() == parent) {
        Log::Error("Routine on {0} waits for itself; the wait is skipped", Describe(parent));
        return false;
    }
    if (child->ended) {
        if (!child->failed) return false;
        // The child failed before it could be awaited, for instance during its synchronous start.
        // The parent suspends without a wait record, and Resume ends it as Failed as soon as its
        // frame returns control.
        parent->failRequested = true;
        return true;
    }
    BeginWait(parent, TimedWait(WaitKind::Routine));
    parent->child = child;
    // The parent holds its child strongly while the child knows its awaiters weakly, so the two do
    // not keep each other alive.
    child->awaiters.push_back(parent->weak_from_this());
    return true;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s) {
    // Resuming a coroutine that is already executing is undefined behaviour, so a nested call for
    // a running routine does nothing.
    if (s->ended || s->running || !s->frame) return;
    s->wait = WaitSpec{};
    s->child.reset();
    s->running = true;
    {
        CallbackScope scope;
        s->frame.resume();
    }
    s->running = false;
    // Completion is tested first: a body that requests its own stop but then returns without
    // suspending ends as Completed, and its awaiters resume at once.
    if (s->frame.done()) {
        End(s, s->failed ? EndReason::Failed : EndReason::Completed);
    } else if (s->failRequested) {
        Log::Warning("Routine on {0} ended: the routine it waited for failed", Describe(s.get()));
        End(s, EndReason::Failed);
    } else if (s->stopRequested) {
        End(s, EndReason::Stopped);
    }
}

void RoutineScheduler::End(const std::shared_ptr<RoutineState>& s, EndReason reason) {
    if (s->ended) return;
    // Set before anything is destroyed, so that destructors of the frame's locals that stop this
    // routine again find it ended and return.
    s->ended = true;
    if (reason == EndReason::Failed) s->failed = true;
    Unhost(s.get());
    Routine::FrameHandle frame = std::exchange(s->frame, {});
    std::vector<std::weak_ptr<RoutineState>> awaiters = std::move(s->awaiters);
    s->awaiters.clear();
    s->wait = WaitSpec{};
    s->child.reset();
    if (frame) {
        CallbackScope scope;
        frame.destroy();
    }
    for (auto& w : awaiters) {
        std::shared_ptr<RoutineState> p = w.lock();
        // Skips a waiter that is gone or has since moved on to another wait.
        if (!p || p->ended || p->child.get() != s.get()) continue;
        if (reason == EndReason::Failed) {
            if (p->running) {
                // A running frame must not be destroyed under itself. The flag makes Resume end it
                // after it suspends.
                p->failRequested = true;
            } else {
                Log::Warning("Routine on {0} ended: the routine it waited for failed", Describe(p.get()));
                // Failure climbs the chain: if A waits for B and B for C, a failure in C ends B,
                // whose End call then ends A.
                End(p, EndReason::Failed);
            }
        } else if (reason == EndReason::Completed) {
            Resume(p);
        }
        // Stopped: the waiting routine resumes at the next routine or end-of-frame pass.
    }
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->ended) return;
    if (s->running) {
        // Resume, or the poll branch of RunRoutinePhase, acts on this once the frame is no longer
        // in use.
        s->stopRequested = true;
        return;
    }
    End(s, EndReason::Stopped);
}

void RoutineScheduler::Unhost(RoutineState* s) {
    if (!s->host) return;
    auto& list = s->host->routines_;
    auto it = std::find(list.begin(), list.end(), s);
    if (it != list.end()) list.erase(it);
}

void RoutineScheduler::StopHost(ScriptComponent* host) {
    if (!host || host->routines_.empty()) return;
    if (host->routines_.size() == 1) {
        Stop(host->routines_.front()->shared_from_this());
        return;
    }
    // Each Stop may erase from the host's list, so the loop runs over a copy that also keeps the
    // states alive.
    std::vector<std::shared_ptr<RoutineState>> mine;
    mine.reserve(host->routines_.size());
    for (RoutineState* s : host->routines_) mine.push_back(s->shared_from_this());
    for (const auto& s : mine) Stop(s);
}

void RoutineScheduler::RunRoutinePhase() {
    // Ended entries are dropped here and not in End, because End can run while the loop below is
    // indexing the list.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& s) { return s->ended; }),
                    routines_.end());
    Engine& e = Engine::Current();
    const long long frame = e.time_.frameCount;
    const double gameTime = e.time_.gameTime;
    const double unscaledTime = e.time_.unscaledTime;
    // Routines started during the loop are appended past n and are first examined in the next
    // phase. Indexing and the copied pointer withstand a reallocation.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineState> s = routines_[i];
        if (s->ended || s->running) continue;
        bool ready = false;
        switch (s->wait.kind) {
            case WaitKind::NextFrame:
                ready = frame > s->waitFrame;
                break;
            case WaitKind::ScaledTime:
                // A wait begun in frame 10 can resume from frame 11 on. Without the frame test a
                // wait of 0 seconds begun before this phase would be over in the same frame.
                ready = frame > s->waitFrame && gameTime - s->waitStart + kTimeTolerance >= s->wait.seconds;
                break;
            case WaitKind::RealTime:
                ready = frame > s->waitFrame && unscaledTime - s->waitStart + kTimeTolerance >= s->wait.seconds;
                break;
            case WaitKind::Poll: {
                // The poll may reach objects living in the routine's frame (a
                // CustomYield temporary), so the routine counts as running meanwhile:
                // a stop it causes takes effect after the poll returns.
                bool threw = false;
                s->running = true;
                {
                    CallbackScope scope;
                    try {
                        ready = !s->wait.done || s->wait.done();
                    } catch (const std::exception& ex) {
                        Log::Error("Exception in routine wait on {0}: {1}", Describe(s.get()), ex.what());
                        threw = true;
                    } catch (...) {
                        Log::Error("Exception in routine wait on {0}: unknown exception", Describe(s.get()));
                        threw = true;
                    }
                }
                s->running = false;
                if (threw) {
                    End(s, EndReason::Failed);
                    continue;
                }
                if (s->stopRequested) {
                    End(s, EndReason::Stopped);
                    continue;
                }
                break;
            }
            // Mostly serves children that were stopped, since End resumes the waiters of completed
            // ones itself.
            case WaitKind::Routine:
                ready = !s->child || s->child->ended;
                break;
            case WaitKind::None:
            case WaitKind::EndOfFrame:
                break;
        }
        if (ready) Resume(s);
    }
}

// Candidates are gathered first, as resuming may add to routines_. The wait serial guards against
// a double resume: a routine queued with serial 4 that an earlier entry has already resumed into a
// new wait now has 5 and is skipped.
void RoutineScheduler::RunEndOfFrame() {
    std::vector<std::pair<std::shared_ptr<RoutineState>, uint64_t>> batch;
    for (const auto& s : routines_) {
        if (s->ended || s->running) continue;
        bool endOfFrame = s->wait.kind == WaitKind::EndOfFrame;
        bool childEnded = s->wait.kind == WaitKind::Routine && (!s->child || s->child->ended);
        if (endOfFrame || childEnded) batch.emplace_back(s, s->waitSerial);
    }
    for (auto& [s, serial] : batch) {
        if (!s->ended && s->waitSerial == serial) Resume(s);
    }
}

void RoutineScheduler::Clear() {
    // Destroying a frame runs its locals' destructors, which may start or stop
    // routines; take the list first.
    while (!routines_.empty()) {
        std::vector<std::shared_ptr<RoutineState>> all = std::move(routines_);
        routines_.clear();
        for (auto& s : all) {
            if (s->ended) continue;
            // Marked first so that a Stop from a destructor is ignored. Clearing the awaiters
            // means that no waiting routine is resumed.
            s->ended = true;
            Unhost(s.get());
            s->awaiters.clear();
            s->child.reset();
            s->wait = WaitSpec{};
            if (Routine::FrameHandle frame = std::exchange(s->frame, {})) frame.destroy();
        }
    }
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    // Ended routines can remain listed until the next routine phase, so they are not counted.
    for (const auto& s : routines_) n += s->ended ? 0 : 1;
    return n;
}

}  // namespace detail

bool RoutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && !s->ended;
}

void RoutineHandle::Stop() const {
    auto s = state_.lock();
    if (!s || s->ended) return;
    detail::RoutineScheduler::Of().Stop(s);
}

}  // namespace engine
