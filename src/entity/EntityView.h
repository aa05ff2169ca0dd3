#pragma once
// EntityView: shows a pose given in fixed point on its scene object, interpolated over
// `interpolateDuration` (0.07 s) or teleported, in world or parent-local space; offers
// pause and resume (animator, particle systems, and components on the object that are
// IEntityViewPausable), delayed destruction and animator pass-throughs. An
// `interpolateDuration` of 0 or less reaches the target at once.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Handle.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector3.h"

namespace ZanGame {

enum class InterpolateType : std::int32_t { Interpolation = 0, TeleportOnce = 1, Teleport = 2 };
ZAN_ENUM(InterpolateType, Interpolation, TeleportOnce, Teleport)

enum class TransformMode : std::int32_t { World = 0, Local = 1 };
ZAN_ENUM(TransformMode, World, Local)

// A component that an EntityView on the same object pauses and resumes with itself (the
// tether effect).
class IEntityViewPausable {
public:
    virtual ~IEntityViewPausable() = default;
    virtual void PauseByView() = 0;
    virtual void ResumeByView() = 0;
};

class EntityView : public engine::ScriptComponent {
public:
    EntityView();

    void Awake() override;
    void Update() override;

    void SetFPPosition(std::int64_t x, std::int64_t y, std::int64_t z);
    void SetFPPositionXZ(std::int64_t x, std::int64_t z) { SetFPPosition(x, 0, z); }
    void SetLocalFPPosition(std::int64_t x, std::int64_t y, std::int64_t z);
    void SetLocalFPPositionXZ(std::int64_t x, std::int64_t z) { SetLocalFPPosition(x, 0, z); }
    void SetFPRotationY(std::int64_t r);
    void SetLocalFPRotationY(std::int64_t r);
    void SetFPRotation(std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w);
    void SetLocalFPRotation(std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w);
    void SetTeleportOnce() { interpolationType = InterpolateType::TeleportOnce; }
    void DestroyDelay(float seconds);

    void Pause();
    void Resume();
    bool IsPaused() const { return _isPaused; }

    // "" gives the object's own transform; otherwise the first transform of that name in
    // the object's subtree (itself included), depth first, parents before children.
    engine::Transform* FindTransform(std::string_view name) const;
    void SetChildActive(std::string_view path, bool active);
    bool GetChildActive(std::string_view path) const;
    bool HasChild(std::string_view path) const;

    void SetAnimatorSpeed(float speed);
    float GetAnimatorSpeed() const;
    void SetSpeed(float speed) { SetAnimatorSpeed(speed); }
    void Play(const std::string& state, int layer, float normalizedTime);
    void CrossFade(const std::string& state, float normalizedTransitionDuration, int layer, float normalizedTimeOffset,
                   float normalizedTransitionTime);
    void CrossFadeInFixedTime(const std::string& state, float fixedTransitionDuration, int layer, float fixedTimeOffset,
                              float normalizedTransitionTime);
    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    engine::Handle<engine::Animator> animator;
    InterpolateType interpolationType = InterpolateType::Interpolation;
    TransformMode transformMode = TransformMode::World;
    float interpolateDuration = 0.07f;
    float interpolateTimePosition = 0.0f;
    float interpolateTimeRotation = 0.0f;
    engine::Vector3 targetPosition;
    engine::Quaternion targetRotation = engine::Quaternion::Identity();
    engine::Vector3 srcPosition;
    engine::Quaternion srcRotation = engine::Quaternion::Identity();
    bool destroyMark = false;
    float destroyTime = 0.0f;
    bool _isPaused = false;

private:
    void ReadPose();
    void ApplyPose(engine::Vector3 position, engine::Quaternion rotation);
};

ZAN_COMPONENT(EntityView, engine::ScriptComponent, interpolationType, transformMode, interpolateDuration)

}  // namespace ZanGame
