/*
 * Drives particle systems and trails from two frame hooks, installed once when Get first creates
 * the state. Each hook looks the state up again through Find, then walks a copy of the handle list
 * and updates the objects that are still alive and active.
 */
#include "engine/fx/FxState.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"

namespace engine {

namespace {

// Trails sample before the cameras of the render phase draw.
constexpr int kTrailHookOrder = -100;

// Removes dead handles from the list itself, then returns a copy that stays valid if the list
// changes during the walk.
template <class T>
std::vector<Handle<T>> LiveSnapshot(std::vector<Handle<T>>& list) {
    std::erase_if(list, [](const Handle<T>& h) { return !h; });
    return list;
}

}  // namespace

FxState& FxState::Get() {
    FxState& state = Engine::Current().Service<FxState>();
    state.EnsureHooks();
    return state;
}

FxState* FxState::Find() { return Engine::Current().FindService<FxState>(); }

void FxState::EnsureHooks() {
    // Get calls this each time; without the flag, particles would advance several times a frame.
    if (hooked_) return;
    hooked_ = true;
    Engine& engine = Engine::Current();
    engine.AddHook(FramePhase::Animation, [] {
        if (FxState* s = FxState::Find()) s->AdvanceParticles();
    });
    engine.AddHook(
        FramePhase::Render,
        [] {
            if (FxState* s = FxState::Find()) s->SampleTrails();
        },
        kTrailHookOrder);
}

void FxState::AdvanceParticles() {
    const float dt = Time::DeltaTime();
    // A stop action may create, destroy or deactivate systems: walk a copy.
    for (const Handle<ParticleSystem>& h : LiveSnapshot(particleSystems)) {
        ParticleSystem* ps = h.Get();
        // A system alive at the snapshot may have been destroyed by an earlier one's stop action.
        if (ps == nullptr) continue;
        SceneObject* owner = ps->Owner();
        if (owner == nullptr || !owner->ActiveInHierarchy()) continue;
        ps->Advance(dt);
    }
}

void FxState::SampleTrails() {
    const double now = Time::GameTime();
    for (const Handle<TrailRenderer>& h : LiveSnapshot(trails)) {
        TrailRenderer* trail = h.Get();
        if (trail != nullptr && trail->IsActiveAndEnabled()) trail->Sample(now);
    }
}

}  // namespace engine
