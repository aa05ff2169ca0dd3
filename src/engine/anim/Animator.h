#pragma once
// Animator: plays an animator controller (engine/assets/AnimatorController.h) on its
// object: per layer a current state, optionally a next state it cross-fades to, and a
// weight; the controller's parameters; and the controller's aim rig, which turns named
// nodes by float parameters so that aiming moves the model headless.
//
//     auto* animator = rider->GetComponentInChildren<engine::Animator>();
//     animator->SetFloat("LeftRight", yaw);                       // aim rig input
//     if (animator->HasState(0, "attack_02")) animator->CrossFadeInFixedTime("attack_02", 0.1f, 0);
//     engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
//     bool done = info.IsName("attack_02") && info.normalizedTime >= 1.0f;
//
// Behaviour:
// - Every call acts inside the call: state info, parameters and weights read back the
//   new values at once. There are no parameter-driven transitions: parameters are
//   stored and readable, and a trigger stays set until ResetTrigger.
// - In the frame's Animation phase, while enabled on an active object, each layer's
//   state time advances by deltaTime × speed × the state's speed, a running cross-fade
//   by deltaTime × speed; when it has run its duration the next state becomes current
//   and keeps its own time (offset + elapsed). Then OnAnimatorMove, then
//   OnAnimatorIK(layer) for each layer with the IK pass, go to the enabled scripts of
//   the animator's object, and the aim rig is applied.
// - Aim rig: for each node, local rotation = rest × Euler(Σ axis × clamp(value ×
//   degreesPerUnit, min, max)) over the rig entries of that node. The rest rotation is
//   taken when the controller is bound and again at each activation (the rotation the
//   rig itself wrote does not count as a new rest).
// - Activation (OnEnable) resets every layer to its default state at time 0 without a
//   transition, parameters to their defaults, triggers off and weights to the
//   controller's; `speed` is kept.
// - Layer -1 means the first layer that has the state. An unknown parameter, layer or
//   state, a parameter of another type and an out-of-range layer index are logged
//   once per engine and the call has no effect (getters answer 0 / false).
// - A state without a clip has length 0; its normalized time reads 0.
//
// Template fields: "controller" (an animator controller asset) and "speed" (1).

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"

namespace engine {

// What an animator layer is playing (current state) or fading to (next state).
struct AnimatorStateInfo {
    // Animator::StringToHash of the state's name; 0 when there is no such state (no
    // cross-fade running, or a layer without states).
    int nameHash = 0;
    // Seconds into the state (state-time: scaled by the animator's and state's speed).
    float time = 0.0f;
    // time ÷ length, not wrapped: 2.5 is half-way through the third pass of the clip.
    float normalizedTime = 0.0f;
    // The state's clip length in seconds (0 without a clip).
    float length = 0.0f;
    // The clip loops (its wrap mode is Loop).
    bool loop = false;

    bool IsName(std::string_view name) const;
};

class Animator final : public Component {
public:
    // The normalizedTime default of Play: keep the state's time when it is already current.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    // The stable 32-bit hash of a state or parameter name (FNV-1a of the UTF-8 bytes).
    static int StringToHash(std::string_view name);

    Animator();
    ~Animator() override;

    AnimatorController* Controller() const { return controller_.Get(); }
    // Binds the controller at once (default states, default parameters) and takes the
    // aim rig's rest rotations. Null unbinds.
    void SetController(AnimatorController* controller);

    // Playback speed multiplier (1 by default); scales state time and cross-fades. Kept
    // across deactivation.
    float Speed() const { return speed_; }
    void SetSpeed(float speed);

    // Parameters.
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    // Bool parameters, and triggers (true while set).
    bool GetBool(std::string_view name) const;

    // Layers.
    int LayerCount() const;
    // Index by exact name; -1 when absent.
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // States. False for a layer index out of range.
    bool HasState(int layer, int stateHash) const;
    bool HasState(int layer, std::string_view stateName) const;
    // Makes the state current at once, cancelling a cross-fade on that layer. With a
    // normalizedTime its time becomes normalizedTime × length; without one (kKeepTime)
    // the current state keeps its time and another state starts at 0.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    // Cross-fades to the state over normalizedTransitionDuration × the current state's
    // length, starting normalizedTimeOffset × the target's length into it. A cross-fade
    // started during another one makes that one's target current first.
    // normalizedTransitionTime starts the fade part-way (0..1). A duration of 0 switches
    // at once.
    void CrossFade(std::string_view state, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = 0.0f, float normalizedTransitionTime = 0.0f);
    // The same with the duration and the offset in seconds.
    void CrossFadeInFixedTime(std::string_view state, float fixedTransitionDuration, int layer = -1,
                              float fixedTimeOffset = 0.0f, float normalizedTransitionTime = 0.0f);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The cross-fade target; nameHash 0 while no cross-fade runs.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // The length in seconds of the controller's clip of that name (exact); 0 (logged
    // once) when the controller has none.
    float GetClipLength(std::string_view clipName) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend auto ZanRecordDecl(::engine::TypeTag<Animator>);
    struct Impl;

    static void AdvanceOf(Component* component, float deltaTime);
    void Advance(float deltaTime);
    // The run-time state of the bound controller; rebinds when the controller field
    // changed since the last bind. Null without a controller.
    Impl* Bound() const;
    void Warn(std::string_view what, std::string_view name) const;
    // The index of the parameter when it exists with one of the types in `typeMask`
    // (bits 1 << type); else -1, logged once.
    int ParameterIndex(std::string_view name, unsigned typeMask) const;
    // The layer of the state (-1: the first layer having it) and the state's index in
    // it; false, logged once, when either is unknown.
    bool FindState(std::string_view state, int& layer, int& index) const;
    bool ValidLayer(int layer) const;

    // Template-facing fields.
    Handle<AnimatorController> controller_;
    float speed_ = 1.0f;

    mutable std::unique_ptr<Impl> impl_;
    mutable uint32_t binds_ = 0;  // counts binds, so an advance notices a rebind in a callback
};

ZAN_COMPONENT(Animator, ::engine::Component, (controller_, "controller"), (speed_, "speed"))

}  // namespace engine
