#pragma once
// IAnimationUtility: binding, starting and changing data-driven animation states,
// animator parameters and layer weights, and the camera rig's clip animations. "Valid"
// means the component's truth test (EntityComponent.h); animator operations do nothing
// without an animator. Operations in slot order.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Animation;
}

namespace ZanGame {

class AnimationComponent;
struct AnimationStateData;

class IAnimationUtility {
public:
    using States = std::vector<std::shared_ptr<AnimationStateData>>;
    using FinishBack = std::function<void()>;

    virtual ~IAnimationUtility() = default;

    // A new machine; with a list: the list and its first Idle state as `idle`.
    virtual void BindingAnimation(const std::shared_ptr<AnimationComponent>& component, std::optional<States> datas) = 0;
    // Stores the callback and starts the first state of that id; null (nothing stored,
    // the running state goes on) without a component, list or such state.
    virtual std::shared_ptr<AnimationStateData> ChangeAnimation(const std::shared_ptr<AnimationComponent>& component,
                                                                int id, FinishBack finishBack) = 0;
    // The states of "Config/Animation/" + name + ".json.txt" in file order; none for an
    // empty name or a missing file.
    virtual std::optional<States> AnimationDataParse(const std::string& name) = 0;
    // Changes the machine to the state unless it runs a state of that id already.
    virtual void StartAnimation(const std::shared_ptr<AnimationComponent>& component,
                                const std::shared_ptr<AnimationStateData>& state) = 0;
    virtual void ChangeAnimationSpeed(const std::shared_ptr<AnimationComponent>& component, float speed) = 0;
    // From an Other state back to the idle state.
    virtual void ChangeIdleAnimation(const std::shared_ptr<AnimationComponent>& component) = 0;
    virtual bool CheckAnimationStateIdle(const std::shared_ptr<AnimationComponent>& component) = 0;
    virtual void PlayZeroCameraAnimation(engine::Animation* animation, const std::string& name, float speed,
                                         float& duration) = 0;
    virtual void BackwardsEndCameraAnimation(engine::Animation* animation, const std::string& name, float speed,
                                             float& duration) = 0;
    virtual void PlayCameraAnimation(engine::Animation* animation, const std::string& name, float speed) = 0;
    virtual void BackwardsCameraAnimation(engine::Animation* animation, const std::string& name, float speed) = 0;
    // The blend layer weight of entry `index` of the current state.
    virtual void ChangeAnimatorWeight(const std::shared_ptr<AnimationComponent>& component, int index, float weight) = 0;
    virtual void ChangeAnimatorWeight(const std::shared_ptr<AnimationComponent>& component, const std::string& layerName,
                                      float weight) = 0;
    virtual void ChangeAnimatorParam(const std::shared_ptr<AnimationComponent>& component, const std::string& name,
                                     float value) = 0;
    virtual void ChangeAnimatorParam(const std::shared_ptr<AnimationComponent>& component, const std::string& name,
                                     bool value) = 0;
    // Resets, then sets the trigger.
    virtual void ChangeAnimatorParam(const std::shared_ptr<AnimationComponent>& component, const std::string& name) = 0;
    // Cross-fades the animator to the state over 0.2 of the current state's length.
    virtual void FocedPlayAnimation(const std::shared_ptr<AnimationComponent>& component, const std::string& name) = 0;
};

}  // namespace ZanGame
