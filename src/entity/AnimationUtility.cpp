/*
 * Drives a component's animation state machine, pokes its animator directly, and plays the camera
 * rig's clips forwards or backwards. BindingAnimation comes first: it gives the component its
 * machine, its state list and its idle state, which ChangeAnimation, StartAnimation and
 * ChangeIdleAnimation then work on. The animator calls go around the machine and leave its current
 * state and timing alone. Requests that lack a usable component, machine, animator or clip player
 * are dropped quietly, so callers need no checks of their own.
 */
#include "entity/AnimationUtility.h"

#include "assets/GameLoaderUtility.h"
#include "config/GameConst.h"
#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "entity/AnimationComponent.h"
#include "entity/AnimationMachine.h"

namespace ZanGame {

namespace {

bool Valid(const std::shared_ptr<AnimationComponent>& component) { return IsValidComponent(component); }

// Null stands for both an unusable component and a missing animator, so callers test one pointer.
engine::Animator* AnimatorOf(const std::shared_ptr<AnimationComponent>& component) {
    return Valid(component) ? component->animator.Get() : nullptr;
}

// Without a default clip the length is 0, which also makes the durations computed from it 0.
float DefaultClipLength(engine::Animation& animation) {
    engine::AnimationClip* clip = animation.DefaultClip();
    return clip ? clip->Length() : 0.0f;
}

}  // namespace

// Replaces any earlier machine, so the new one starts with no current state. The machine gets the
// component and the registry as weak references, so the component can own it without a cycle. With
// no `datas` the component keeps the state list and idle state it already had.
void AnimationUtility::BindingAnimation(const std::shared_ptr<AnimationComponent>& component, std::optional<States> datas) {
    if (!component) return;
    component->animationMachine = std::make_shared<AnimationMachine>(component, utilitiesGather);
    if (!datas) return;
    component->animationDatas = std::move(*datas);
    for (const auto& state : component->animationDatas) {
        // The first Idle state in list order wins. If the list has none, `idle` keeps its previous
        // value.
        if (state && state->type == ECharacterStateType::Idle) {
            component->idle = state;
            break;
        }
    }
}

// Looks the state up by id in the component's own list, the first match winning, and returns it so
// the caller can read its data. Null means no such state, and then the current state and finish
// callback are untouched. A non-null result does not prove a restart: StartAnimation ignores a
// state that is already current.
std::shared_ptr<AnimationStateData> AnimationUtility::ChangeAnimation(const std::shared_ptr<AnimationComponent>& component,
                                                                     int id, FinishBack finishBack) {
    if (!component) return nullptr;
    std::shared_ptr<AnimationStateData> found;
    for (const auto& state : component->animationDatas) {
        if (state && state->id == id) {
            found = state;
            break;
        }
    }
    if (!found) return nullptr;
    // Stored before the state is entered, so it is in place once the new state runs. It also
    // replaces the old callback when the same id is already playing: asking for 5 during 5 keeps
    // the elapsed time but swaps the callback.
    component->finishBack = std::move(finishBack);
    StartAnimation(component, found);
    return found;
}

std::optional<IAnimationUtility::States> AnimationUtility::AnimationDataParse(const std::string& name) {
    // An empty name or an absent loader gives nullopt, which BindingAnimation accepts as "no new
    // data".
    if (name.empty()) return std::nullopt;
    GameLoaderUtility* loader = GameLoaderUtility::Instance();
    if (loader == nullptr) return std::nullopt;
    return loader->LoadAnimationJsonFile(GameConst::JointJson(name, EJointStringType::Animation));
}

void AnimationUtility::StartAnimation(const std::shared_ptr<AnimationComponent>& component,
                                      const std::shared_ptr<AnimationStateData>& state) {
    if (!state || !Valid(component)) return;
    std::shared_ptr<AnimationMachine> machine = component->animationMachine;
    if (!machine) return;
    // States are compared by id, not by pointer, so repeated requests each frame do not restart
    // the animation. A stopped machine has no current state and accepts any.
    if (!machine->currentStateData || machine->currentStateData->id != state->id) machine->ChangeState(state);
}

void AnimationUtility::ChangeAnimationSpeed(const std::shared_ptr<AnimationComponent>& component, float speed) {
    if (engine::Animator* animator = AnimatorOf(component)) animator->SetSpeed(speed);
}

void AnimationUtility::ChangeIdleAnimation(const std::shared_ptr<AnimationComponent>& component) {
    if (!Valid(component)) return;
    std::shared_ptr<AnimationMachine> machine = component->animationMachine;
    // Only an Other state is cut short; the remaining types keep playing. If no idle state was
    // bound, the null passed here stops the machine.
    if (machine && machine->InState(ECharacterStateType::Other)) machine->ChangeState(component->idle);
}

bool AnimationUtility::CheckAnimationStateIdle(const std::shared_ptr<AnimationComponent>& component) {
    return Valid(component) && component->animationMachine &&
           component->animationMachine->InState(ECharacterStateType::Idle);
}

void AnimationUtility::PlayZeroCameraAnimation(engine::Animation* animation, const std::string& name, float speed,
                                               float& duration) {
    engine::Log::Info("播放相机动画1");
    if (animation == nullptr) return;
    // Stopped first so that the time and speed below apply to a fresh run from the start.
    animation->Stop();
    if (engine::AnimationState* state = animation->GetState(name)) {
        state->SetTime(0.0f);
        state->SetSpeed(speed);
    }
    animation->Play();
    // Play time in seconds at the given speed: a 3 s default clip at speed 2 gives 1.5. `duration`
    // is left unchanged when `animation` is null.
    duration = (1.0f / speed) * DefaultClipLength(*animation);
}

void AnimationUtility::BackwardsEndCameraAnimation(engine::Animation* animation, const std::string& name, float speed,
                                                   float& duration) {
    engine::Log::Info("回放相机动画1");
    if (animation == nullptr) return;
    animation->Stop();
    if (engine::AnimationState* state = animation->GetState(name)) {
        // Starts at the end and runs towards 0 with a negative speed. The duration below uses the
        // positive `speed`, so it stays positive.
        state->SetTime(DefaultClipLength(*animation));
        state->SetSpeed(-speed);
    }
    animation->Play(name);
    duration = (1.0f / speed) * DefaultClipLength(*animation);
}

void AnimationUtility::PlayCameraAnimation(engine::Animation* animation, const std::string& name, float speed) {
    engine::Log::Info("播放相机动画");
    if (animation == nullptr) return;
    engine::AnimationState* state = animation->GetState(name);
    if (state == nullptr) return;
    state->SetSpeed(speed);
    // Resumes from the state's present time instead of rewinding. If the clip is already playing,
    // only its speed changes, which turns a backwards run around in place; a clip that has reached
    // its end is not started again.
    if (!animation->IsPlaying(name) && state->Time() < state->Length()) animation->Play(name);
}

void AnimationUtility::BackwardsCameraAnimation(engine::Animation* animation, const std::string& name, float speed) {
    engine::Log::Info("回放相机动画2");
    if (animation == nullptr) return;
    engine::AnimationState* state = animation->GetState(name);
    if (state == nullptr) return;
    state->SetSpeed(-speed);
    // The mirror of PlayCameraAnimation: a clip already at time 0 has nothing left to rewind and
    // is not started.
    if (!animation->IsPlaying(name) && state->Time() > 0.0f) animation->Play(name);
}

// `index` selects an entry of the current state, and the weight goes to the layer that entry
// names. Out-of-range indexes and entries without a blend animation change nothing.
void AnimationUtility::ChangeAnimatorWeight(const std::shared_ptr<AnimationComponent>& component, int index,
                                            float weight) {
    engine::Animator* animator = AnimatorOf(component);
    if (animator == nullptr || !component->animationMachine) return;
    const std::shared_ptr<AnimationStateData>& state = component->animationMachine->currentStateData;
    if (!state || index < 0 || index >= static_cast<int>(state->animations.size())) return;
    const AnimationSequence& entry = state->animations[static_cast<size_t>(index)];
    if (!entry.blendAnimationName.empty()) ChangeAnimatorWeight(component, entry.blendLayerName, weight);
}

void AnimationUtility::ChangeAnimatorWeight(const std::shared_ptr<AnimationComponent>& component,
                                            const std::string& layerName, float weight) {
    engine::Animator* animator = AnimatorOf(component);
    if (animator == nullptr) return;
    const int layer = animator->GetLayerIndex(layerName);
    // A negative index means the animator has no layer of that name.
    if (layer >= 0) animator->SetLayerWeight(layer, weight);
}

void AnimationUtility::ChangeAnimatorParam(const std::shared_ptr<AnimationComponent>& component, const std::string& name,
                                           float value) {
    if (engine::Animator* animator = AnimatorOf(component)) animator->SetFloat(name, value);
}

void AnimationUtility::ChangeAnimatorParam(const std::shared_ptr<AnimationComponent>& component, const std::string& name,
                                           bool value) {
    if (engine::Animator* animator = AnimatorOf(component)) animator->SetBool(name, value);
}

void AnimationUtility::ChangeAnimatorParam(const std::shared_ptr<AnimationComponent>& component, const std::string& name) {
    if (engine::Animator* animator = AnimatorOf(component)) {
        // Cleared before it is set, so a trigger still pending from an earlier call does not
        // linger.
        animator->ResetTrigger(name);
        animator->SetTrigger(name);
    }
}

// Fades the animator over 0.2 without telling the machine: its current state, elapsed time and
// finish callback go on as before.
void AnimationUtility::FocedPlayAnimation(const std::shared_ptr<AnimationComponent>& component, const std::string& name) {
    if (engine::Animator* animator = AnimatorOf(component)) animator->CrossFade(name, 0.2f);
}

}  // namespace ZanGame
