/*
 * Turns a value and a handle size into anchors on the handle rectangle. Each setter stores its
 * field and then runs UpdateVisuals, which reads value and size back through the clamping getters,
 * so a number written straight into a field is still brought into range when drawn.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

float ClampUnit(float v) {
    // The negated test also sends NaN to 0, because a comparison with NaN is false.
    if (!(v > 0.0f)) return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

}  // namespace

void Scrollbar::Awake() { UpdateVisuals(); }

float Scrollbar::Value() const { return ClampUnit(value_); }

void Scrollbar::SetValue(float value) {
    const float v = ClampUnit(value);
    // Compares clamped values, so SetValue(1.5) on a full bar raises nothing.
    const bool changed = v != Value();
    value_ = v;
    UpdateVisuals();
    if (changed) onValueChanged.Raise(v);
}

float Scrollbar::Size() const { return ClampUnit(size_); }

void Scrollbar::SetSize(float size) {
    size_ = ClampUnit(size);
    UpdateVisuals();
}

void Scrollbar::SetDirection(ScrollbarDirection direction) {
    direction_ = direction;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* handle) {
    handleRect_ = handle;
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect_.Get();
    if (handle == nullptr) return;
    const int axis = (direction_ == ScrollbarDirection::LeftToRight || direction_ == ScrollbarDirection::RightToLeft)
                         ? 0
                         : 1;
    const bool reversed =
        direction_ == ScrollbarDirection::RightToLeft || direction_ == ScrollbarDirection::TopToBottom;
    const float size = Size();
    const float movement = Value() * (1.0f - size);
    Vector2 min = handle->AnchorMin();
    Vector2 max = handle->AnchorMax();
    if (reversed) {
        // With value 0.25 and size 0.2, movement is 0.2: the handle spans 0.6 to 0.8 here and 0.2
        // to 0.4 in the forward case.
        min[axis] = 1.0f - movement - size;
        max[axis] = 1.0f - movement;
    } else {
        min[axis] = movement;
        max[axis] = movement + size;
    }
    // The other axis spans the bar.
    min[1 - axis] = 0.0f;
    max[1 - axis] = 1.0f;
    handle->SetAnchors(min, max);
}

}  // namespace engine
