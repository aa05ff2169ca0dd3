#pragma once
// Button: raises its click event when a pointer clicks it (press and release over it
// without a drag) while it is interactable and enabled on an active object. It also
// tracks the state a button is drawn in.
//
//     button->onClick.Add([] { Log::Info("clicked"); });   // listeners run in add order
//
// Template fields: interactable.

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"

namespace engine {

enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class Button : public ScriptComponent {
public:
    // Click listeners: Add appends, Remove takes out the last equal one.
    Event<> onClick;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }

    SelectionState State() const;
    bool IsPressed() const { return pressed_; }
    bool IsHighlighted() const { return hovered_; }

    // Raises the click as a pointer click would (when interactable and active).
    void Press();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void OnDisable() override;

private:
    friend auto ZanRecordDecl(TypeTag<Button>);

    bool interactable_ = true;
    bool pressed_ = false;
    bool hovered_ = false;
    bool selected_ = false;
};

ZAN_COMPONENT(Button, ScriptComponent, (interactable_, "interactable"))

}  // namespace engine
