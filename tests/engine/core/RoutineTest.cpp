// Routines: the synchronous first step, every wait kind, stopping, nesting, errors;
// and the hostless timer.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "EngineTestSupport.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Timer.h"

namespace {

using engine::AsyncOperation;
using engine::Engine;
using engine::NextFrame;
using engine::Object;
using engine::Routine;
using engine::RoutineHandle;
using engine::SceneObject;
using engine::Time;
using engine::WaitForEndOfFrame;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;
using enginetest::CallLog;
using enginetest::Recorder;
using Entries = std::vector<std::string>;

// Has no callbacks of its own, so it adds nothing to the logs while owning routines.
struct Host : engine::ScriptComponent {};

// Appends "what@frame".
void Stamp(CallLog* log, const std::string& what) {
    log->Add(what + "@" + std::to_string(Time::FrameCount()));
}

// Counts live instances: a routine local that shows when its frame is destroyed.
struct Guard {
    explicit Guard(int* live) : live_(live) { ++*live_; }
    ~Guard() { --*live_; }
    // A copy would decrement the counter twice for one increment.
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    int* live_;
};

// The arguments are stored in the coroutine frame, so name stays valid across suspensions. With
// frames = 0 the loop never suspends and the routine ends inside its first step. Started at frame
// 0 with frames = 2, it logs start@0 and end@2.
Routine Frames(CallLog* log, std::string name, int frames, int* live = nullptr) {
    std::unique_ptr<Guard> guard;
    // The guard is a local of the coroutine, so destroying a suspended routine runs its destructor
    // and lowers the count.
    if (live) guard = std::make_unique<Guard>(live);
    Stamp(log, name + ".start");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    Stamp(log, name + ".end");
}

class RoutineTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Time::SetFixedDeltaTime(1000.0f);  // no FixedUpdate noise in the logs
        host = SceneObject::Create("H")->AddComponent<Host>();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) E().Frame();
    }
    CallLog log;
    Host* host = nullptr;
};

TEST_F(RoutineTest, TheFirstStepRunsSynchronously) {
    // No frame has run yet, so an entry here can only come from StartRoutine itself running the
    // body up to its first co_await.
    RoutineHandle h = host->StartRoutine(Frames(&log, "r", 2));
    EXPECT_EQ(log.Take(), (Entries{"r.start@0"}));
    EXPECT_TRUE(h.IsRunning());
    EXPECT_EQ(host->RoutineCount(), 1);
    Run(2);
    EXPECT_EQ(log.Take(), (Entries{"r.end@2"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(host->RoutineCount(), 0);
}

TEST_F(RoutineTest, NextFrameResumesAfterUpdateOfTheNextFrame) {
    Recorder* r = host->Owner()->AddComponent<Recorder>(&log, "A");
    r->on["Update"] = [this](Recorder& self) {
        // The hook runs on each Update; without this test a new routine would start in each frame.
        if (Time::FrameCount() != 1) return;
        // The log is passed as an argument and not captured. A coroutine lambda's captures live in
        // the lambda object, a temporary that is gone when the routine resumes, while its
        // parameters are copied into the coroutine frame. The other routine lambdas here follow
        // the same rule.
        self.StartRoutine([](CallLog* l) -> Routine {
            Stamp(l, "started");
            co_await NextFrame{};
            Stamp(l, "resumed");
            co_yield nullptr;  // the same wait, written as a yield
            Stamp(l, "again");
        }(&log));
    };
    // Discards what was logged during setup, so the expected list begins with frame 1.
    log.Take();
    Run(3);
    // Routines resume between Update and LateUpdate. The routine started in the Update of frame 1
    // is not resumed by that same frame's routine phase, but waits for frame 2.
    EXPECT_EQ(log.Take(), (Entries{"H.A.Start", "H.A.Update", "started@1", "H.A.LateUpdate", "H.A.Update",
                                   "resumed@2", "H.A.LateUpdate", "H.A.Update", "again@3", "H.A.LateUpdate"}));
}

TEST_F(RoutineTest, TimeWaitsResumeInTheFirstRoutinePhaseWithEnoughElapsedTime) {
    struct Case {
        bool realtime;
        float seconds;
        float scale;
        int frame;  // -1: not within 60 frames
    };
    // The default frame step amounts to 1/60 s, so 0.1 s takes 6 frames. At scale 0.5 each frame
    // adds only 1/120 s of scaled time and it takes 12; at scale 0 it never elapses. Realtime
    // waits ignore the scale, and a wait of 0 ends in frame 1 even when time is frozen.
    const Case cases[] = {
        {false, 0.1f, 1.0f, 6}, {false, 0.1f, 0.5f, 12}, {false, 0.1f, 2.0f, 3}, {false, 0.1f, 0.0f, -1},
        {false, 0.05f, 1.0f, 3}, {false, 0.0f, 1.0f, 1},  {false, 0.0f, 0.0f, 1}, {true, 0.1f, 0.0f, 6},
        {true, 0.1f, 2.0f, 6},   {true, 0.0f, 1.0f, 1},   {false, 1.0f, 1.0f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.realtime ? "realtime " : "scaled ") << c.seconds << " s at scale "
                                          << c.scale);
        // Restarts the frame count at 0, from which the expected frames are measured. The
        // fixture's host belongs to the engine state before the reset, so each case creates its
        // own.
        Engine::Reset();
        Host* h = SceneObject::Create("H")->AddComponent<Host>();
        Time::SetTimeScale(c.scale);
        int resumedAt = -1;
        h->StartRoutine([](bool realtime, float seconds, int* at) -> Routine {
            if (realtime) {
                co_await WaitForSecondsRealtime(seconds);
            } else {
                co_await WaitForSeconds(seconds);
            }
            *at = static_cast<int>(Time::FrameCount());
        }(c.realtime, c.seconds, &resumedAt));
        EXPECT_EQ(resumedAt, -1);  // a wait of 0 still suspends
        // Stops as soon as the routine has resumed; 60 frames are just enough for the 1 s case.
        for (int i = 0; i < 60 && resumedAt < 0; ++i) Engine::Current().Frame();
        EXPECT_EQ(resumedAt, c.frame);
    }
}

TEST_F(RoutineTest, AReusableWaitObjectWaitsAfreshEachTime) {
    host->StartRoutine([](CallLog* l) -> Routine {
        // 0.05 s is 3 frames, counted anew from each co_await, hence 3, 6, 9. A deadline fixed at
        // construction would let the second and third waits end early.
        WaitForSeconds wait(0.05f);
        for (int i = 0; i < 3; ++i) {
            co_await wait;
            Stamp(l, "tick");
        }
    }(&log));
    Run(9);
    EXPECT_EQ(log.Take(), (Entries{"tick@3", "tick@6", "tick@9"}));
}

TEST_F(RoutineTest, EndOfFrameWaitsResumeAfterRendering) {
    host->Owner()->AddComponent<Recorder>(&log, "A");
    E().AddHook(engine::FramePhase::Render, [this] { log.Add("Render"); });
    E().AddHook(engine::FramePhase::Cleanup, [this] { log.Add("Cleanup"); });
    host->StartRoutine([](CallLog* l) -> Routine {
        co_await WaitForEndOfFrame{};
        Stamp(l, "eof");
        co_await WaitForEndOfFrame{};
        Stamp(l, "eof");
    }(&log));
    log.Take();
    Run(2);
    // The second wait begins inside the end-of-frame phase and is not served by that same phase,
    // so it resumes in frame 2.
    EXPECT_EQ(log.Take(), (Entries{"H.A.Start", "H.A.Update", "H.A.LateUpdate", "Render", "eof@1", "Cleanup",
                                   "H.A.Update", "H.A.LateUpdate", "Render", "eof@2", "Cleanup"}));
}

TEST_F(RoutineTest, ConditionWaitsArePolledEveryRoutinePhase) {
    bool ready = false;
    int busy = 3;
    Recorder* r = host->Owner()->AddComponent<Recorder>(nullptr, "A");
    // This recorder has no log and only changes the conditions. Update comes before the routine
    // phase, so the waiting routines see a change in the same frame.
    r->on["Update"] = [&](Recorder&) {
        if (Time::FrameCount() == 3) ready = true;
        if (Time::FrameCount() == 5) busy = 0;
    };
    host->StartRoutine([](CallLog* l, bool* flag) -> Routine {
        co_await engine::WaitUntil([flag] { return *flag; });
        Stamp(l, "until");
    }(&log, &ready));
    host->StartRoutine([](CallLog* l, int* b) -> Routine {
        co_await engine::WaitWhile([b] { return *b > 0; });
        Stamp(l, "while");
    }(&log, &busy));
    Run(6);
    EXPECT_EQ(log.Take(), (Entries{"until@3", "while@5"}));
}

TEST_F(RoutineTest, CustomWaitablesAndAsyncOperations) {
    struct Countdown : engine::CustomYield {
        explicit Countdown(int n) : left(n) {}
        int left;
        // Polled once per frame from frame 1: left is 3, 2, 1 and then 0 at the checks, so the
        // fourth one ends the wait and the routine logs custom@4.
        bool KeepWaiting() override { return left-- > 0; }
    };
    auto op = std::make_shared<AsyncOperation>();
    // Awaited through a plain pointer, so it must outlive the wait; the shared operation is
    // instead kept alive by the routine's own copy.
    AsyncOperation byReference;
    host->StartRoutine([](CallLog* l) -> Routine {
        co_await Countdown(3);
        Stamp(l, "custom");
    }(&log));
    host->StartRoutine([](CallLog* l, std::shared_ptr<AsyncOperation> o) -> Routine {
        co_await o;
        Stamp(l, "shared op");
    }(&log, op));
    host->StartRoutine([](CallLog* l, AsyncOperation* o) -> Routine {
        co_await *o;
        Stamp(l, "op");
    }(&log, &byReference));
    Recorder* r = host->Owner()->AddComponent<Recorder>(nullptr, "A");
    r->on["Update"] = [&](Recorder&) {
        // Work posted during Update of frame 2 takes effect too late for that frame's routine
        // phase, so the waiter resumes in frame 3. The direct MarkDone below is seen within frame
        // 5.
        if (Time::FrameCount() == 2) engine::Dispatcher::Post([op] { op->MarkDone(); });
        if (Time::FrameCount() == 5) byReference.MarkDone();
    };
    Run(6);
    EXPECT_EQ(log.Take(), (Entries{"shared op@3", "custom@4", "op@5"}));
    EXPECT_EQ(op.use_count(), 1);  // the finished routine let go of it
}

TEST_F(RoutineTest, AParentResumesInTheFrameItsChildEnds) {
    host->StartRoutine([](CallLog* l) -> Routine {
        Stamp(l, "p.start");
        co_await Frames(l, "c", 2);
        Stamp(l, "p.after");
        co_await Frames(l, "sync", 0);  // ends in its first step: no suspension
        Stamp(l, "p.end");
    }(&log));
    EXPECT_EQ(log.Take(), (Entries{"p.start@0", "c.start@0"}));
    // A child awaited directly counts as a routine of its own beside its parent.
    EXPECT_EQ(E().RoutineCount(), 2u);
    Run(2);
    // All of this happens in one routine phase: the child's end resumes the parent, and the second
    // child finishes without suspending, so no further frame is needed.
    EXPECT_EQ(log.Take(), (Entries{"c.end@2", "p.after@2", "sync.start@2", "sync.end@2", "p.end@2"}));
}

TEST_F(RoutineTest, AwaitingAHandleOfAnotherRoutine) {
    Host* other = SceneObject::Create("Other")->AddComponent<Host>();
    RoutineHandle worker = other->StartRoutine(Frames(&log, "w", 3));
    host->StartRoutine([](CallLog* l, RoutineHandle w) -> Routine {
        co_await w;
        Stamp(l, "joined");
        co_await w;  // already ended: no wait
        Stamp(l, "again");
    }(&log, worker));
    Run(3);
    EXPECT_EQ(log.Take(), (Entries{"w.start@0", "w.end@3", "joined@3", "again@3"}));
}

TEST_F(RoutineTest, StopByHandleDestroysTheLocalsAndIsANoOpOnceEnded) {
    int live = 0;
    RoutineHandle h = host->StartRoutine(Frames(&log, "r", 10, &live));
    // Two of the ten waits have passed, so the routine is suspended in its loop when it is
    // stopped.
    Run(2);
    EXPECT_EQ(live, 1);
    h.Stop();
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(h.IsRunning());
    h.Stop();
    host->StopRoutine(h);
    // Long enough for the routine to have logged its end had it survived the stop.
    Run(10);
    EXPECT_EQ(log.Take(), (Entries{"r.start@0"}));

    RoutineHandle done = host->StartRoutine(Frames(&log, "quick", 0));
    EXPECT_FALSE(done.IsRunning());
    done.Stop();
    EXPECT_EQ(RoutineHandle(), RoutineHandle());
}

TEST_F(RoutineTest, AStopFromInsideEndsAtTheNextSuspension) {
    int live = 0;
    auto self = std::make_shared<RoutineHandle>();
    *self = host->StartRoutine([](CallLog* l, std::shared_ptr<RoutineHandle> me, int* lv) -> Routine {
        Guard g(lv);
        // This suspension lets StartRoutine return and the handle be stored in *self; before that,
        // me would still hold an empty handle.
        co_await NextFrame{};
        // The running body is not cut off here. It carries on to the next co_await, where the
        // frame is destroyed and the guard released.
        me->Stop();
        Stamp(l, "after stop");
        co_await NextFrame{};
        Stamp(l, "never");
    }(&log, self, &live));
    Run(3);
    EXPECT_EQ(log.Take(), (Entries{"after stop@1"}));
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(self->IsRunning());
}

TEST_F(RoutineTest, StopAllRoutinesOfAHost) {
    int live = 0;
    host->StartRoutine(Frames(&log, "a", 5, &live));
    host->StartRoutine(Frames(&log, "b", 5, &live));
    EXPECT_EQ(live, 2);
    host->StopAllRoutines();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(host->RoutineCount(), 0);
}

TEST_F(RoutineTest, DeactivatingTheHostStopsItsRoutinesAtOnce) {
    int live = 0;
    // A child of the host's object, so that deactivating the parent is seen to reach routines
    // further down the hierarchy.
    SceneObject* child = SceneObject::Create("Child", host->Owner());
    Host* childHost = child->AddComponent<Host>();
    RoutineHandle a = host->StartRoutine(Frames(&log, "a", 5, &live));
    RoutineHandle b = childHost->StartRoutine(Frames(&log, "b", 5, &live));
    Run(1);
    host->Owner()->SetActive(false);
    // Checked before another frame runs: the locals are already gone when SetActive returns.
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_FALSE(b.IsRunning());
    // Reactivating does not revive the routines; six more frames would have been enough for both
    // to log their end.
    host->Owner()->SetActive(true);
    Run(6);
    EXPECT_EQ(log.Take(), (Entries{"a.start@0", "b.start@0"}));
}

TEST_F(RoutineTest, DisablingTheHostComponentDoesNotStopItsRoutines) {
    host->StartRoutine(Frames(&log, "r", 2));
    // Unlike deactivating the object, this leaves the routine to run to its normal end.
    host->SetEnabled(false);
    Run(2);
    EXPECT_EQ(log.Take(), (Entries{"r.start@0", "r.end@2"}));
}

TEST_F(RoutineTest, DestroyStopsTheRoutinesAtRemoval) {
    int live = 0;
    RoutineHandle h = host->StartRoutine([](CallLog* l, int* lv) -> Routine {
        Guard g(lv);
        // The loop has no exit, so only destruction from outside can bring the count back to 0.
        for (;;) {
            co_await NextFrame{};
            Stamp(l, "tick");
        }
    }(&log, &live));
    Object::Destroy(host->Owner());
    // Destroy is deferred, so the routine is still alive straight after the call.
    EXPECT_TRUE(h.IsRunning());
    Run(1);  // still resumes in the frame of the destroy, ends at its end
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(live, 0);
    Run(2);
    EXPECT_EQ(log.Take(), (Entries{"tick@1"}));

    Host* other = SceneObject::Create("Other")->AddComponent<Host>();
    RoutineHandle g = other->StartRoutine(Frames(&log, "g", 5, &live));
    EXPECT_EQ(live, 1);
    // Given the component and not its object, and effective at once, with no frame in between.
    Object::DestroyImmediate(other);
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(g.IsRunning());
}

TEST_F(RoutineTest, AStartOnAnInactiveHostIsRefusedAndLogged) {
    engine::LogCapture capture;
    // The use count shows whether the coroutine frame, which holds a copy of the pointer, still
    // exists.
    auto token = std::make_shared<int>(0);
    host->Owner()->SetActive(false);
    RoutineHandle h = host->StartRoutine([](CallLog* l, std::shared_ptr<int>) -> Routine {
        Stamp(l, "ran");
        // Makes the lambda a coroutine. Without it the body would be an ordinary function, run at
        // the call before StartRoutine could refuse it.
        co_return;
    }(&log, token));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(token.use_count(), 1);  // the unstarted frame was destroyed
    EXPECT_TRUE(capture.Contains("StartRoutine refused", engine::LogLevel::Warning));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndItsAwaiters) {
    engine::LogCapture capture;
    int live = 0;
    RoutineHandle parent = host->StartRoutine([](CallLog* l, int* lv) -> Routine {
        Guard g(lv);
        // The child throws in frame 1 while the parent is suspended here. The parent is not
        // resumed but ended, which releases its guard and skips its last log line.
        co_await [](CallLog* cl) -> Routine {
            co_await NextFrame{};
            Stamp(cl, "child");
            throw std::runtime_error("bad table");
        }(l);
        Stamp(l, "parent after");
    }(&log, &live));
    EXPECT_EQ(live, 1);
    Run(3);
    EXPECT_EQ(log.Take(), (Entries{"child@1"}));
    EXPECT_FALSE(parent.IsRunning());
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(capture.Contains("bad table", engine::LogLevel::Error));

    // A child that fails in its first step ends the parent at once.
    RoutineHandle p2 = host->StartRoutine([](CallLog* l) -> Routine {
        co_await []() -> Routine {
            throw std::runtime_error("at once");
            // Never reached, but its presence makes the lambda a coroutine, so the exception is
            // raised inside the child routine and not by the call expression.
            co_return;
        }();
        Stamp(l, "never");
    }(&log));
    EXPECT_FALSE(p2.IsRunning());
    Run(1);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(RoutineTest, AStoppedChildLetsItsParentGoOn) {
    auto child = std::make_shared<RoutineHandle>();
    Host* other = SceneObject::Create("Other")->AddComponent<Host>();
    *child = other->StartRoutine(Frames(&log, "c", 100));
    host->StartRoutine([](CallLog* l, std::shared_ptr<RoutineHandle> c) -> Routine {
        co_await *c;
        Stamp(l, "parent");
    }(&log, child));
    Recorder* r = host->Owner()->AddComponent<Recorder>(nullptr, "A");
    r->on["Update"] = [child](Recorder&) {
        // Being stopped counts as an end for the waiter, unlike an exception: the parent resumes
        // in the routine phase of the same frame.
        if (Time::FrameCount() == 2) child->Stop();
    };
    Run(3);
    EXPECT_EQ(log.Take(), (Entries{"c.start@0", "parent@2"}));
}

TEST_F(RoutineTest, ARoutineWaitingForItselfDoesNotHang) {
    engine::LogCapture capture;
    auto self = std::make_shared<RoutineHandle>();
    *self = host->StartRoutine([](CallLog* l, std::shared_ptr<RoutineHandle> me) -> Routine {
        // Suspends once so that *self holds this routine's handle before it is awaited.
        co_await NextFrame{};
        // The routine cannot end while it waits for its own end, so this wait is logged as an
        // error and passed over within the same frame.
        co_await *me;
        Stamp(l, "went on");
    }(&log, self));
    Run(1);
    EXPECT_EQ(log.Take(), (Entries{"went on@1"}));
    EXPECT_TRUE(capture.Contains("waits for itself", engine::LogLevel::Error));
}

class TimerTest : public enginetest::EngineTest {};

TEST_F(TimerTest, FiresOnePeriodInAndThenEveryPeriod) {
    std::vector<long long> frames;
    // 0.05 s is 3 frames at the default step; the first call comes after a full period, not on
    // creation.
    engine::TimerHandle t = engine::Timer::Every(0.05f, [&] { frames.push_back(Time::FrameCount()); });
    EXPECT_TRUE(t.IsActive());
    for (int i = 0; i < 10; ++i) E().Frame();
    EXPECT_EQ(frames, (std::vector<long long>{3, 6, 9}));
}

TEST_F(TimerTest, FiresAtMostOnceAFrameAndKeepsItsGrid) {
    int fired = 0;
    engine::Timer::Every(0.05f, [&] { ++fired; });
    E().Frame(0.3);  // six periods in one frame
    EXPECT_EQ(fired, 1);
    // The periods skipped by the long frame are not made up for, or this frame would fire as well.
    E().Frame(0.04);  // 0.34: the next expiry is 0.35
    EXPECT_EQ(fired, 1);
    // Time reaches 0.36 and passes the expiry at 0.35.
    E().Frame(0.02);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, CancelFromInsideItsOwnCallback) {
    int fired = 0;
    // The callback needs a handle that exists only once Every has returned, so both sides share
    // this holder, filled in before the first frame runs.
    auto handle = std::make_shared<engine::TimerHandle>();
    *handle = engine::Timer::Every(0.02f, [&fired, handle] {
        ++fired;
        handle->Cancel();
    });
    // The step equals the period, so without the cancel the timer would go on firing in the later
    // frames.
    for (int i = 0; i < 10; ++i) E().Frame(0.02);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(handle->IsActive());
}

TEST_F(TimerTest, FrozenAtTimeScaleZeroAndRefusesBadPeriods) {
    int fired = 0;
    engine::Timer::Every(0.05f, [&] { ++fired; });
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 100; ++i) E().Frame();
    EXPECT_EQ(fired, 0);
    Time::SetTimeScale(1.0f);
    // A full period is needed after the thaw, so the 100 frozen frames added nothing.
    for (int i = 0; i < 3; ++i) E().Frame();
    EXPECT_EQ(fired, 1);

    engine::LogCapture capture;
    // A refused timer still returns a handle, but an inactive one.
    EXPECT_FALSE(engine::Timer::Every(0.0f, [] {}).IsActive());
    EXPECT_FALSE(engine::Timer::Every(-1.0f, [] {}).IsActive());
    EXPECT_TRUE(capture.Contains("period", engine::LogLevel::Warning));
}

}  // namespace
