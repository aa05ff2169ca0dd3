/*
 * Pointer and selection events set flags, State derives one drawing state from them, and left
 * clicks go through Press to onClick.
 */
#include "engine/ui/Button.h"

#include "engine/ui/EventData.h"

namespace engine {

// The order of the tests is the priority: a button both pressed and hovered reports Pressed, and a
// non-interactable one reports Disabled whatever its flags.
SelectionState Button::State() const {
    if (!interactable_) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Button::Press() {
    if (!interactable_ || !IsActiveAndEnabled()) return;
    onClick.Raise();
}

void Button::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    pressed_ = true;
}

void Button::OnPointerUp(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    pressed_ = false;
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    Press();
}

void Button::OnPointerEnter(PointerEventData&) { hovered_ = true; }

void Button::OnPointerExit(PointerEventData&) { hovered_ = false; }

void Button::OnSelect(BaseEventData&) { selected_ = true; }

void Button::OnDeselect(BaseEventData&) { selected_ = false; }

// Clears the pointer flags so the button does not come back pressed or highlighted; selected_ is
// left to OnDeselect.
void Button::OnDisable() {
    pressed_ = false;
    hovered_ = false;
}

}  // namespace engine
