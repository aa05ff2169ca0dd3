/*
 * Runs effect objects: destroys them once their particle systems have stopped, replays them, fades
 * out their sprites before removal, and stretches lines to a target. Components that work on
 * children collect them once in Awake, so children added later are not noticed. Destory only arms
 * the fade and Update carries it out; likewise the MoveTo methods only set the end point and
 * LateUpdate applies it.
 */
#include "world/particle/ParticleComponents.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/fx/TrailRenderer.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/interfaces/IParticleUtility.h"

namespace ZanGame {

namespace {

// Keeps handles instead of pointers because a child may be destroyed while the list lives; users
// must check Get() for null. A null owner gives an empty list.
template <class T>
std::vector<engine::Handle<T>> CollectBelow(engine::SceneObject* owner) {
    std::vector<engine::Handle<T>> out;
    if (owner == nullptr) return out;
    for (T* c : owner->GetComponentsInChildren<T>(true)) out.emplace_back(c);
    return out;
}

}  // namespace

// ---- ParticleAutoDestroy ----

void ParticleAutoDestroy::Awake() { particleSystems = CollectBelow<engine::ParticleSystem>(Owner()); }

// One system still running is enough to wait for the next frame. Systems that are gone count as
// stopped, so an object with no systems at all is destroyed at its first update.
void ParticleAutoDestroy::Update() {
    for (const auto& handle : particleSystems) {
        const engine::ParticleSystem* system = handle.Get();
        if (system != nullptr && !system->IsStopped()) return;
    }
    // The pending check avoids a second Destroy while the first is still outstanding.
    if (Owner() != nullptr && !Owner()->IsDestroyPending()) engine::Object::Destroy(Owner());
}

// ---- Reuseable ----

void Reuseable::Awake() {
    if (auto* system = GetComponent<engine::ParticleSystem>()) {
        // This stop action makes the system call OnParticleSystemStopped, through which OnFree is
        // reached.
        system->SetStopAction(engine::ParticleSystemStopAction::Callback);
    }
}

void Reuseable::OnParticleSystemStopped() {
    if (OnFree) {
        auto callback = OnFree;  // the callback may clear or replace it
        callback(this);
    }
}

void Reuseable::Reuse() {
    if (auto* system = GetComponent<engine::ParticleSystem>()) system->Play();
    if (Owner() == nullptr) return;
    // Clears the points left from the last use, which would otherwise draw a streak from the old
    // place to the new one.
    for (engine::TrailRenderer* trail : Owner()->GetComponentsInChildren<engine::TrailRenderer>(true)) trail->Clear();
}

void Reuseable::Unuse() {
    if (auto* system = GetComponent<engine::ParticleSystem>()) system->Stop();
}

// ---- SpriteRendererAlphaDestoryMono ----

void SpriteRendererAlphaDestoryMono::Awake() {
    spriteRenderers = CollectBelow<engine::SpriteRenderer>(Owner());
    isStartDestory = false;
}

// Cancels a running fade and makes the sprites opaque again, so the object is visible when it is
// next enabled.
void SpriteRendererAlphaDestoryMono::OnDisable() {
    isStartDestory = false;
    for (const auto& handle : spriteRenderers) {
        if (engine::SpriteRenderer* sprite = handle.Get()) {
            engine::Color color = sprite->GetColor();
            color.a = 1.0f;
            sprite->SetColor(color);
        }
    }
}

void SpriteRendererAlphaDestoryMono::Destory(const std::shared_ptr<ParticleItem>& item) {
    particleItem = item;
    isStartDestory = true;
}

void SpriteRendererAlphaDestoryMono::Update() {
    if (!isStartDestory) return;
    // With a speed of 2 and a frame of 0.05 s the step is 0.1, so an opaque sprite fades in about
    // ten frames.
    const float step = speed * engine::Time::DeltaTime();
    for (const auto& handle : spriteRenderers) {
        engine::SpriteRenderer* sprite = handle.Get();
        if (sprite == nullptr) continue;
        engine::Color color = sprite->GetColor();
        color.a -= step;
        sprite->SetColor(color);
        // The first sprite to reach zero ends the fade for the whole object.
        if (color.a <= 0.0f) {
            isStartDestory = false;
            // The flag is down and the member empty before RemoveParticle runs, so a removal that
            // calls back into this component finds no fade in progress.
            std::shared_ptr<ParticleItem> item = std::move(particleItem);
            particleItem.reset();
            std::shared_ptr<IUtilitiesGather> gather = GameplayService::Instance()->utilitiesGather();
            const auto& particles = gather ? gather->ParticleUtility() : nullptr;
            if (particles && item) particles->RemoveParticle(item);
            return;
        }
    }
}

// ---- ChainController ----

void ChainController::Awake() { lineRenderers = CollectBelow<engine::LineRenderer>(Owner()); }

void ChainController::MoveToTarget(engine::Transform* newTarget, float moveDuration) {
    (void)moveDuration;
    time = 0.0f;
    target = newTarget;
    // Copies the position at once, so the lines have an end point even if the target is gone by
    // LateUpdate.
    if (newTarget != nullptr) targetPosition = newTarget->Position();
}

void ChainController::MoveToPosition(engine::Vector3 position, float moveDuration) {
    (void)moveDuration;
    time = 0.0f;
    // A target left in place would overwrite the fixed position in LateUpdate.
    target.Reset();
    targetPosition = position;
}

void ChainController::LateUpdate() {
    if (isPaused) return;
    // Follows a live target; once it is gone, the last known position stays.
    if (engine::Transform* t = target.Get()) targetPosition = t->Position();
    time += engine::Time::DeltaTime();
    if (time > duration) time = duration;
    for (const auto& handle : lineRenderers) {
        engine::LineRenderer* line = handle.Get();
        if (line == nullptr) continue;
        engine::Transform* transform = line->GetTransform();
        // Without a target the lines face the point they stretch to.
        transform->LookAt(targetPosition);
        const float distance = engine::Vector3::Distance(transform->Position(), targetPosition);
        // LookAt has turned the z axis to the target, so the distance becomes the z scale: from
        // (0,0,0) to (3,0,4) it is 5, and the scale is (1,1,5).
        transform->SetLocalScale(engine::Vector3(1.0f, 1.0f, distance));
    }
}

}  // namespace ZanGame
