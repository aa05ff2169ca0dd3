#pragma once
// Mouse-over-collider events: fed with the pointer's ray once per frame, they tell the
// script components of the object under the pointer when the pointer enters it, stays
// over it, leaves it, and when the primary button goes down on it, drags, and comes
// up (also "up as button": released over the object it went down on).
//
// The object is the hit collider's body's object when it belongs to a body, else the
// collider's own object; the nearest hit of the ray counts (default mask, triggers as
// the settings say). A script receives the events by also deriving from
// MouseEventReceiver; only enabled scripts on active objects receive them.
//
// Whoever owns the pointer and the camera calls Process during input processing:
//
//     engine::MouseColliderEvents::Process(camera->ScreenPointToRay(pointer), buttonHeld);
//
// Within one call the order is: down, or up-as-button then up, or drag; then exit of
// the old object, enter of the new one, over.

#include <optional>

#include "engine/core/Layers.h"
#include "engine/core/Mathf.h"
#include "engine/core/Ray.h"
#include "engine/physics/PhysicsSettings.h"

namespace engine {

class SceneObject;

class MouseEventReceiver {
public:
    MouseEventReceiver();
    MouseEventReceiver(const MouseEventReceiver&) = delete;
    MouseEventReceiver& operator=(const MouseEventReceiver&) = delete;
    virtual ~MouseEventReceiver();

    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}  // every processed frame while over
    virtual void OnMouseExit() {}
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}  // every processed frame while held, to the object pressed
    virtual void OnMouseUp() {}    // to the object pressed, wherever the pointer is
    virtual void OnMouseUpAsButton() {}
};

class MouseColliderEvents {
public:
    // One pointer sample: the ray through the pointer (none when there is no pointer
    // or no camera) and whether the primary button is held.
    static void Process(const std::optional<Ray>& ray, bool buttonHeld, float maxDistance = Mathf::Infinity,
                        LayerMask mask = PhysicsSettings::DefaultRaycastLayers());
    // The object under the pointer after the last sample (null when none).
    static SceneObject* Hovered();
    // The object the button went down on, while it is held.
    static SceneObject* Pressed();
    // True while a mouse receiver exists: the input phase casts the pointer's ray only
    // then (and feeds Process with no ray otherwise).
    static bool HasReceivers();
};

}  // namespace engine
