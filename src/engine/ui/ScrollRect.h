#pragma once
// ScrollRect (scroll view): moves its content rectangle inside its viewport with
// pointer drags and scrolls.
//
// A drag keeps the content under the pointer: from the begin-drag on, the content's
// anchored position is its position at the begin-drag plus the pointer's movement in
// the viewport's local space (seen through the canvas's event camera), on the enabled
// axes. Clamped (and Elastic, which has no spring here) keeps the content covering the
// viewport: an edge of the content never comes inside the viewport's edge while the
// content is larger, and a smaller content stays at its pivot's side. A scroll moves
// the content by the scroll delta × sensitivity (y up moves the content down).
//
// Template fields: content, viewport, horizontal, vertical, movementType,
// scrollSensitivity.

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector2.h"

namespace engine {

class RectTransform;

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
ZAN_ENUM(MovementType, Unrestricted, Elastic, Clamped)

class ScrollRect : public ScriptComponent {
public:
    RectTransform* Content() const { return content_.Get(); }
    void SetContent(RectTransform* content) { content_ = content; }
    // The viewport, else this object's rectangle.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport) { viewport_ = viewport; }
    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool value) { horizontal_ = value; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool value) { vertical_ = value; }
    MovementType GetMovementType() const { return movementType_; }
    void SetMovementType(MovementType type) { movementType_ = type; }
    float ScrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float value) { scrollSensitivity_ = value; }

    bool IsDragging() const { return dragging_; }

    // Moves the content to `position` (anchored), kept inside the bounds as the
    // movement type says.
    void SetContentAnchoredPosition(Vector2 position);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;
    void OnDisable() override;

private:
    friend auto ZanRecordDecl(TypeTag<ScrollRect>);

    bool PointerInViewport(const PointerEventData& data, Vector2& local) const;
    // The correction that keeps the content inside the bounds after moving it by `delta`.
    Vector2 BoundsOffset(Vector2 delta) const;

    Handle<RectTransform> content_;
    Handle<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float scrollSensitivity_ = 1.0f;

    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
};

ZAN_COMPONENT(ScrollRect, ScriptComponent, (content_, "content"), (viewport_, "viewport"), (horizontal_, "horizontal"),
              (vertical_, "vertical"), (movementType_, "movementType"), (scrollSensitivity_, "scrollSensitivity"))

}  // namespace engine
