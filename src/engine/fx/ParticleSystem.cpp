/*
 * Runs the play state of particle systems and a simulation that stores nothing but birth times.
 * The public controls fan out through Targets to the Self methods, which change state at once but
 * leave the stop action to Advance. Each Advance moves the clock, emits for the elapsed interval,
 * retires expired particles, settles a finished system and then fires the stop action if one is
 * due. Birth and emission times are values of clock_, while delays, durations and bursts count
 * from playStart_.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"
#include "engine/fx/FxState.h"
#include "engine/fx/ParticleSystemRenderer.h"

namespace engine {

ParticleSystem::ParticleSystem() { FxState::Get().particleSystems.emplace_back(this); }

ParticleSystem::~ParticleSystem() = default;

// Clamped on reading, so the stored setting is kept. The positive minimum also matters to Emit,
// which divides by the cycle length and steps through cycles with it.
float ParticleSystem::Duration() const { return std::max(duration_, kMinDuration); }

void ParticleSystem::SetDuration(float seconds) { duration_ = seconds; }

ParticleSystemRenderer* ParticleSystem::GetRenderer() const { return GetComponent<ParticleSystemRenderer>(); }

// ---- Control ----------------------------------------------------------------------

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    if (!withChildren || Owner() == nullptr) return {this};
    // The object's own components come first, so this system leads.
    return Owner()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : Targets(withChildren)) ps->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* ps : Targets(withChildren)) ps->StopSelf(behavior);
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : Targets(withChildren)) ps->PauseSelf();
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : Targets(withChildren)) ps->ClearSelf();
}

bool ParticleSystem::IsEffectAlive(bool withChildren) const {
    if (!withChildren || Owner() == nullptr) return AliveSelf();
    for (const ParticleSystem* ps : Owner()->GetComponentsInChildren<ParticleSystem>(true)) {
        if (ps->AliveSelf()) return true;
    }
    return false;
}

void ParticleSystem::PlaySelf() {
    SceneObject* owner = Owner();
    if (owner == nullptr || !Object::IsAlive() || !owner->ActiveInHierarchy()) return;
    // A system paused while stopping also resumes here: its remaining particles run out and it
    // does not restart.
    if (paused_) {
        paused_ = false;
        HoldThisFrame();
        if (state_ != State::Stopped) return;  // resumed where it was
    }
    if (state_ == State::Playing) return;
    HoldThisFrame();
    // A restart; the particles of a stopping system live on.
    state_ = State::Playing;
    // A restart moves the start mark and leaves clock_ alone, so older births stay comparable. A
    // particle born at 10 with lifetime 5 still dies at 15 after a restart at 12.
    playStart_ = clock_;
    rateCarry_ = 0.0;
    armed_ = true;
}

void ParticleSystem::HoldThisFrame() {
    // Started inside a frame: the time of this frame passed before the start.
    heldFrame_ = Engine::Current().InFrame() ? Time::FrameCount() : -1;
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
        // armed_ stays set, so the next Advance still reports the end of this play.
        state_ = State::Stopped;
        births_.clear();
        emitted_ = false;
        rateCarry_ = 0.0;
        return;
    }
    if (state_ == State::Playing) state_ = State::Stopping;
    // A system that has not emitted yet has nothing to wait for and becomes Stopped here.
    Settle();
}

void ParticleSystem::PauseSelf() {
    if (AliveSelf()) paused_ = true;
}

void ParticleSystem::ClearSelf() {
    births_.clear();
    // Without this, AliveSelf would keep counting one lifetime from the last emission although the
    // particles are gone.
    emitted_ = false;
    Settle();
}

void ParticleSystem::ResetSilently() {
    state_ = State::Stopped;
    paused_ = false;
    // Disarming is what sets this apart from StopSelf: no stop action follows.
    armed_ = false;
    births_.clear();
    emitted_ = false;
    rateCarry_ = 0.0;
}

// ---- State --------------------------------------------------------------------------

double ParticleSystem::EmissionEnd() const {
    if (looping_) return std::numeric_limits<double>::infinity();
    return static_cast<double>(StartDelay()) + Duration();
}

bool ParticleSystem::IsEmitting() const {
    return state_ == State::Playing && !paused_ && (clock_ - playStart_) < EmissionEnd();
}

bool ParticleSystem::AliveSelf() const {
    if (state_ == State::Stopped) return false;
    if (state_ == State::Playing && (clock_ - playStart_) < EmissionEnd()) return true;
    // Nothing emitted lives longer than one start lifetime past the last emission.
    return emitted_ && clock_ < lastEmit_ + StartLifetime();
}

void ParticleSystem::Settle() {
    if (state_ == State::Stopped || AliveSelf()) return;
    state_ = State::Stopped;
    paused_ = false;
    births_.clear();
    emitted_ = false;
    rateCarry_ = 0.0;
}

// ---- Simulation ---------------------------------------------------------------------

void ParticleSystem::Advance(float dt) {
    // The hold is used up once. With dt at 0 the simulation is skipped, but a stop action that is
    // due can still fire below.
    if (heldFrame_ == Time::FrameCount()) {
        dt = 0.0f;
        heldFrame_ = -1;
    }
    if (state_ != State::Stopped && !paused_ && dt > 0.0f) {
        const double from = clock_ - playStart_;
        clock_ += dt;
        // Emit comes first so that particles born and expired within one long step are removed in
        // that step, and so that Settle sees the updated lastEmit_.
        if (state_ == State::Playing) Emit(from, clock_ - playStart_);
        Retire();
        Settle();
    }
    if (state_ == State::Stopped && armed_) {
        // Cleared before firing, because a script callback may call Play, which arms the system
        // again for its new play.
        armed_ = false;
        FireStopAction();
    }
}

void ParticleSystem::Emit(double from, double to) {
    const double start = StartDelay();
    // Clips the step to the emission window: with delay 1 and duration 2, a step from 0.5 to 1.5
    // emits over 1 to 1.5.
    const double a = std::max(from, start);
    const double b = std::min(to, EmissionEnd());
    if (!(a < b)) return;
    // Recorded before the enabled check, so a system with emission switched off still lives out
    // its full time.
    lastEmit_ = playStart_ + b;
    emitted_ = true;
    if (!emission_.enabled) return;

    const auto room = [this] {
        const size_t cap = static_cast<size_t>(MaxParticles());
        // The min keeps the unsigned subtraction from wrapping when the maximum was lowered below
        // the live count.
        return cap - std::min(births_.size(), cap);
    };

    // Rate: the k-th particle of the step is born when the running count crosses k.
    const double rate = emission_.rateOverTime;
    if (rate > 0.0 && std::isfinite(rate)) {
        // At rate 10 with carry 0.5, a step of 0.2 s totals 2.5: two births, 0.05 and 0.15 s after
        // a, and 0.5 carried on.
        const double total = rateCarry_ + rate * (b - a);
        const double whole = std::floor(total);
        const double limit = std::min(whole, static_cast<double>(room()));
        for (double k = 1.0; k <= limit; k += 1.0) births_.push_back(playStart_ + a + (k - rateCarry_) / rate);
        // Subtracts whole and not limit, so particles refused by the cap are dropped instead of
        // being emitted later.
        rateCarry_ = total - whole;
    }

    // Bursts at start + c * duration + time for every cycle c whose moment lies in [a, b).
    const double cycle = Duration();
    for (const ParticleBurst& burst : emission_.bursts) {
        if (burst.count <= 0 || !(burst.time >= 0.0f) || burst.time >= cycle) continue;
        const double offset = start + burst.time;
        // Starts one cycle early to absorb rounding; the test against a discards the extra one.
        // With a = 12, offset 1 and cycle 5, c starts at 2 (moment 11, skipped) and goes on to 16.
        double c = looping_ ? std::max(0.0, std::ceil((a - offset) / cycle) - 1.0) : 0.0;
        for (;; c += 1.0) {
            const double at = offset + c * cycle;
            if (at >= b) break;
            // The interval is half-open, so a burst exactly on a step boundary belongs to the
            // later step and fires once.
            if (at >= a) {
                const size_t n = std::min(static_cast<size_t>(burst.count), room());
                births_.insert(births_.end(), n, playStart_ + at);
            }
            if (!looping_) break;
        }
    }
}

void ParticleSystem::Retire() {
    const double lifetime = StartLifetime();
    // Scans the whole list because births_ is not sorted: bursts are appended after the rate
    // particles of the same step. The current lifetime applies to particles already born.
    std::erase_if(births_, [&](double born) { return clock_ - born >= lifetime; });
}

void ParticleSystem::FireStopAction() {
    SceneObject* owner = Owner();
    if (owner == nullptr || !owner->IsAlive()) return;
    switch (stopAction_) {
        case ParticleSystemStopAction::None:
            break;
        case ParticleSystemStopAction::Disable:
            owner->SetActive(false);
            break;
        case ParticleSystemStopAction::Destroy:
            Object::Destroy(owner);
            break;
        case ParticleSystemStopAction::Callback:
            owner->InvokeScripts("OnParticleSystemStopped",
                                 [](ScriptComponent& script) { script.OnParticleSystemStopped(); });
            break;
    }
}

// ---- Lifecycle ----------------------------------------------------------------------

void ParticleSystem::Awake() {
    if (GetComponent<ParticleSystemRenderer>() == nullptr && Owner() != nullptr) {
        Owner()->AddComponent<ParticleSystemRenderer>();
    }
}

void ParticleSystem::OnEnable() {
    if (!playOnAwake_) return;
    // Needed before PlaySelf, which would otherwise resume a paused system or ignore one that is
    // already playing.
    ResetSilently();
    PlaySelf();
}

void ParticleSystem::OnDisable() { ResetSilently(); }

}  // namespace engine
