// Particle systems: play/stop/pause timing, emission, children, stop actions and the
// activation rules.

#include "engine/fx/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FxTestSupport.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystemRenderer.h"

namespace fxtest {
namespace {

using engine::ParticleSystem;
using engine::ParticleSystemStopAction;
using engine::ParticleSystemStopBehavior;
using engine::SceneObject;

// The tests fill this by position: duration, looping, delay, lifetime. An empty list means a
// one-second one-shot whose particles live half a second.
struct Settings {
    float duration = 1.0f;
    bool looping = false;
    float delay = 0.0f;
    float lifetime = 0.5f;
};

// Returns a configured system that is stopped and empty, so the caller's Play starts it at time 0.
// The stop is limited to this system and leaves those on child objects alone.
ParticleSystem* MakeSystem(SceneObject* o, const Settings& s) {
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);  // played on awake by default
    ps->SetDuration(s.duration);
    ps->SetLoop(s.looping);
    ps->SetStartDelay(s.delay);
    ps->SetStartLifetime(s.lifetime);
    return ps;
}

// ---- Timing ---------------------------------------------------------------------------

enum class Act { Check, Play, StopEmitting, StopClear, Pause, Clear };

// One line of a timing script: either an action on the system or a check of its state at that
// time. The flags are read for Check only.
struct Event {
    double at;  // seconds after the first Play, a multiple of kStep
    Act act;
    // Check only:
    bool playing = false, emitting = false, alive = false, paused = false, stopped = false;
    // Zero is a real play time, since a restart is checked against it, so a negative value has to
    // mean that the time is not compared.
    double playTime = -1;  // checked when >= 0
};

Event At(double at, Act act) { return {at, act}; }
Event Expect(double at, bool playing, bool emitting, bool alive, bool paused, bool stopped, double playTime = -1) {
    return {at, Act::Check, playing, emitting, alive, paused, stopped, playTime};
}
// Shorthands for the usual combinations.
Event Running(double at, double playTime = -1) { return Expect(at, true, true, true, false, false, playTime); }
// Emission has run out by itself but particles remain. The system still counts as playing, which
// sets this apart from Fading.
Event Tail(double at) { return Expect(at, true, false, true, false, false); }
// After a Stop that only ends emission, the system is no longer playing but its particles live on,
// so it is not yet stopped either.
Event Fading(double at) { return Expect(at, false, false, true, false, false); }
Event Stopped(double at) { return Expect(at, false, false, false, false, true); }

TEST_F(FxTest, PlayStopPauseTimingTable) {
    struct Case {
        const char* name;
        Settings settings;
        std::vector<Event> events;
    };
    // An end time is delay + duration + lifetime. The second row gives 0.5 + 1 + 0.5 = 2.0, so it
    // still emits at 1.25, is in its tail at 1.75 and has stopped by 2.25. In the pause row half a
    // second of emission is left at 5.0, so emission ends at 5.5 and the last particle at 6.0.
    const Case cases[] = {
        {"a one-shot emits for its duration, then lives one lifetime",
         {1, false, 0, 0.5f},
         {Running(0.5, 0.5), Tail(1.25), Stopped(1.75)}},
        {"the start delay comes before the duration",
         {1, false, 0.5f, 0.5f},
         {Running(0.25), Running(1.25), Tail(1.75), Stopped(2.25)}},
        {"a looping system never ends by itself", {1, true, 0, 0.5f}, {Running(5.0, 5.0)}},
        {"stop emitting: not playing at once, alive one more lifetime",
         {1, true, 0, 1},
         {At(0.5, Act::StopEmitting), Fading(0.5), Fading(1.25), Stopped(1.75)}},
        {"stop and clear: neither playing nor alive at once",
         {1, true, 0, 1},
         {At(0.5, Act::StopClear), Stopped(0.5), Stopped(3.0)}},
        {"stop emitting within the delay leaves nothing alive",
         {1, false, 1, 1},
         {At(0.5, Act::StopEmitting), Stopped(0.5)}},
        {"stop emitting in the tail keeps the tail",
         {1, false, 0, 1},
         {At(1.25, Act::StopEmitting), Fading(1.25), Fading(1.75), Stopped(2.25)}},
        {"pause freezes the time, play resumes it",
         {1, false, 0, 0.5f},
         {At(0.5, Act::Pause), Expect(0.5, false, false, true, true, false, 0.5),
          Expect(5.0, false, false, true, true, false, 0.5), At(5.0, Act::Play), Running(5.0, 0.5), Tail(5.75),
          Stopped(6.25)}},
        {"play while playing changes nothing; play when stopped restarts at 0",
         {1, false, 0, 0.5f},
         {At(0.5, Act::Play), Running(0.5, 0.5), Stopped(1.75), At(2.0, Act::Play), Running(2.0, 0.0),
          Running(2.5, 0.5), Stopped(3.75)}},
        {"play while fading restarts at 0",
         {1, true, 0, 1},
         {At(0.5, Act::StopEmitting), At(1.0, Act::Play), Running(1.0, 0.0), Running(3.0, 2.0)}},
        {"clear ends a system that only lived for its particles",
         {1, false, 0, 1},
         {At(1.25, Act::Clear), Stopped(1.25)}},
        {"clear while emitting keeps it playing", {1, true, 0, 1}, {At(0.5, Act::Clear), Running(0.5), Running(1.5)}},
        {"pausing a stopped system does nothing",
         {1, false, 0, 0.5f},
         {At(2.0, Act::Pause), Stopped(2.0), At(2.0, Act::Play), Running(2.25, 0.25)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes before the object is created, so each row runs in a fresh engine and not
        // beside the systems of earlier rows.
        engine::Engine::Reset();
        SceneObject* o = SceneObject::Create("Fx");
        ParticleSystem* ps = MakeSystem(o, c.settings);
        ps->Play();
        double now = 0;
        for (const Event& e : c.events) {
            // Steps up to the event's time. Events must be in ascending order, and those with
            // equal times run with no frame between them, which is how a check right after an
            // action sees its immediate effect. Comparing doubles is exact because each time is a
            // multiple of 0.25.
            while (now < e.at) {
                Step();
                now += kStep;
            }
            switch (e.act) {
                case Act::Play: ps->Play(); break;
                // Without arguments Stop only ends emission; the particles live out their time.
                case Act::StopEmitting: ps->Stop(); break;
                case Act::StopClear: ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear); break;
                case Act::Pause: ps->Pause(); break;
                case Act::Clear: ps->Clear(); break;
                case Act::Check: {
                    // Adds the time to the row's name in failure messages, as one row can hold
                    // several checks.
                    SCOPED_TRACE("at " + std::to_string(e.at));
                    EXPECT_EQ(ps->IsPlaying(), e.playing);
                    EXPECT_EQ(ps->IsEmitting(), e.emitting);
                    EXPECT_EQ(ps->IsEffectAlive(), e.alive);
                    EXPECT_EQ(ps->IsPaused(), e.paused);
                    EXPECT_EQ(ps->IsStopped(), e.stopped);
                    // Only rows that give a play time compare it; the others care about the state
                    // flags alone.
                    if (e.playTime >= 0) {
                        EXPECT_DOUBLE_EQ(ps->PlaybackTime(), e.playTime);
                    }
                    break;
                }
            }
        }
    }
}

TEST_F(FxTest, TimeFollowsTheScaledDeltaOfTheAnimationPhase) {
    SceneObject* o = SceneObject::Create("Fx");
    ParticleSystem* ps = MakeSystem(o, {1, true, 0, 1});
    ps->Play();
    engine::Time::SetTimeScale(0.5f);
    // Four frames of 0.25 s at half speed advance the system by 4 * 0.25 * 0.5 = 0.5 s.
    Step(4);
    EXPECT_DOUBLE_EQ(ps->PlaybackTime(), 0.5);
    // At scale zero the time stands still but the system goes on playing. This is not the same as
    // Pause, after which IsPlaying is false.
    engine::Time::SetTimeScale(0.0f);
    Step(4);
    EXPECT_DOUBLE_EQ(ps->PlaybackTime(), 0.5);
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(FxTest, PlayInsideAFrameCountsFromTheNextFrame) {
    SceneObject* o = SceneObject::Create("Fx");
    ParticleSystem* ps = MakeSystem(o, {1, false, 0, 0.5f});
    // The null log makes the probe record nothing; only its Update hook is used.
    auto* probe = o->AddComponent<StopProbe>(nullptr);
    probe->onUpdate = [&] {
        ps->Play();
        // The hook removes itself, so Play is called in the first frame only.
        probe->onUpdate = nullptr;
    };
    Step();
    EXPECT_TRUE(ps->IsPlaying());
    // Update runs before the animation phase of the same frame. Without a rule for this case, that
    // phase would already add 0.25 s to a system that has just started.
    EXPECT_DOUBLE_EQ(ps->PlaybackTime(), 0.0);
    Step();
    EXPECT_DOUBLE_EQ(ps->PlaybackTime(), 0.25);
}

TEST_F(FxTest, PlayOnAnInactiveObjectDoesNothing) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* o = SceneObject::Create("Fx", parent);
    ParticleSystem* ps = MakeSystem(o, {});
    // Only the parent is switched off. The system's own object stays active in itself, but being
    // inactive through the parent is enough for Play to be ignored.
    parent->SetActive(false);
    ps->Play();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsStopped());
}

// ---- Emission -----------------------------------------------------------------------------

TEST_F(FxTest, EmissionRateBurstsAndLifetimeGiveTheParticleCount) {
    // The counts are particles alive after a number of steps since Play, not since the previous
    // pair, and must be listed in ascending order.
    struct Case {
        const char* name;
        Settings settings;
        float rate;
        std::vector<engine::ParticleBurst> bursts;
        int maxParticles;
        std::vector<std::pair<int, int>> countsAfterSteps;  // (steps from Play, count)
    };
    // In the first row, 10 per second gives 2.5 after one step, and only the 2 whole particles
    // exist. In the second, 8 are emitted by step 4 but the 4 from the first half second are dead.
    // A burst whose time a step just reaches fires in the next one: the burst at 0.5 s is missing
    // after step 2 and there after step 3, and a looping burst repeats in step 5, not step 4.
    const Case cases[] = {
        {"rate over the duration", {1, false, 0, 5}, 10, {}, 1000, {{1, 2}, {2, 5}, {4, 10}, {8, 10}}},
        {"rate particles die after their lifetime", {1, false, 0, 0.5f}, 8, {}, 1000, {{2, 4}, {4, 4}, {5, 2}, {6, 0}}},
        {"bursts at their times", {1, false, 0, 5}, 0, {{0, 5}, {0.5f, 3}}, 1000, {{1, 5}, {2, 5}, {3, 8}, {8, 8}}},
        {"a burst repeats each cycle of a looping system", {1, true, 0, 10}, 0, {{0, 4}}, 1000,
         {{1, 4}, {4, 4}, {5, 8}, {9, 12}}},
        {"bursts count from the end of the delay", {1, false, 0.5f, 5}, 0, {{0, 4}}, 1000, {{2, 0}, {3, 4}}},
        {"at most maxParticles live", {1, true, 0, 10}, 0, {{0, 30}}, 20, {{1, 20}, {5, 20}}},
        {"bursts beyond the duration never fire", {1, false, 0, 5}, 0, {{1.5f, 4}}, 1000, {{8, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Reset();
        ParticleSystem* ps = MakeSystem(SceneObject::Create("Fx"), c.settings);
        ps->Emission().rateOverTime = c.rate;
        ps->Emission().bursts = c.bursts;
        ps->SetMaxParticles(c.maxParticles);
        ps->Play();
        int steps = 0;
        for (auto [after, count] : c.countsAfterSteps) {
            // Runs only the steps still lacking, since the table counts from Play.
            Step(after - steps);
            steps = after;
            EXPECT_EQ(ps->ParticleCount(), count) << "after " << after << " steps";
        }
    }
}

TEST_F(FxTest, StopAndClearRemoveTheParticles) {
    // The lifetime of 5 s is far longer than the test, so any drop in the count comes from Stop or
    // Clear and not from age.
    ParticleSystem* ps = MakeSystem(SceneObject::Create("Fx"), {1, true, 0, 5});
    ps->Emission().rateOverTime = 8;
    ps->Play();
    Step(2);
    ASSERT_EQ(ps->ParticleCount(), 4);
    ps->Stop();  // emitting only: the particles stay
    Step();
    EXPECT_EQ(ps->ParticleCount(), 4);
    // Emission has already ended, so the particles were all that kept the system alive. Removing
    // them stops it at once, without a frame.
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsStopped());
}

// ---- Children ---------------------------------------------------------------------------

TEST_F(FxTest, PlayStopPauseAndAliveReachTheSystemsBelow) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* child = SceneObject::Create("Child", root);
    SceneObject* hidden = SceneObject::Create("Hidden", root);
    // The two systems end at different times: the top one at 1 + 0.25 = 1.25 s, the one below at 1
    // + 2 = 3 s. This leaves a stretch in which only the child is alive.
    ParticleSystem* top = MakeSystem(root, {1, false, 0, 0.25f});
    ParticleSystem* below = MakeSystem(child, {1, false, 0, 2});
    ParticleSystem* off = MakeSystem(hidden, {});
    hidden->SetActive(false);

    // With false the call stays on this system; by default it reaches the systems on child objects
    // too.
    top->Play(false);
    EXPECT_TRUE(top->IsPlaying());
    EXPECT_FALSE(below->IsPlaying());
    // Ends the lone play, so that the next Play starts both systems together at 0.
    top->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);

    top->Play();
    EXPECT_TRUE(below->IsPlaying());
    EXPECT_FALSE(off->IsPlaying());  // inactive: nothing

    Step(6);  // 1.5 s: the top system is done, the child still has particles
    EXPECT_TRUE(top->IsStopped());
    // With false only the system's own state counts. The default also asks the systems below, so
    // it answers true for as long as the child has particles.
    EXPECT_FALSE(top->IsEffectAlive(false));
    EXPECT_TRUE(top->IsEffectAlive());

    // The top system has stopped and ignores the pause itself, yet still passes it down. The
    // following Play resumes the child in the same way.
    top->Pause();
    EXPECT_TRUE(below->IsPaused());
    EXPECT_FALSE(top->IsPaused());  // stopped systems do not pause
    top->Play();
    EXPECT_TRUE(below->IsPlaying());

    top->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(below->IsStopped());
    EXPECT_FALSE(top->IsEffectAlive());
}

// ---- Stop actions -----------------------------------------------------------------------

TEST_F(FxTest, StopActionCallbackFiresOnceWhenTheSystemEndsInTheAnimationPhase) {
    std::vector<std::string> log;
    SceneObject* o = SceneObject::Create("Fx");
    ParticleSystem* ps = MakeSystem(o, {1, false, 0, 0.5f});
    ps->SetStopAction(ParticleSystemStopAction::Callback);
    // The probe sits on the same object as the system; the log entry carries that object's name.
    o->AddComponent<StopProbe>(&log);
    ps->Play();
    Step(5);  // 1.25 s: still in its tail
    EXPECT_EQ(std::count(log.begin(), log.end(), "Fx.Stopped"), 0);
    // Drops the LateUpdate entries so far, so that the next comparison covers exactly one frame.
    log.clear();
    Step();  // 1.5 s: the last particle dies; the callback comes before LateUpdate
    EXPECT_EQ(log, (std::vector<std::string>{"Fx.Stopped", "LateUpdate"}));
    log.clear();
    Step(4);
    // Four more frames bring only their LateUpdate entries: an end is reported once, not for as
    // long as the system is stopped.
    EXPECT_EQ(log, (std::vector<std::string>(4, "LateUpdate")));
}

TEST_F(FxTest, StopActionNeverFiresInsideStopAndOncePerPlay) {
    std::vector<std::string> log;
    SceneObject* o = SceneObject::Create("Fx");
    ParticleSystem* ps = MakeSystem(o, {1, true, 0, 1});
    ps->SetStopAction(ParticleSystemStopAction::Callback);
    auto* probe = o->AddComponent<StopProbe>(&log);
    ps->Play();
    Step();
    log.clear();

    // IsStopped is already true when Stop returns, but the callback waits for the animation phase.
    // The log therefore shows Update's entry first, then the callback, then LateUpdate, all from
    // one frame.
    probe->onUpdate = [&] {
        ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        log.push_back(ps->IsStopped() ? "stopped in Update" : "still alive");
        probe->onUpdate = nullptr;
    };
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"stopped in Update", "Fx.Stopped", "LateUpdate"}));
    log.clear();

    // Stopping an already stopped system does not report again; a new play does.
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"LateUpdate"}));
    log.clear();
    ps->Play();
    // No frame passes between Play and Stop, yet this still counts as a play that must be
    // reported. Five frames make 1.25 s, enough to outlast the one-second lifetime.
    ps->Stop();
    Step(5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Fx.Stopped"), 1);
}

TEST_F(FxTest, StopThenPlayBeforeTheAnimationPhaseReportsNothing) {
    std::vector<std::string> log;
    SceneObject* o = SceneObject::Create("Fx");
    ParticleSystem* ps = MakeSystem(o, {1, true, 0, 1});
    ps->SetStopAction(ParticleSystemStopAction::Callback);
    auto* probe = o->AddComponent<StopProbe>(&log);
    ps->Play();
    Step();
    // This hook stays in place, so the system is stopped and restarted in each of the three
    // frames. By the time the animation phase looks, it is playing again, and there is no end to
    // report.
    probe->onUpdate = [&] {
        ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->Play();
    };
    Step(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Fx.Stopped"), 0);
    EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(FxTest, StopActionsDestroyAndDisableTheObject) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    SceneObject* c = SceneObject::Create("C");
    ParticleSystem* destroy = MakeSystem(a, {1, false, 0, 0.25f});
    ParticleSystem* disable = MakeSystem(b, {1, false, 0, 0.25f});
    ParticleSystem* none = MakeSystem(c, {1, false, 0, 0.25f});
    destroy->SetStopAction(ParticleSystemStopAction::Destroy);
    disable->SetStopAction(ParticleSystemStopAction::Disable);
    // Handles are needed because one of the objects is destroyed during the test; asking its raw
    // pointer afterwards would touch freed memory.
    engine::Handle<SceneObject> ha(a), hb(b), hc(c);
    for (ParticleSystem* ps : {destroy, disable, none}) ps->Play();
    // One second has passed, so emission is over but the particles emitted last still have up to a
    // quarter second to live. No stop action may have run yet.
    Step(4);
    EXPECT_TRUE(ha);
    Step(2);  // all three ended at 1.25 s
    EXPECT_FALSE(ha);
    // The disabled object must still exist, only inactive. The assertion guards the access through
    // the handle on the next line.
    ASSERT_TRUE(hb);
    EXPECT_FALSE(hb->ActiveSelf());
    ASSERT_TRUE(hc);
    EXPECT_TRUE(hc->ActiveSelf());
}

TEST_F(FxTest, DestroyStopActionTakesEffectAtTheEndOfTheFrame) {
    std::vector<std::string> log;
    SceneObject* o = SceneObject::Create("Fx");
    ParticleSystem* ps = MakeSystem(o, {1, false, 0, 0.25f});
    ps->SetStopAction(ParticleSystemStopAction::Destroy);
    engine::Handle<SceneObject> h(o);
    auto* probe = o->AddComponent<StopProbe>(&log);
    // Looks at the handle in LateUpdate, which comes after the animation phase where the system
    // ends. The probe logs its own LateUpdate entry before calling this hook, so the message is
    // the frame's last entry.
    probe->onLate = [&] { log.push_back(h ? "alive in LateUpdate" : "gone in LateUpdate"); };
    ps->Play();
    // Five frames are 1.25 s, exactly duration plus lifetime, so the system ends in the last of
    // them. Its object survives that frame's LateUpdate and is gone once the frame returns.
    Step(5);
    EXPECT_FALSE(h);
    EXPECT_EQ(log.back(), "alive in LateUpdate");
}

// ---- Activation -------------------------------------------------------------------------

TEST_F(FxTest, DeactivationStopsAndClearsSilently) {
    std::vector<std::string> log;
    SceneObject* o = SceneObject::Create("Fx");
    ParticleSystem* ps = MakeSystem(o, {1, true, 0, 1});
    ps->SetStopAction(ParticleSystemStopAction::Callback);
    ps->Emission().rateOverTime = 8;
    o->AddComponent<StopProbe>(&log);
    ps->Play();
    Step(2);
    ASSERT_GT(ps->ParticleCount(), 0);
    // Takes effect inside the call: the checks below run without a frame in between.
    o->SetActive(false);
    EXPECT_TRUE(ps->IsStopped());
    EXPECT_EQ(ps->ParticleCount(), 0);
    Step(3);
    // Without this, switching the object on again would start the system, and the check that it
    // stays stopped would fail.
    ps->SetPlayOnAwake(false);
    o->SetActive(true);
    Step(3);
    EXPECT_TRUE(ps->IsStopped());
    // The count covers the whole test, so a report must neither come at deactivation nor be held
    // back until the object is active again.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Fx.Stopped"), 0);
}

TEST_F(FxTest, ActivationWithPlayOnAwakeRestartsAtZero) {
    SceneObject* o = SceneObject::Create("Fx");
    ParticleSystem* ps = MakeSystem(o, {1, true, 0, 1});
    ps->SetPlayOnAwake(true);
    ps->Play();
    Step(4);
    // Off and on with no frame between is still a restart: the second spent playing is lost and
    // the time is back at 0.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_DOUBLE_EQ(ps->PlaybackTime(), 0.0);
    Step(2);
    ps->Play();  // already playing: no restart
    EXPECT_DOUBLE_EQ(ps->PlaybackTime(), 0.5);
}

TEST_F(FxTest, AddedSystemsPlayOnAwakeAndGetARenderer) {
    SceneObject* o = SceneObject::Create("Fx");
    auto* ps = o->AddComponent<ParticleSystem>();
    // This system is not made with MakeSystem, which would stop it, so it shows the default: it
    // plays as soon as it is added to an active object.
    EXPECT_TRUE(ps->IsPlaying());
    // Adding the system brought its renderer along, exactly one, and GetRenderer returns that same
    // component.
    EXPECT_EQ(o->GetComponents<engine::ParticleSystemRenderer>().size(), 1u);
    EXPECT_EQ(ps->GetRenderer(), o->GetComponent<engine::ParticleSystemRenderer>());
    ps->SetEnabled(false);  // no enabled flag of its own
    EXPECT_TRUE(ps->Enabled());
}

TEST_F(FxTest, TemplateFieldsConfigureTheSystem) {
    std::string error;
    // Read returns null on failure and puts the reason in error, which the assertion below prints.
    auto t = engine::Template::Read("Prefabs/Fx.prefab", R"({"root": {"name": "Fx", "components": [
        {"type": "ParticleSystem", "properties": {"duration": 2, "looping": false, "startDelay": 0.5,
            "startLifetime": 0.75, "playOnAwake": true, "stopAction": "Callback", "maxParticles": 50,
            "emission": {"rateOverTime": 4, "bursts": [{"time": 0.25, "count": 7}]}}},
        {"type": "ParticleSystemRenderer", "properties": {}}]}})",
                                    &error);
    ASSERT_NE(t, nullptr) << error;
    engine::Handle<SceneObject> o = engine::Instantiate(*t);
    ASSERT_TRUE(o);
    auto* ps = o->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->Duration(), 2);
    EXPECT_FALSE(ps->Loop());
    EXPECT_FLOAT_EQ(ps->StartDelay(), 0.5f);
    EXPECT_FLOAT_EQ(ps->StartLifetime(), 0.75f);
    EXPECT_EQ(ps->StopAction(), ParticleSystemStopAction::Callback);
    EXPECT_EQ(ps->MaxParticles(), 50);
    EXPECT_FLOAT_EQ(ps->Emission().rateOverTime, 4);
    ASSERT_EQ(ps->Emission().bursts.size(), 1u);
    // The burst comes from a list nested two levels deep in the properties, so this also covers
    // reading structures and not just plain numbers.
    EXPECT_EQ(ps->Emission().bursts[0].count, 7);
    // No Play call was made, and with a start delay of 0.5 s nothing has been emitted. A system
    // waiting out its delay already counts as playing.
    EXPECT_TRUE(ps->IsPlaying());  // played at activation
    EXPECT_EQ(o->GetComponents<engine::ParticleSystemRenderer>().size(), 1u);  // the template's, no second
}

}  // namespace
}  // namespace fxtest
