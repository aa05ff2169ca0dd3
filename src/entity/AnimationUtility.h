/*
 * Declares one object that is both the animation interface callers use and a utility with an Init
 * and UnInit lifetime. It stores no per-actor state: machines, state lists and callbacks live on
 * the component passed to each call, so one instance serves many actors.
 */
#pragma once
// AnimationUtility: the registry's entry to the animation state player (see
// IAnimationUtility.h and AnimationMachine.h) and to the camera rig's clip animations.

#include <memory>
#include <string_view>

#include "entity/IAnimationUtility.h"
#include "entity/IUtility.h"

namespace ZanGame {

class AnimationUtility final : public IAnimationUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "AnimationUtility";

    // Call after Init, since the new machine takes the registry held at that moment and does not
    // pick up a later one.
    void BindingAnimation(const std::shared_ptr<AnimationComponent>& component, std::optional<States> datas) override;
    // `finishBack` replaces the component's single callback, and an empty one removes it.
    std::shared_ptr<AnimationStateData> ChangeAnimation(const std::shared_ptr<AnimationComponent>& component, int id,
                                                        FinishBack finishBack) override;
    std::optional<States> AnimationDataParse(const std::string& name) override;
    void StartAnimation(const std::shared_ptr<AnimationComponent>& component,
                        const std::shared_ptr<AnimationStateData>& state) override;
    void ChangeAnimationSpeed(const std::shared_ptr<AnimationComponent>& component, float speed) override;
    void ChangeIdleAnimation(const std::shared_ptr<AnimationComponent>& component) override;
    bool CheckAnimationStateIdle(const std::shared_ptr<AnimationComponent>& component) override;
    // `duration` is an output, written only when `animation` is not null.
    void PlayZeroCameraAnimation(engine::Animation* animation, const std::string& name, float speed,
                                 float& duration) override;
    void BackwardsEndCameraAnimation(engine::Animation* animation, const std::string& name, float speed,
                                     float& duration) override;
    void PlayCameraAnimation(engine::Animation* animation, const std::string& name, float speed) override;
    void BackwardsCameraAnimation(engine::Animation* animation, const std::string& name, float speed) override;
    // The two overloads differ in how the layer is found: through an entry of the current state,
    // or directly by name.
    void ChangeAnimatorWeight(const std::shared_ptr<AnimationComponent>& component, int index, float weight) override;
    void ChangeAnimatorWeight(const std::shared_ptr<AnimationComponent>& component, const std::string& layerName,
                              float weight) override;
    void ChangeAnimatorParam(const std::shared_ptr<AnimationComponent>& component, const std::string& name,
                             float value) override;
    void ChangeAnimatorParam(const std::shared_ptr<AnimationComponent>& component, const std::string& name,
                             bool value) override;
    // Without a value the parameter is treated as a trigger.
    void ChangeAnimatorParam(const std::shared_ptr<AnimationComponent>& component, const std::string& name) override;
    void FocedPlayAnimation(const std::shared_ptr<AnimationComponent>& component, const std::string& name) override;

    std::string_view name() const override { return NAME; }
    // The parameter hides the field of the same name, hence `this->`.
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { this->utilitiesGather = std::move(utilitiesGather); }
    void UnInit() override { utilitiesGather.reset(); }

    // A strong reference, held from Init to UnInit; the machines keep only weak ones.
    std::shared_ptr<IUtilitiesGather> utilitiesGather;
};

}  // namespace ZanGame
