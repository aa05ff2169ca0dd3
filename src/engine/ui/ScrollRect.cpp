/*
 * Scrolls a content rectangle from pointer drags and scroll events. Both end in
 * SetContentAnchoredPosition, which drops movement on disabled axes and adds the correction from
 * BoundsOffset. OnBeginDrag must succeed first, as OnDrag measures from the two start positions it
 * records.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/Mathf.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return Owner() ? Owner()->GetComponent<RectTransform>() : nullptr;
}

bool ScrollRect::PointerInViewport(const PointerEventData& data, Vector2& local) const {
    RectTransform* view = Viewport();
    if (view == nullptr) return false;
    const Canvas* canvas = Canvas::Find(Owner());
    const Camera* camera = canvas ? canvas->EventCamera() : nullptr;
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(view, data.position, camera, local);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsActiveAndEnabled()) return;
    RectTransform* content = content_.Get();
    Vector2 local;
    if (content == nullptr || !PointerInViewport(data, local)) return;
    pointerStart_ = local;
    contentStart_ = content->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging_ || data.button != PointerButton::Left || !IsActiveAndEnabled()) return;
    Vector2 local;
    if (!PointerInViewport(data, local)) return;
    // Measured from the start of the drag rather than from the last event, so corrections at an
    // edge don't accumulate: after overshooting, the content stays put until the pointer comes
    // back.
    SetContentAnchoredPosition(contentStart_ + (local - pointerStart_));
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    RectTransform* content = content_.Get();
    if (content == nullptr || !IsActiveAndEnabled()) return;
    Vector2 delta = data.scrollDelta;
    delta.y = -delta.y;
    // A view that scrolls on one axis also accepts the other when it is stronger: vertical only, a
    // scroll of (3, 1) becomes (3, -1), then y takes 3.
    if (vertical_ && !horizontal_ && Mathf::Abs(delta.x) > Mathf::Abs(delta.y)) delta.y = delta.x;
    if (horizontal_ && !vertical_ && Mathf::Abs(delta.y) > Mathf::Abs(delta.x)) delta.x = delta.y;
    SetContentAnchoredPosition(content->AnchoredPosition() + delta * scrollSensitivity_);
}

// Ends a drag cut short by disabling; later drag events are ignored until a new begin-drag.
void ScrollRect::OnDisable() { dragging_ = false; }

Vector2 ScrollRect::BoundsOffset(Vector2 delta) const {
    if (movementType_ == MovementType::Unrestricted) return Vector2::Zero();
    RectTransform* content = content_.Get();
    RectTransform* view = Viewport();
    if (content == nullptr || view == nullptr) return Vector2::Zero();
    // The content's corners in the viewport's space.
    const Transform* viewTransform = view->GetTransform();
    // Starting from the infinities lets the first corner set both bounds. Taking all four corners
    // also covers content rotated or scaled against the viewport.
    Vector2 min{Mathf::Infinity, Mathf::Infinity};
    Vector2 max{Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    for (const Vector3& corner : content->WorldCorners()) {
        const Vector3 p = viewTransform->InverseTransformPoint(corner);
        min = Vector2::Min(min, {p.x, p.y});
        max = Vector2::Max(max, {p.x, p.y});
    }
    const Rect viewRect = view->GetRect();
    const Vector2 pivot = content->Pivot();
    Vector2 offset;
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal_ : !vertical_) continue;
        float lo = min[axis] + delta[axis];
        float hi = max[axis] + delta[axis];
        const float viewLo = viewRect.Min()[axis];
        const float viewHi = viewRect.Max()[axis];
        const float excess = (viewHi - viewLo) - (hi - lo);
        // Smaller content is treated as if it filled the viewport, with the slack split by the
        // pivot. For a viewport 0 to 100, content 20 to 60 and pivot 1, the excess 60 widens it to
        // -40 to 60, and the correction of 40 puts the content at 60 to 100.
        if (excess > 0.0f) {
            lo -= excess * pivot[axis];
            hi += excess * (1.0f - pivot[axis]);
        }
        const float loOffset = viewLo - lo;
        const float hiOffset = viewHi - hi;
        // Larger content at 5 to 205 over a viewport 0 to 100 leaves a gap at the low edge, so it
        // is moved by -5. The tolerance ignores rounding noise.
        if (loOffset < -0.001f) {
            offset[axis] = loOffset;
        } else if (hiOffset > 0.001f) {
            offset[axis] = hiOffset;
        }
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* content = content_.Get();
    if (content == nullptr) return;
    const Vector2 current = content->AnchoredPosition();
    if (!horizontal_) position.x = current.x;
    if (!vertical_) position.y = current.y;
    // The content hasn't moved yet, so its corners are still those of the current position and
    // only the difference is passed. Disabled axes were reset above and contribute zero.
    position += BoundsOffset(position - current);
    // Pushing against an edge often yields the current position again, and skipping the write then
    // avoids needless layout work.
    if (!(position == current)) content->SetAnchoredPosition(position);
}

}  // namespace engine
