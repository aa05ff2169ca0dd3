/*
 * Drops the forwarders' subscribers at destruction, routes named animation messages to the
 * matching event and changes the speed of one clip state. DestroyHandler differs from the other
 * destroy hooks here: it raises its event before emptying it.
 */
#include "presentation/lua/EngineForwarders.h"

#include "engine/anim/Animation.h"

namespace ZanGame {

void AnimatorHandler::OnDestroy() {
    AnimatorIK.Clear();
    AnimatorMove.Clear();
}

void AnimationHandler::OnPauseAnim(bool isPause) {
    auto* player = GetComponent<engine::Animation>();
    if (player == nullptr) return;
    engine::AnimationState* state = player->GetState(kPausedState);
    if (state == nullptr) return;
    // Speed 0 holds the state at its current time and 1 goes on from there; another speed set
    // earlier is not restored.
    state->SetSpeed(isPause ? 0.0f : 1.0f);
}

bool AnimationHandler::OnMessage(std::string_view name, int arg) {
    if (name == "OnStart") {
        OnStart();
    } else if (name == "OnFrameComplete") {
        OnFrameComplete(arg);
    } else if (name == "OnComplete") {
        OnComplete();
    } else {
        // False tells the caller that the name was not handled here.
        return false;
    }
    return true;
}

void AnimationHandler::OnDestroy() {
    AnimStart.Clear();
    AnimFrameComplete.Clear();
    AnimComplete.Clear();
}

void UpdateHandler::OnDestroy() {
    OnStart.Clear();
    OnUpdate.Clear();
    OnFixedUpdate.Clear();
    OnLateUpdate.Clear();
}

void EnableHandler::OnDestroy() {
    Enabled.Clear();
    Disabled.Clear();
}

void TransformHandler::OnDestroy() {
    TransformChildrenChanged.Clear();
    TransformParentChanged.Clear();
}

void ApplicationHandler::OnDestroy() {
    Focus.Clear();
    Pause.Clear();
    Quit.Clear();
}

}  // namespace ZanGame

void DestroyHandler::OnDestroy() {
    // The copy keeps the list being called apart from Destroyed, which a handler may change while
    // it runs.
    const engine::Event<> raised = Destroyed;  // the handlers present now
    raised.Raise();
    Destroyed.Clear();  // with whatever subscribed during the call
}
