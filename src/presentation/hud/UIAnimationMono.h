#pragma once
// UIAnimationMono: a pooled pop-up flash. Showing plays the flash's default clip from
// time 0 backwards and arms the hide after `showDuration` seconds of scaled game time;
// hiding plays the clip forwards and, after its length, gives the instance back to the
// pool (or only deactivates it). A show during the hide cancels the hide.
//
//     auto* flash = ObjectExtension::AddComponentTarget<UIAnimationMono>(instance);
//     flash->hideCallBack = [](UIAnimationMono* m) { ... };   // told when the show time ran out
//     flash->Show(2.0f, true);
//
// Main thread only.

#include <functional>

#include "engine/anim/Animation.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/ScriptComponent.h"

namespace ZanGame {

class UIAnimationMono : public engine::ScriptComponent {
public:
    using HideCallBack = std::function<void(UIAnimationMono*)>;

    // The legacy clip player of the same object, taken at creation.
    engine::Handle<engine::Animation> _animation;
    float showDuration = 1.0f;
    bool isRecycle = true;
    HideCallBack hideCallBack;

    // Shows the instance and arms its hide.
    void Show(float showDuration, bool isRecycle);
    // Starts the hide at once; nothing while it is hiding.
    void Hide();

    bool IsHiding() const { return isHide; }

    void Awake() override;

private:
    engine::Routine HideWait();
    engine::Routine DelayHide();
    // The default clip's state, or null (logged once) when the flash has none.
    engine::AnimationState* DefaultState();

    float hideTime = 0.0f;
    engine::RoutineHandle delayHideRoutine_;
    engine::RoutineHandle hideWaitRoutine_;
    bool isHide = false;
    bool warned_ = false;
};

ZAN_COMPONENT(UIAnimationMono, engine::ScriptComponent, showDuration, isRecycle)

}  // namespace ZanGame
