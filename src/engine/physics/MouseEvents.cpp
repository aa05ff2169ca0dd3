/*
 * Turns successive pointer samples into mouse callbacks by comparing each sample with what the
 * previous one left behind. Process casts the ray to find the current object, derives press and
 * release from changes in the button level, and hands each event to Send, which delivers it to the
 * scripts of one object. The hovered and pressed objects are kept as handles in a service of the
 * current engine, while the receiver count is shared by the whole process.
 */
#include "engine/physics/MouseEvents.h"

#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

struct MouseState {
    Handle<SceneObject> hovered;
    Handle<SceneObject> pressed;
    bool held = false;
};

MouseState& State() { return Engine::Current().Service<MouseState>(); }

// The constructor and destructor keep it exact; copying a receiver is deleted, so no instance can
// go uncounted.
int g_receivers = 0;  // live MouseEventReceiver objects

void Send(SceneObject* object, std::string_view name, void (MouseEventReceiver::*event)()) {
    if (!object || !object->IsAlive() || !object->ActiveInHierarchy()) return;
    // Collected before the first callback runs, since a callback may add or remove components and
    // shift the indices of a live walk.
    std::vector<Handle<ScriptComponent>> scripts;
    for (size_t i = 0; i < object->ComponentCount(); ++i) {
        if (auto* s = ComponentAs<ScriptComponent>(object->GetComponentAt(i))) scripts.emplace_back(s);
    }
    for (const Handle<ScriptComponent>& h : scripts) {
        // Resolved and checked again for each script, because an earlier callback may have
        // destroyed or disabled it.
        ScriptComponent* s = h.Get();
        auto* receiver = ComponentAs<MouseEventReceiver>(s);
        if (!receiver || !s->IsActiveAndEnabled()) continue;
        InvokeCallback(s, name, [receiver, event] { (receiver->*event)(); });
    }
}

}  // namespace

MouseEventReceiver::MouseEventReceiver() { ++g_receivers; }

MouseEventReceiver::~MouseEventReceiver() { --g_receivers; }

bool MouseColliderEvents::HasReceivers() { return g_receivers > 0; }

void MouseColliderEvents::Process(const std::optional<Ray>& ray, bool buttonHeld, float maxDistance, LayerMask mask) {
    CallbackScope scope;
    MouseState& state = State();
    SceneObject* target = nullptr;
    RaycastHit hit;
    if (ray && Physics::Raycast(*ray, &hit, maxDistance, mask)) {
        Rigidbody* body = hit.GetRigidbody();
        Collider* collider = hit.GetCollider();
        target = body ? body->Owner() : collider ? collider->Owner() : nullptr;
    }
    Handle<SceneObject> current(target);

    // Only the level at each sample counts: a press and release that both fall between two samples
    // goes unnoticed.
    const bool pressed = buttonHeld && !state.held;
    const bool released = !buttonHeld && state.held;
    state.held = buttonHeld;
    if (pressed) {
        state.pressed = current;
        Send(current.Get(), "OnMouseDown", &MouseEventReceiver::OnMouseDown);
    } else if (released) {
        Handle<SceneObject> down = state.pressed;
        // Cleared before sending, so Pressed() already returns null inside the up callbacks.
        state.pressed = nullptr;
        // The first test rules out a press and a release that both happened over empty space.
        if (down && down == current) Send(down.Get(), "OnMouseUpAsButton", &MouseEventReceiver::OnMouseUpAsButton);
        Send(down.Get(), "OnMouseUp", &MouseEventReceiver::OnMouseUp);
    } else if (buttonHeld) {
        Send(state.pressed.Get(), "OnMouseDrag", &MouseEventReceiver::OnMouseDrag);
    }

    Handle<SceneObject> last = state.hovered;
    // Stored before exit and enter go out, so Hovered() names the new object inside those
    // callbacks.
    state.hovered = current;
    if (!(last == current)) {
        Send(last.Get(), "OnMouseExit", &MouseEventReceiver::OnMouseExit);
        Send(current.Get(), "OnMouseEnter", &MouseEventReceiver::OnMouseEnter);
    }
    Send(current.Get(), "OnMouseOver", &MouseEventReceiver::OnMouseOver);
}

SceneObject* MouseColliderEvents::Hovered() {
    // Only looks the state up, so asking before the first sample yields null.
    auto* state = Engine::Current().FindService<MouseState>();
    return state ? state->hovered.Get() : nullptr;
}

SceneObject* MouseColliderEvents::Pressed() {
    auto* state = Engine::Current().FindService<MouseState>();
    return state ? state->pressed.Get() : nullptr;
}

}  // namespace engine
