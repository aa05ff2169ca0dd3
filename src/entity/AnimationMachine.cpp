/*
 * Plays data-driven animation states on an actor's animator, one state at a time. ChangeState
 * installs a state and EnterState resets its clock and picks its duration; FrameUpdate then
 * advances the clock, plays the entries that are due and, once the duration has passed, runs the
 * finish callback or asks for the idle animation. The component owns this machine, so the machine
 * refers back to it weakly and locks it before use. The clock and duration count whole
 * milliseconds.
 */
#include "entity/AnimationMachine.h"

#include <optional>

#include "config/GameConst.h"
#include "engine/core/Numeric.h"
#include "entity/AnimationComponent.h"
#include "entity/GameplayService.h"
#include "entity/IAnimationUtility.h"
#include "entity/UtilitiesGather.h"

namespace ZanGame {

namespace {

// Seconds of the controller's clip of that name; none when the controller has no such clip.
std::optional<float> ClipLength(const engine::Animator& animator, const std::string& name) {
    const engine::AnimatorController* controller = animator.Controller();
    if (controller == nullptr || name.empty()) return std::nullopt;
    for (const auto& clip : controller->AnimationClips()) {
        // Empty clip slots are passed over, and the first clip with the name wins.
        if (clip && clip->Name() == name) return clip->Length();
    }
    return std::nullopt;
}

// Every entry cross-fades over this fixed time (seconds).
constexpr float kBlendSeconds = 0.1f;

// Asking HasInstance first makes an absent service count as not paused.
bool HostPaused() { return GameplayService::HasInstance() && GameplayService::Instance()->paused; }

}  // namespace

AnimationMachine::AnimationMachine(std::weak_ptr<AnimationComponent> character,
                                   std::shared_ptr<IUtilitiesGather> utilitiesGather)
    : character(std::move(character)), utilitiesGather_(std::move(utilitiesGather)) {}

void AnimationMachine::Clear() { utilitiesGather_.reset(); }

bool AnimationMachine::InState(ECharacterStateType type) const { return currentStateData && currentStateData->type == type; }

bool AnimationMachine::InStateToId(int id) const { return currentStateData && currentStateData->id == id; }

// A null state only stops the machine: FrameUpdate then returns at once, while the animator, the
// duration and the component's finish callback stay as they were.
void AnimationMachine::ChangeState(std::shared_ptr<AnimationStateData> state) {
    if (!state) {
        currentStateData.reset();
        return;
    }
    std::shared_ptr<AnimationComponent> component = character.lock();
    if (engine::Animator* animator = component ? component->animator.Get() : nullptr) {
        // The new state's blend layers start from weight 0; layers only the previous
        // state used keep their weights.
        for (const AnimationSequence& entry : state->animations) {
            if (entry.blendAnimationName.empty()) continue;
            const int layer = animator->GetLayerIndex(entry.blendLayerName);
            // PlayEntry raises the weight to 1 when the entry's time comes. A negative index means
            // there is no such layer.
            if (layer >= 0) animator->SetLayerWeight(layer, 0.0f);
        }
    }
    currentStateData = std::move(state);
    EnterState();
}

// Needs a non-null currentStateData, which ChangeState stores just before the call.
void AnimationMachine::EnterState() {
    currentAnimationIndex = 0;
    currentTime = 0;
    exitingCurrentState = false;
    const AnimationStateData& state = *currentStateData;
    // The clip's own length takes precedence over fixedTime, which in turn takes precedence over
    // the default.
    if (state.isGetTime) {
        // The first entry's clip; without an animator, an entry or such a clip the
        // duration stays what it was.
        std::shared_ptr<AnimationComponent> component = character.lock();
        const engine::Animator* animator = component ? component->animator.Get() : nullptr;
        if (animator != nullptr && !state.animations.empty()) {
            if (std::optional<float> length = ClipLength(*animator, state.animations.front().animationName)) {
                const float ms = 1000.0f * *length;
                // Fractions of a millisecond are dropped: 1234.5 becomes 1234.
                duration = engine::FloorToInt(ms);
            }
        }
    } else if (state.fixedTime > 0) {
        duration = state.fixedTime;
    } else {
        duration = GameConst::DURATION;
    }
}

void AnimationMachine::FrameUpdate(int ms) {
    if (!currentStateData || exitingCurrentState) return;
    std::shared_ptr<AnimationComponent> component = character.lock();
    if (!component) return;
    // This copy keeps the state alive for the loop below even if currentStateData is replaced.
    std::shared_ptr<AnimationStateData> state = currentStateData;
    currentTime += ms;
    // The comparison is strict: with a duration of 500 and steps of 100, the state ends at 600,
    // not at 500. The flag stays set until EnterState clears it, so a state finishes once.
    if (duration < currentTime) exitingCurrentState = true;
    // A pause holds back the entries but not the clock.
    if (!HostPaused() && component->animator) {
        const int count = static_cast<int>(state->animations.size());
        // Entries have to be sorted by time, because the loop stops at the first one that is not
        // due: with times 0, 300, 200 the last waits for 300. A long frame can play several in a
        // row.
        while (currentAnimationIndex < count && state->animations[currentAnimationIndex].time <= currentTime) {
            PlayEntry(*component, state->animations[currentAnimationIndex]);
            ++currentAnimationIndex;
        }
    }
    if (!exitingCurrentState) return;
    // A waiting callback takes the place of the return to idle. Unless it leads to a new state,
    // the machine stays finished and later updates do nothing.
    if (component->finishBack) {
        // Taken out first: a callback that starts a new state keeps that state's callback.
        std::function<void()> finish = std::move(component->finishBack);
        component->finishBack = nullptr;
        finish();
        return;
    }
    if (std::shared_ptr<IUtilitiesGather> gather = utilitiesGather_.lock()) {
        if (const auto& animation = gather->AnimationUtility()) animation->ChangeIdleAnimation(component);
    }
}

void AnimationMachine::PlayEntry(AnimationComponent& component, const AnimationSequence& entry) {
    engine::Animator* animator = component.animator.Get();
    if (animator == nullptr) return;
    const float offset = static_cast<float>(entry.offsetTime) * GameConst::TO_SECOND;
    // Layer 0 carries the main animation. A name the animator does not know there is skipped, and
    // the blend animation below is still tried.
    if (!entry.animationName.empty() && animator->HasState(0, entry.animationName)) {
        animator->CrossFadeInFixedTime(entry.animationName, kBlendSeconds, 0, offset);
    }
    if (!entry.blendAnimationName.empty()) {
        const int layer = animator->GetLayerIndex(entry.blendLayerName);
        if (layer >= 0) {
            if (animator->HasState(layer, entry.blendAnimationName)) {
                animator->CrossFadeInFixedTime(entry.blendAnimationName, kBlendSeconds, layer, offset);
            }
            animator->SetLayerWeight(layer, 1.0f);
        }
    }
    // The fixed time belongs to the whole state, so each entry with a known clip sets the speed
    // from its own length.
    const int fixedTime = currentStateData ? currentStateData->fixedTime : 0;
    if (fixedTime > 0) {
        // The clip fills the state; a clip the controller lacks leaves the speed alone.
        if (std::optional<float> length = ClipLength(*animator, entry.animationName)) {
            const float seconds = static_cast<float>(fixedTime) * GameConst::TO_SECOND;
            // A clip of 2 seconds in a state of 500 ms gives a speed of 4. The test above keeps
            // the divisor above zero.
            animator->SetSpeed(*length / seconds);
        }
    }
}

}  // namespace ZanGame
