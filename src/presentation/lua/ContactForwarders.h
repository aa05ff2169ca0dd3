#pragma once
// Forwarders of the pointer over the object's collider and of its physics contacts,
// as events (see PointerForwarders.h for the common rules):
//
//   MouseHandler      MouseDown, MouseDrag, MouseEnter, MouseExit, MouseOver, MouseUp,
//                     MouseUpAsButton (no argument)
//   CollisionHandler  CollisionEnter, CollisionExit, CollisionStay (the contact record)
//
// Both forget their subscribers when they are destroyed. Main thread only.

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MouseEvents.h"

namespace ZanGame {

class MouseHandler : public engine::ScriptComponent, public engine::MouseEventReceiver {
public:
    engine::Event<> MouseDown;
    engine::Event<> MouseDrag;
    engine::Event<> MouseEnter;
    engine::Event<> MouseExit;
    engine::Event<> MouseOver;
    engine::Event<> MouseUp;
    engine::Event<> MouseUpAsButton;

    void OnMouseDown() override { MouseDown.Raise(); }
    void OnMouseDrag() override { MouseDrag.Raise(); }
    void OnMouseEnter() override { MouseEnter.Raise(); }
    void OnMouseExit() override { MouseExit.Raise(); }
    void OnMouseOver() override { MouseOver.Raise(); }
    void OnMouseUp() override { MouseUp.Raise(); }
    void OnMouseUpAsButton() override { MouseUpAsButton.Raise(); }
    void OnDestroy() override;
};
ZAN_COMPONENT(MouseHandler, engine::ScriptComponent)

class CollisionHandler : public engine::ScriptComponent {
public:
    engine::Event<const engine::Collision&> CollisionEnter;
    engine::Event<const engine::Collision&> CollisionExit;
    engine::Event<const engine::Collision&> CollisionStay;

    void OnCollisionEnter(const engine::Collision& collision) override { CollisionEnter.Raise(collision); }
    void OnCollisionExit(const engine::Collision& collision) override { CollisionExit.Raise(collision); }
    void OnCollisionStay(const engine::Collision& collision) override { CollisionStay.Raise(collision); }
    void OnDestroy() override;
};
ZAN_COMPONENT(CollisionHandler, engine::ScriptComponent)

}  // namespace ZanGame
