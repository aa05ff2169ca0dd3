#pragma once
// ScriptComponent: the base of game behaviour. Override the callbacks you need;
// the engine calls them as follows.
//
// - Awake: once, at AddComponent (or the release of a held tree) when the object
//   is active in the hierarchy, else at its first activation; whatever `enabled` says.
// - OnEnable / OnDisable: at once when the component becomes (or stops being)
//   enabled on an object active in the hierarchy.
// - Start: once, just before the component's first Update: in the frame it first
//   became enabled and active when that happened before the update step, else in
//   the next frame.
// - FixedUpdate (per fixed step), Update, LateUpdate: every frame while enabled
//   and active, from Start on. Only callbacks a class overrides are called.
// - OnDestroy: on removal, when Awake ran; OnDisable comes first when it was
//   enabled and active.
// - OnApplicationPause/Focus/Quit, the hierarchy hooks and OnMessage: delivered to
//   the script components of objects active in the hierarchy, disabled ones included.
// Within one phase callbacks run in the order components were created; a component
// created during a phase gets its first callbacks from the next phase on. An
// exception escaping a callback is logged and the engine carries on.
//
// Contact, trigger, pointer, particle, visibility and IK callbacks are raised by
// their areas (physics, UI, effects, rendering, animation) through InvokeCallback.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Collider;
struct Collision;
class PointerEventData;
class BaseEventData;
class AxisEventData;

namespace detail {
struct RoutineState;
}

class ScriptComponent : public Component {
public:
    ScriptComponent();
    ~ScriptComponent() override;

    // Lifecycle.
    void Awake() override {}
    void OnEnable() override {}
    void OnDisable() override {}
    void OnDestroy() override {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}

    // Application state.
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

    // Hierarchy.
    void OnTransformParentChanged() override {}
    void OnTransformChildrenChanged() override {}

    // Physics contacts and triggers (raised by the physics area after each fixed step).
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerStay(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }

    // Pointer events (raised by the UI event system).
    virtual void OnPointerDown(PointerEventData& data) { (void)data; }
    virtual void OnPointerUp(PointerEventData& data) { (void)data; }
    virtual void OnPointerClick(PointerEventData& data) { (void)data; }
    virtual void OnBeginDrag(PointerEventData& data) { (void)data; }
    virtual void OnDrag(PointerEventData& data) { (void)data; }
    virtual void OnEndDrag(PointerEventData& data) { (void)data; }
    virtual void OnPointerEnter(PointerEventData& data) { (void)data; }
    virtual void OnPointerExit(PointerEventData& data) { (void)data; }
    virtual void OnScroll(PointerEventData& data) { (void)data; }
    virtual void OnDrop(PointerEventData& data) { (void)data; }
    // Navigation and selection (raised by the UI event system for the selected object).
    virtual void OnMove(AxisEventData& data) { (void)data; }
    virtual void OnSelect(BaseEventData& data) { (void)data; }
    virtual void OnUpdateSelected(BaseEventData& data) { (void)data; }
    virtual void OnDeselect(BaseEventData& data) { (void)data; }

    // Effects, visibility, animation.
    virtual void OnParticleSystemStopped() {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnAnimatorIK(int layerIndex) { (void)layerIndex; }
    // The animator's root-motion step (once per advance, before the IK pass).
    virtual void OnAnimatorMove() {}

    // A named message (BroadcastMessage, SendMessage, animation events). Return true
    // when the message was handled; a class that receives none keeps the default.
    virtual bool OnMessage(std::string_view name, int arg) {
        (void)name;
        (void)arg;
        return false;
    }

    // Starts a routine hosted by this component: it runs at once up to its first
    // wait. Refused (logged, empty handle) when the object is not active in the
    // hierarchy or the component is being removed. Disabling the component does not
    // stop its routines; deactivating or removing the object does.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    // Stops every routine hosted by this component.
    void StopAllRoutines();
    // Routines hosted by this component that have not ended.
    int RoutineCount() const { return static_cast<int>(routines_.size()); }

    bool HasStarted() const { return started_; }

private:
    friend class Engine;
    friend class detail::RoutineScheduler;

    static constexpr int kListCount = 5;
    bool started_ = false;
    int listIndex_[kListCount] = {-1, -1, -1, -1, -1};
    std::vector<detail::RoutineState*> routines_;  // hosted and not ended, in start order
};

}  // namespace engine
