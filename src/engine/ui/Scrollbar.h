#pragma once
// Scrollbar: a value in [0, 1] and a handle size in [0, 1] shown by a handle
// rectangle. The handle's anchors along the bar's axis span
// [value × (1 − size), value × (1 − size) + size] (reversed for the right-to-left and
// top-to-bottom directions), so the handle fills `size` of the bar.
//
// Template fields: handleRect, direction, value, size.

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"

namespace engine {

class RectTransform;

enum class ScrollbarDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
ZAN_ENUM(ScrollbarDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom)

class Scrollbar : public ScriptComponent {
public:
    // Raised with the new value when it changes.
    Event<float> onValueChanged;

    float Value() const;
    void SetValue(float value);
    float Size() const;
    void SetSize(float size);
    ScrollbarDirection Direction() const { return direction_; }
    void SetDirection(ScrollbarDirection direction);
    RectTransform* HandleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* handle);

    // Places the handle for the current value and size.
    void UpdateVisuals();

    void Awake() override;

private:
    friend auto ZanRecordDecl(TypeTag<Scrollbar>);

    Handle<RectTransform> handleRect_;
    ScrollbarDirection direction_ = ScrollbarDirection::LeftToRight;
    float value_ = 0.0f;
    float size_ = 0.2f;
};

ZAN_COMPONENT(Scrollbar, ScriptComponent, (handleRect_, "handleRect"), (direction_, "direction"), (value_, "value"),
              (size_, "size"))

}  // namespace engine
