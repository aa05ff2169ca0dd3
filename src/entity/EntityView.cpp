/*
 * Moves a scene object toward a pose given in fixed point and passes pause, child and animator
 * calls on to it. A setter stores the present pose as the start and the converted value as the
 * target, then restarts a clock; Update advances the clocks and writes the blended or teleported
 * pose. Position and rotation have separate clocks but share one transformMode, so the setter
 * called last decides the space in which both are written. Awake finds the animator that the later
 * calls act on.
 */
#include "entity/EntityView.h"

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "entity/FixedPoint.h"

namespace ZanGame {

namespace {

engine::Transform* FindByName(engine::SceneObject* object, std::string_view name) {
    if (object->Name() == name) return object->GetTransform();
    for (engine::SceneObject* child : object->Children()) {
        if (engine::Transform* t = FindByName(child, name)) return t;
    }
    return nullptr;
}

// 1 for a duration of 0 or less: the target is reached at once.
float Progress(float time, float duration) {
    // The negated test also catches NaN, and it keeps the division below from dividing by zero.
    if (!(duration > 0.0f)) return 1.0f;
    // With a duration of 0.07 and steps of 0.02, the results are about 0.29, 0.57 and 0.86, then
    // 0.08 / 0.07 is clamped to 1.
    return engine::Mathf::Clamp01(time / duration);
}

}  // namespace

EntityView::EntityView() = default;

// An animator on the object itself wins over one on a child; with neither, the handle stays empty
// and the animator calls do nothing.
void EntityView::Awake() {
    engine::Animator* found = GetComponent<engine::Animator>();
    if (found == nullptr) found = GetComponentInChildren<engine::Animator>();
    animator = found;
    // Start and target both become the placed pose. Without this the first Update would pull the
    // object to the default target.
    ReadPose();
}

void EntityView::ReadPose() {
    engine::Transform* t = GetTransform();
    if (transformMode == TransformMode::World) {
        srcPosition = targetPosition = t->Position();
        srcRotation = targetRotation = t->Rotation();
    } else {
        srcPosition = targetPosition = t->LocalPosition();
        srcRotation = targetRotation = t->LocalRotation();
    }
}

// Writes position and rotation together in the current space, so both values must have been read
// or set in that same space.
void EntityView::ApplyPose(engine::Vector3 position, engine::Quaternion rotation) {
    engine::Transform* t = GetTransform();
    if (transformMode == TransformMode::World) {
        t->SetPositionAndRotation(position, rotation);
    } else {
        t->SetLocalPositionAndRotation(position, rotation);
    }
}

void EntityView::Update() {
    const float dt = engine::Time::DeltaTime();
    // The clocks advance before they are used, so a target set just before this call already shows
    // movement in this step.
    interpolateTimePosition += dt;
    interpolateTimeRotation += dt;
    switch (interpolationType) {
        case InterpolateType::TeleportOnce:
            ApplyPose(targetPosition, targetRotation);
            // The next step interpolates again, with the clocks still running from the last
            // setter. Were the old start kept, the object could jump back toward it; with start
            // equal to target it stays put at whatever progress.
            srcPosition = targetPosition;
            srcRotation = targetRotation;
            interpolationType = InterpolateType::Interpolation;
            break;
        case InterpolateType::Teleport:
            ApplyPose(targetPosition, targetRotation);
            break;
        case InterpolateType::Interpolation:
            ApplyPose(engine::Vector3::Lerp(srcPosition, targetPosition, Progress(interpolateTimePosition, interpolateDuration)),
                      engine::Quaternion::Slerp(srcRotation, targetRotation,
                                                Progress(interpolateTimeRotation, interpolateDuration)));
            break;
    }
    // The countdown does not look at _isPaused, so a paused view still runs out. For
    // DestroyDelay(0.05) and steps of 0.02, the time goes 0.03, 0.01, -0.01 and the third Update
    // destroys the object.
    if (destroyMark) {
        destroyTime -= dt;
        if (destroyTime <= 0.0f) {
            destroyMark = false;
            engine::Object::Destroy(Owner());
        }
    }
}

void EntityView::SetFPPosition(std::int64_t x, std::int64_t y, std::int64_t z) {
    // Starts from where the object is now, not from the old target, so a target that arrives in
    // mid-movement causes no jump. Only the position clock restarts; a rotation under way keeps
    // its progress.
    srcPosition = GetTransform()->Position();
    targetPosition = FPExtension::AsVector3(x, y, z);
    transformMode = TransformMode::World;
    interpolateTimePosition = 0.0f;
}

void EntityView::SetLocalFPPosition(std::int64_t x, std::int64_t y, std::int64_t z) {
    // The start is read in parent-local space to match the mode set below; a world position here
    // would be blended with a local target.
    srcPosition = GetTransform()->LocalPosition();
    targetPosition = FPExtension::AsVector3(x, y, z);
    transformMode = TransformMode::Local;
    interpolateTimePosition = 0.0f;
}

void EntityView::SetFPRotationY(std::int64_t r) {
    srcRotation = GetTransform()->Rotation();
    // The angle is in degrees about Y; the target has no X or Z rotation, whatever the object had
    // before.
    targetRotation = engine::Quaternion::Euler(0.0f, FPExtension::AsFloat(r), 0.0f);
    transformMode = TransformMode::World;
    interpolateTimeRotation = 0.0f;
}

void EntityView::SetLocalFPRotationY(std::int64_t r) {
    srcRotation = GetTransform()->LocalRotation();
    targetRotation = engine::Quaternion::Euler(0.0f, FPExtension::AsFloat(r), 0.0f);
    transformMode = TransformMode::Local;
    interpolateTimeRotation = 0.0f;
}

void EntityView::SetFPRotation(std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w) {
    srcRotation = GetTransform()->Rotation();
    // Four converted components need not have length 1, and Slerp expects unit quaternions.
    targetRotation = engine::Quaternion::Normalize(FPExtension::AsQuaternion(x, y, z, w));
    transformMode = TransformMode::World;
    interpolateTimeRotation = 0.0f;
}

void EntityView::SetLocalFPRotation(std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w) {
    srcRotation = GetTransform()->LocalRotation();
    targetRotation = engine::Quaternion::Normalize(FPExtension::AsQuaternion(x, y, z, w));
    transformMode = TransformMode::Local;
    interpolateTimeRotation = 0.0f;
}

// A second call replaces the time left. Zero or less does not destroy the object here but in its
// next Update.
void EntityView::DestroyDelay(float seconds) {
    destroyMark = true;
    destroyTime = seconds;
}

void EntityView::Pause() {
    if (_isPaused) return;
    if (engine::Animator* a = animator.Get()) a->SetSpeed(0.0f);
    for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true)) ps->Pause(false);
    // Set before the components are told, so they see IsPaused() as true, and a nested Pause
    // returns at once.
    _isPaused = true;
    for (IEntityViewPausable* p : GetComponents<IEntityViewPausable>()) p->PauseByView();
}

void EntityView::Resume() {
    if (!_isPaused) return;
    if (engine::Animator* a = animator.Get()) a->SetSpeed(1.0f);
    for (engine::ParticleSystem* ps : GetComponentsInChildren<engine::ParticleSystem>(true)) {
        // Restarts just the systems that are still paused; one that is in another state by now is
        // left as it is.
        if (ps->IsPaused()) ps->Play(false);
    }
    for (IEntityViewPausable* p : GetComponents<IEntityViewPausable>()) p->ResumeByView();
    // Cleared after the components have been told, so IsPaused() is still true inside
    // ResumeByView.
    _isPaused = false;
}

engine::Transform* EntityView::FindTransform(std::string_view name) const {
    if (name.empty()) return GetTransform();
    return FindByName(Owner(), name);
}

// A path that finds nothing is ignored.
void EntityView::SetChildActive(std::string_view path, bool active) {
    if (engine::SceneObject* child = Owner()->Find(path)) child->SetActive(active);
}

// False means either inactive or not found; HasChild tells the two apart.
bool EntityView::GetChildActive(std::string_view path) const {
    engine::SceneObject* child = Owner()->Find(path);
    return child != nullptr && child->ActiveSelf();
}

bool EntityView::HasChild(std::string_view path) const { return Owner()->Find(path) != nullptr; }

void EntityView::SetAnimatorSpeed(float speed) {
    if (engine::Animator* a = animator.Get()) a->SetSpeed(speed);
}

// Reports the normal speed of 1 when there is no animator.
float EntityView::GetAnimatorSpeed() const {
    engine::Animator* a = animator.Get();
    return a ? a->Speed() : 1.0f;
}

void EntityView::Play(const std::string& state, int layer, float normalizedTime) {
    if (engine::Animator* a = animator.Get()) a->Play(state, layer, normalizedTime);
}

void EntityView::CrossFade(const std::string& state, float normalizedTransitionDuration, int layer,
                           float normalizedTimeOffset, float normalizedTransitionTime) {
    (void)normalizedTransitionTime;
    if (engine::Animator* a = animator.Get()) a->CrossFade(state, normalizedTransitionDuration, layer, normalizedTimeOffset);
}

void EntityView::CrossFadeInFixedTime(const std::string& state, float fixedTransitionDuration, int layer,
                                      float fixedTimeOffset, float normalizedTransitionTime) {
    if (engine::Animator* a = animator.Get()) {
        a->CrossFadeInFixedTime(state, fixedTransitionDuration, layer, fixedTimeOffset, normalizedTransitionTime);
    }
}

void EntityView::SetBool(const std::string& name, bool value) {
    if (engine::Animator* a = animator.Get()) a->SetBool(name, value);
}

void EntityView::SetFloat(const std::string& name, float value) {
    if (engine::Animator* a = animator.Get()) a->SetFloat(name, value);
}

void EntityView::SetInteger(const std::string& name, int value) {
    if (engine::Animator* a = animator.Get()) a->SetInteger(name, value);
}

void EntityView::SetTrigger(const std::string& name) {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(name);
}

void EntityView::ResetTrigger(const std::string& name) {
    if (engine::Animator* a = animator.Get()) a->ResetTrigger(name);
}

}  // namespace ZanGame
