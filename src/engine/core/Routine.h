#pragma once
// Resumable routines: C++20 coroutines started on a host script component.
//
//     Routine Blink(SceneObject* lamp, int times) {
//         Handle<SceneObject> h(lamp);
//         for (int i = 0; i < times && h; ++i) {
//             h->SetActive(!h->ActiveSelf());
//             co_await WaitForSeconds(0.5f);
//         }
//     }
//     RoutineHandle r = StartRoutine(Blink(lamp, 3));   // inside a ScriptComponent
//
// A routine runs synchronously up to its first wait, then resumes in the frame's
// routine phase (after Update) or, for end-of-frame waits, after rendering. Waits:
//   co_await NextFrame{};  (or co_yield nullptr)  the next frame's routine phase
//   co_await WaitForSeconds(n);          scaled game time; frozen at time scale 0
//   co_await WaitForSecondsRealtime(n);  unscaled time
//   co_await WaitForEndOfFrame{};        after rendering of this frame
//   co_await Child();                    starts Child on the same host and waits for its end
//   co_await handle;                     waits for a running routine to end
//   co_await WaitUntil(cond) / WaitWhile(cond);   polled each routine phase
//   co_await customYield;                polled CustomYield (KeepWaiting)
//   co_await asyncOperation;             an AsyncOperation (reference or shared_ptr)
// Time waits resume no earlier than the next frame (a wait of 0 suspends once),
// then in the first routine phase whose elapsed time reaches the wait. Polled waits
// are checked in every routine phase after they began, that frame's included. Wait
// objects hold only their value, so one object may be awaited many times, each time
// afresh.
//
// A routine ends when its body returns, when it is stopped by handle (a routine
// that stops itself ends at its next suspension), when its host's object is
// deactivated (at once) or when its host is removed. Its locals are destroyed when
// it ends. An exception ends the routine and every routine waiting for it (logged).
// A routine waiting for another one resumes in the frame that one ends.
//
// Pass what a routine needs as parameters (they live in the coroutine frame); a
// lambda routine must not capture, since its captures die with the lambda object.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/AsyncOperation.h"

namespace engine {

class ScriptComponent;

namespace detail {
struct RoutineState;
class RoutineScheduler;
}  // namespace detail

// Base of polled waits: the routine waits while KeepWaiting() returns true.
class CustomYield {
public:
    virtual ~CustomYield() = default;
    virtual bool KeepWaiting() = 0;
};

struct NextFrame {};
struct WaitForEndOfFrame {};

class WaitForSeconds {
public:
    explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
    float Seconds() const { return seconds_; }

private:
    float seconds_;
};

class WaitForSecondsRealtime {
public:
    explicit WaitForSecondsRealtime(float seconds) : seconds_(seconds) {}
    float Seconds() const { return seconds_; }

private:
    float seconds_;
};

// Waits until the condition returns true.
class WaitUntil {
public:
    explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
    const std::function<bool()>& Condition() const { return condition_; }

private:
    std::function<bool()> condition_;
};

// Waits while the condition returns true.
class WaitWhile {
public:
    explicit WaitWhile(std::function<bool()> condition) : condition_(std::move(condition)) {}
    const std::function<bool()>& Condition() const { return condition_; }

private:
    std::function<bool()> condition_;
};

// Refers to a started routine; can stop it. Copies refer to the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;

    // True while the routine has not ended.
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    // Ends the routine: at once when it is suspended, at its next suspension when it
    // is running (a routine stopping itself). A no-op when it has ended.
    void Stop() const;

    bool operator==(const RoutineHandle& other) const {
        return !state_.owner_before(other.state_) && !other.state_.owner_before(state_);
    }

private:
    friend class detail::RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineState> state) : state_(std::move(state)) {}
    std::weak_ptr<detail::RoutineState> state_;
};

// The return type of routine functions. A Routine that is never started is
// destroyed unrun.
class Routine {
public:
    struct promise_type;
    using FrameHandle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : frame_(other.frame_) { other.frame_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            frame_ = other.frame_;
            other.frame_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    explicit operator bool() const { return static_cast<bool>(frame_); }

private:
    friend class detail::RoutineScheduler;
    explicit Routine(FrameHandle frame) : frame_(frame) {}
    FrameHandle Release() {
        FrameHandle f = frame_;
        frame_ = nullptr;
        return f;
    }
    void Destroy() {
        if (frame_) frame_.destroy();
        frame_ = nullptr;
    }
    FrameHandle frame_;
};

namespace detail {

enum class WaitKind { None, NextFrame, ScaledTime, RealTime, EndOfFrame, Poll, Routine };

struct WaitSpec {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    std::function<bool()> done;          // Poll: true when the wait is over
    std::shared_ptr<const void> keepAlive;  // Poll: keeps the awaited object alive
};

inline WaitSpec TimedWait(WaitKind kind, double seconds = 0.0) {
    WaitSpec w;
    w.kind = kind;
    w.seconds = seconds;
    return w;
}
inline WaitSpec PollWait(std::function<bool()> done, std::shared_ptr<const void> keepAlive = nullptr) {
    WaitSpec w;
    w.kind = WaitKind::Poll;
    w.done = std::move(done);
    w.keepAlive = std::move(keepAlive);
    return w;
}

void BeginWait(RoutineState* state, WaitSpec&& spec);
void RecordException(RoutineState* state, std::exception_ptr error);
// Starts child on the parent's host; null when refused.
std::shared_ptr<RoutineState> StartChild(RoutineState* parent, Routine&& child);
// The routine behind a handle, null when it has ended.
std::shared_ptr<RoutineState> LockRunning(const RoutineHandle& handle);
bool HasEnded(const RoutineState* state);
bool HasFailed(const RoutineState* state);
// Makes parent wait for child. Returns false when there is nothing to wait for.
bool AwaitRoutine(RoutineState* parent, const std::shared_ptr<RoutineState>& child);

struct BasicAwaiter {
    WaitSpec spec;
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> h) {
        BeginWait(h.promise().state, std::move(spec));
    }
    void await_resume() const noexcept {}
};

struct RoutineAwaiter {
    RoutineState* parent;
    std::shared_ptr<RoutineState> child;
    bool await_ready() const { return !child || (HasEnded(child.get()) && !HasFailed(child.get())); }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise>) {
        return AwaitRoutine(parent, child);
    }
    void await_resume() const noexcept {}
};

struct ChildAwaiter {
    Routine routine;
    RoutineState* parent;
    std::shared_ptr<RoutineState> child;
    bool await_ready() {
        child = StartChild(parent, std::move(routine));
        return !child || (HasEnded(child.get()) && !HasFailed(child.get()));
    }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise>) {
        return AwaitRoutine(parent, child);
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

struct Routine::promise_type {
    detail::RoutineState* state = nullptr;

    Routine get_return_object() { return Routine(FrameHandle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { detail::RecordException(state, std::current_exception()); }

    // `co_yield nullptr` waits for the next frame.
    detail::BasicAwaiter yield_value(std::nullptr_t) { return {detail::TimedWait(detail::WaitKind::NextFrame)}; }

    detail::BasicAwaiter await_transform(NextFrame) { return {detail::TimedWait(detail::WaitKind::NextFrame)}; }
    detail::BasicAwaiter await_transform(WaitForEndOfFrame) { return {detail::TimedWait(detail::WaitKind::EndOfFrame)}; }
    detail::BasicAwaiter await_transform(const WaitForSeconds& w) {
        return {detail::TimedWait(detail::WaitKind::ScaledTime, w.Seconds())};
    }
    detail::BasicAwaiter await_transform(const WaitForSecondsRealtime& w) {
        return {detail::TimedWait(detail::WaitKind::RealTime, w.Seconds())};
    }
    detail::BasicAwaiter await_transform(const WaitUntil& w) {
        auto cond = w.Condition();
        return {detail::PollWait([cond] { return !cond || cond(); })};
    }
    detail::BasicAwaiter await_transform(const WaitWhile& w) {
        auto cond = w.Condition();
        return {detail::PollWait([cond] { return !cond || !cond(); })};
    }
    // The waitable must outlive the wait (a temporary in the co_await expression does).
    template <class T>
        requires std::is_base_of_v<CustomYield, std::remove_cvref_t<T>>
    detail::BasicAwaiter await_transform(T&& y) {
        CustomYield* p = const_cast<std::remove_cvref_t<T>*>(&y);
        return {detail::PollWait([p] { return !p->KeepWaiting(); })};
    }
    detail::BasicAwaiter await_transform(const AsyncOperation& op) {
        return {detail::PollWait([p = &op] { return p->IsDone(); })};
    }
    template <class T>
        requires(std::is_base_of_v<CustomYield, T> || std::is_base_of_v<AsyncOperation, T>)
    detail::BasicAwaiter await_transform(std::shared_ptr<T> p) {
        if (!p) return {detail::TimedWait(detail::WaitKind::NextFrame)};
        T* raw = p.get();
        std::function<bool()> done;
        if constexpr (std::is_base_of_v<AsyncOperation, T>) {
            done = [raw] { return static_cast<const AsyncOperation*>(raw)->IsDone(); };
        } else {
            done = [raw] { return !static_cast<CustomYield*>(raw)->KeepWaiting(); };
        }
        return {detail::PollWait(std::move(done), std::shared_ptr<const void>(std::move(p)))};
    }
    detail::ChildAwaiter await_transform(Routine&& child) { return {std::move(child), state, nullptr}; }
    detail::RoutineAwaiter await_transform(const RoutineHandle& handle) {
        return {state, detail::LockRunning(handle)};
    }
};

}  // namespace engine
