#pragma once
// Forwarders of the engine's own callbacks on the object, as events (see
// PointerForwarders.h for the common rules):
//
//   ParticleSystemHandler  ParticleSystemStoped (the particle system on the object stopped)
//   AnimatorHandler        AnimatorIK (layer index), AnimatorMove (root-motion step)
//   AnimationHandler       AnimStart, AnimFrameComplete (frame index), AnimComplete: the
//                          clips' animation events "OnStart", "OnFrameComplete" and
//                          "OnComplete"; OnPauseAnim pauses or resumes the clip state
//                          "Summon_card_ten"
//   UpdateHandler          OnStart, OnUpdate, OnFixedUpdate (every physics step: none or
//                          several per frame), OnLateUpdate
//   EnableHandler          Enabled, Disabled
//   DestroyHandler         Destroyed: raised once in the destroy hook, then emptied
//   TransformHandler       TransformChildrenChanged, TransformParentChanged
//   ApplicationHandler     Focus (has focus), Pause (paused), Quit
//   IMGUIHandler           DrawGUI (each immediate-mode GUI pass)
//   RenderVis              no event: IsVisible, whether a camera sees the object's renderer
//
// All of them but RenderVis forget their subscribers when they are destroyed. Main
// thread only.

#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/ImmediateGui.h"

namespace ZanGame {

class ParticleSystemHandler : public engine::ScriptComponent {
public:
    engine::Event<> ParticleSystemStoped;

    void OnParticleSystemStopped() override { ParticleSystemStoped.Raise(); }
    void OnDestroy() override { ParticleSystemStoped.Clear(); }
};
ZAN_COMPONENT(ParticleSystemHandler, engine::ScriptComponent)

class AnimatorHandler : public engine::ScriptComponent {
public:
    engine::Event<int> AnimatorIK;
    engine::Event<> AnimatorMove;

    void OnAnimatorIK(int layerIndex) override { AnimatorIK.Raise(layerIndex); }
    void OnAnimatorMove() override { AnimatorMove.Raise(); }
    void OnDestroy() override;
};
ZAN_COMPONENT(AnimatorHandler, engine::ScriptComponent)

class AnimationHandler : public engine::ScriptComponent {
public:
    static constexpr std::string_view kPausedState = "Summon_card_ten";

    engine::Event<> AnimStart;
    engine::Event<int> AnimFrameComplete;
    engine::Event<> AnimComplete;

    // Speed 0 (paused) or 1 of the clip state "Summon_card_ten" of the object's clip
    // player; nothing without the player or that state.
    void OnPauseAnim(bool isPause);

    bool OnMessage(std::string_view name, int arg) override;
    void OnDestroy() override;

private:
    void OnStart() { AnimStart.Raise(); }
    void OnFrameComplete(int index) { AnimFrameComplete.Raise(index); }
    void OnComplete() { AnimComplete.Raise(); }
};
ZAN_COMPONENT(AnimationHandler, engine::ScriptComponent)

class UpdateHandler : public engine::ScriptComponent {
public:
    engine::Event<> OnStart;
    engine::Event<> OnUpdate;
    engine::Event<> OnFixedUpdate;
    engine::Event<> OnLateUpdate;

    void Start() override { OnStart.Raise(); }
    void Update() override { OnUpdate.Raise(); }
    void FixedUpdate() override { OnFixedUpdate.Raise(); }
    void LateUpdate() override { OnLateUpdate.Raise(); }
    void OnDestroy() override;
};
ZAN_COMPONENT(UpdateHandler, engine::ScriptComponent)

class EnableHandler : public engine::ScriptComponent {
public:
    engine::Event<> Enabled;
    engine::Event<> Disabled;

    void OnEnable() override { Enabled.Raise(); }
    void OnDisable() override { Disabled.Raise(); }
    void OnDestroy() override;
};
ZAN_COMPONENT(EnableHandler, engine::ScriptComponent)

class TransformHandler : public engine::ScriptComponent {
public:
    engine::Event<> TransformChildrenChanged;
    engine::Event<> TransformParentChanged;

    void OnTransformChildrenChanged() override { TransformChildrenChanged.Raise(); }
    void OnTransformParentChanged() override { TransformParentChanged.Raise(); }
    void OnDestroy() override;
};
ZAN_COMPONENT(TransformHandler, engine::ScriptComponent)

class ApplicationHandler : public engine::ScriptComponent {
public:
    engine::Event<bool> Focus;
    engine::Event<bool> Pause;
    engine::Event<> Quit;

    void OnApplicationFocus(bool focused) override { Focus.Raise(focused); }
    void OnApplicationPause(bool paused) override { Pause.Raise(paused); }
    void OnApplicationQuit() override { Quit.Raise(); }
    void OnDestroy() override;
};
ZAN_COMPONENT(ApplicationHandler, engine::ScriptComponent)

class IMGUIHandler : public engine::ScriptComponent, public engine::ImmediateGuiReceiver {
public:
    engine::Event<> DrawGUI;

    void OnGUI() override { DrawGUI.Raise(); }
    void OnDestroy() override { DrawGUI.Clear(); }
};
ZAN_COMPONENT(IMGUIHandler, engine::ScriptComponent)

}  // namespace ZanGame

class DestroyHandler : public engine::ScriptComponent {
public:
    engine::Event<> Destroyed;

    // Raises Destroyed for the handlers present now, then empties it (a handler that
    // subscribes again during the call is not called and is dropped with the rest).
    void OnDestroy() override;
};
ZAN_COMPONENT(DestroyHandler, engine::ScriptComponent)

class RenderVis : public engine::ScriptComponent {
public:
    bool IsVisible() const { return mIsVisible; }

    void OnBecameVisible() override { mIsVisible = true; }
    void OnBecameInvisible() override { mIsVisible = false; }

private:
    bool mIsVisible = false;
};
ZAN_COMPONENT(RenderVis, engine::ScriptComponent)
