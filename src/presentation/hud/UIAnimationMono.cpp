/*
 * Two routines drive a flash: HideWait runs out the show time, calls Hide and then tells the
 * owner, and DelayHide waits for the hide clip before the instance is released or deactivated.
 * Calling Hide directly starts the second routine without the callback.
 */
#include "presentation/hud/UIAnimationMono.h"

#include "assets/SceneObjectPoolService.h"
#include "engine/core/Log.h"

namespace ZanGame {

void UIAnimationMono::Awake() { _animation = GetComponent<engine::Animation>(); }

engine::AnimationState* UIAnimationMono::DefaultState() {
    engine::Animation* animation = _animation.Get();
    engine::AnimationClip* clip = animation != nullptr ? animation->DefaultClip() : nullptr;
    engine::AnimationState* state = clip != nullptr ? animation->GetState(clip->Name()) : nullptr;
    if (state == nullptr && !warned_) {
        warned_ = true;
        engine::Log::Error("UIAnimationMono: {0} has no clip player with a default clip", Owner()->Name());
    }
    return state;
}

void UIAnimationMono::Show(float duration, bool recycle) {
    showDuration = duration;
    isRecycle = recycle;
    // Both waits of an earlier showing must end first, or an old timer would hide or release the
    // flash during the new one.
    if (delayHideRoutine_) StopRoutine(delayHideRoutine_);
    if (hideWaitRoutine_) StopRoutine(hideWaitRoutine_);
    delayHideRoutine_ = {};
    hideWaitRoutine_ = {};
    if (!Owner()->ActiveSelf()) Owner()->SetActive(true);
    if (engine::AnimationState* state = DefaultState()) {
        state->SetTime(0.0f);
        state->SetSpeed(-1.0f);
        _animation->Play();
    }
    isHide = false;
    hideWaitRoutine_ = StartRoutine(HideWait());
}

void UIAnimationMono::Hide() {
    if (isHide) return;
    isHide = true;
    // Stays 0 when there is no default clip, so DelayHide waits zero seconds and the instance is
    // still put away.
    hideTime = 0.0f;
    if (engine::AnimationState* state = DefaultState()) {
        state->SetTime(0.0f);
        state->SetSpeed(1.0f);
        _animation->Play();
        hideTime = state->Length();
    }
    delayHideRoutine_ = StartRoutine(DelayHide());
}

engine::Routine UIAnimationMono::HideWait() {
    co_await engine::WaitForSeconds(showDuration);
    Hide();
    if (hideCallBack) {
        // The callback may replace itself; call a copy.
        HideCallBack callback = hideCallBack;
        callback(this);
    }
}

engine::Routine UIAnimationMono::DelayHide() {
    co_await engine::WaitForSeconds(hideTime);
    // Cleared before the release, because Hide on a reused instance would otherwise return at
    // once.
    isHide = false;
    if (isRecycle) {
        SceneObjectPoolService::Instance()->ReleaseObject(Owner());
    } else if (Owner()->ActiveSelf()) {
        Owner()->SetActive(false);
    }
}

}  // namespace ZanGame
