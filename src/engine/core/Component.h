#pragma once
// Component: a part attached to a SceneObject. Every component has an owner, an
// enabled flag (independent of the owner's activity) and the lifecycle hooks the
// engine calls: Awake, OnEnable, OnDisable, OnDestroy and the hierarchy hooks.
// Script components (ScriptComponent.h) add the per-frame and message callbacks;
// engine components (colliders, cameras, ...) override the lifecycle hooks they need.
//
// Components are created by SceneObject::AddComponent, never directly; the owner is
// already set while the component's constructor runs. The lookup templates below
// are defined in SceneObject.h (included at the end of this header).

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Transform;
namespace detail {
class RoutineScheduler;
}

class Component : public Object {
public:
    ~Component() override;

    // The object this component belongs to (valid while the component's memory is).
    SceneObject* Owner() const { return owner_; }
    Transform* GetTransform() const;

    // A component's name is its object's name.
    const std::string& Name() const override;
    void SetName(std::string name) override;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    const ComponentType& Type() const { return *type_; }
    const std::string& TypeName() const { return type_->Name(); }

    // The component's own flag; independent of whether the object is active.
    bool Enabled() const { return enabled_; }
    // Runs OnEnable/OnDisable at once when the effective state changes.
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy (as last delivered by
    // OnEnable/OnDisable).
    bool IsActiveAndEnabled() const { return activeEnabled_; }
    bool HasAwoken() const { return awoken_; }
    // Creation order across the engine; callbacks of one phase run in this order.
    uint64_t CreationOrder() const { return serial_; }

    // Lookups on the owner (see SceneObject).
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

protected:
    Component();

    // Once, when the owner is first active in the hierarchy (whatever `enabled` says).
    virtual void Awake() {}
    // When the component becomes enabled and active in the hierarchy.
    virtual void OnEnable() {}
    // When it stops being enabled and active (also before OnDestroy on removal).
    virtual void OnDisable() {}
    // On removal, only when Awake ran.
    virtual void OnDestroy() {}
    // The owner or one of its ancestors got a new parent.
    virtual void OnTransformParentChanged() {}
    // A direct child was added to or removed from the owner.
    virtual void OnTransformChildrenChanged() {}

    // False for components without an enabled flag (Transform): SetEnabled is ignored.
    virtual bool SupportsEnabled() const { return true; }

    void Remove(bool immediate) override;

private:
    friend class Engine;
    friend class SceneObject;
    friend class detail::RoutineScheduler;

    SceneObject* owner_ = nullptr;
    const ComponentType* type_ = nullptr;
    uint64_t serial_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool activeEnabled_ = false;
    bool removing_ = false;
    bool isScript_ = false;
};

namespace detail {

// Logs an exception that escaped a callback of `component`.
void ReportCallbackException(const Component* component, std::string_view callback, const char* what);

}  // namespace detail

// Runs fn as the callback `callback` of `component`: an exception is caught and
// logged ("Exception in Obj.Comp.Callback: ...") and the caller carries on. Returns
// false when fn threw. Other areas raise their callbacks (contacts, pointer events,
// ...) through this.
template <class F>
bool InvokeCallback(const Component* component, std::string_view callback, F&& fn) {
    CallbackScope scope;
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        detail::ReportCallbackException(component, callback, e.what());
    } catch (...) {
        detail::ReportCallbackException(component, callback, "unknown exception");
    }
    return false;
}

}  // namespace engine

#include "engine/core/SceneObject.h"  // the lookup templates
