#pragma once
// Particle systems: nothing is drawn, but each system runs its simulated clock, emits
// and retires particles, and answers the state questions effects code asks.
//
// Timing. Play starts the system's play time t at 0; t advances by the frame's scaled
// delta in the animation phase (not while paused, not at time scale 0). A system
// started (or resumed) during a frame counts time from the next frame on: the delta of
// the frame it started in had passed already. The system emits while
// startDelay <= t < startDelay + duration (for ever from startDelay on when looping).
// A particle lives startLifetime seconds, so the system stays alive until one start
// lifetime after its emission ended, whatever the emission rate:
//
//     playing    from Play until the last particle dies (also during the delay)
//     Stop()     (emitting only) not playing at once, alive for one more lifetime; a
//                system stopped before it emitted anything stops at once
//     Stop(.., StopEmittingAndClear)   neither playing nor alive at once
//     Pause      freezes t (only a live system pauses); Play resumes; Play while
//                playing does nothing; Play on a stopped (or stopping) system restarts
//                it at t = 0; Stop ends a pause
//     Clear      removes the particles; a system alive only for them stops
//     stopped    not alive and not paused
//
// Play on an object that is not active in the hierarchy does nothing. Activating an
// object whose system plays on awake restarts that system at t = 0; deactivating it
// stops the system and clears its particles without firing the stop action.
//
// Stop actions fire once per play, in the animation phase (never inside Play or Stop),
// when the system stops being alive: Destroy destroys its object (at the end of the
// frame), Disable deactivates it, Callback calls OnParticleSystemStopped on the
// object's script components. A system stopped and played again before the animation
// phase has not ended its play, so nothing fires for it.
//
// Emission: rateOverTime particles per second of emission time and bursts of `count`
// particles at `time` seconds into each cycle of `duration`; at most maxParticles are
// alive (later ones are not emitted). Particle collisions and triggers are never
// raised. Every system has a ParticleSystemRenderer on its object (added at Awake when
// the object has none).
//
// Template fields: duration, looping, startDelay, startLifetime, playOnAwake,
// stopAction, emission { enabled, rateOverTime, bursts [{ time, count }] }, maxParticles.
//
//     auto* ps = obj->AddComponent<engine::ParticleSystem>();
//     ps->SetLoop(false);
//     ps->SetStopAction(engine::ParticleSystemStopAction::Callback);
//     ps->Play();                       // this system and every one below it
//     ...
//     ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

class ParticleSystemRenderer;

enum class ParticleSystemStopAction : int { None = 0, Disable = 1, Destroy = 2, Callback = 3 };
ZAN_ENUM(ParticleSystemStopAction, None, Disable, Destroy, Callback)

enum class ParticleSystemStopBehavior : int { StopEmittingAndClear = 0, StopEmitting = 1 };
ZAN_ENUM(ParticleSystemStopBehavior, StopEmittingAndClear, StopEmitting)

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle
    int count = 30;
};
ZAN_RECORD(ParticleBurst, time, count)

struct ParticleEmission {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
};
ZAN_RECORD(ParticleEmission, enabled, rateOverTime, bursts)

class ParticleSystem final : public Component {
public:
    // The shortest cycle: shorter durations read as this.
    static constexpr float kMinDuration = 0.05f;

    ParticleSystem();
    ~ParticleSystem() override;

    // --- Settings ------------------------------------------------------------------
    float Duration() const;
    void SetDuration(float seconds);
    bool Loop() const { return looping_; }
    void SetLoop(bool looping) { looping_ = looping; }
    float StartDelay() const { return startDelay_ > 0.0f ? startDelay_ : 0.0f; }
    void SetStartDelay(float seconds) { startDelay_ = seconds; }
    float StartLifetime() const { return startLifetime_ > 0.0f ? startLifetime_ : 0.0f; }
    void SetStartLifetime(float seconds) { startLifetime_ = seconds; }
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    ParticleSystemStopAction StopAction() const { return stopAction_; }
    void SetStopAction(ParticleSystemStopAction action) { stopAction_ = action; }
    const ParticleEmission& Emission() const { return emission_; }
    ParticleEmission& Emission() { return emission_; }
    int MaxParticles() const { return maxParticles_ > 0 ? maxParticles_ : 0; }
    void SetMaxParticles(int count) { maxParticles_ = count; }

    // The renderer on the same object (null when it has none).
    ParticleSystemRenderer* GetRenderer() const;

    // --- Control (withChildren: also every particle system below the object, inactive
    // objects included) -----------------------------------------------------------
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    // Removes the live particles. A system that was only alive for them stops.
    void Clear(bool withChildren = true);

    // --- State ---------------------------------------------------------------------
    bool IsPlaying() const { return state_ == State::Playing && !paused_; }
    // Playing and not past the end of its emission (also during the start delay).
    bool IsEmitting() const;
    bool IsPaused() const { return paused_; }
    bool IsStopped() const { return !AliveSelf() && !paused_; }
    // This system (and, withChildren, any below it) is playing, paused or still has
    // particles to show. (Not to be confused with Object::IsAlive, the component's own
    // liveness.)
    bool IsEffectAlive(bool withChildren = true) const;
    // Seconds of play time since the last (re)start, the start delay included.
    float PlaybackTime() const { return static_cast<float>(clock_ - playStart_); }
    int ParticleCount() const { return static_cast<int>(births_.size()); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // A particle system has no enabled flag of its own.
    bool SupportsEnabled() const override { return false; }

private:
    friend auto ZanRecordDecl(TypeTag<ParticleSystem>);
    friend class FxState;

    enum class State { Stopped, Playing, Stopping };

    std::vector<ParticleSystem*> Targets(bool withChildren);
    void PlaySelf();
    void HoldThisFrame();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void PauseSelf();
    void ClearSelf();
    // Stops and clears without ending the play visibly (deactivation).
    void ResetSilently();
    // End of emission in play time (infinity when looping).
    double EmissionEnd() const;
    bool AliveSelf() const;
    // Settles a system that is no longer alive into Stopped.
    void Settle();
    // The animation-phase advance by dt seconds, then the stop action when due.
    void Advance(float dt);
    void Emit(double from, double to);
    void Retire();
    void FireStopAction();

    // Settings (the field table).
    float duration_ = 5.0f;
    bool looping_ = true;
    float startDelay_ = 0.0f;
    float startLifetime_ = 5.0f;
    bool playOnAwake_ = true;
    ParticleSystemStopAction stopAction_ = ParticleSystemStopAction::None;
    ParticleEmission emission_;
    int maxParticles_ = 1000;

    // Simulation.
    State state_ = State::Stopped;
    bool paused_ = false;
    // A play whose end has not been reported by the stop action yet.
    bool armed_ = false;
    double clock_ = 0.0;      // the system's own simulated seconds
    double playStart_ = 0.0;  // clock_ at the last (re)start
    double lastEmit_ = 0.0;   // clock_ when it last emitted
    bool emitted_ = false;    // lastEmit_ is meaningful
    double rateCarry_ = 0.0;  // fraction of the next rate particle
    std::vector<double> births_;  // clock_ at each live particle's birth
    long long heldFrame_ = -1;    // the frame whose delta does not count (started inside it)
};

ZAN_COMPONENT(ParticleSystem, Component, (duration_, "duration"), (looping_, "looping"), (startDelay_, "startDelay"),
              (startLifetime_, "startLifetime"), (playOnAwake_, "playOnAwake"), (stopAction_, "stopAction"),
              (emission_, "emission"), (maxParticles_, "maxParticles"))

}  // namespace engine
