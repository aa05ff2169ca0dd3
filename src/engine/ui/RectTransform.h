#pragma once
// RectTransform: the rectangle of a UI object, a component beside the object's
// Transform (which stays its first component).
//
// The rectangle is placed in its parent's rectangle by anchors (fractions of the
// parent's rectangle, min and max corner), a pivot (fraction of its own rectangle)
// and a size delta (its size minus the anchors' spread):
//
//     size             = parentSize * (anchorMax - anchorMin) + sizeDelta
//     local rectangle  = (-pivot * size, size), around the object's origin
//     anchor reference = parentRect.min + parentRect.size * lerp(anchorMin, anchorMax, pivot)
//     local position   = anchor reference + anchored position
//
// A parent without a RectTransform counts as an empty rectangle at its origin, so the
// anchored position is then the local position.
//
// Anchored position and local position are one state: the Transform's local position
// holds it (x, y; z exists only in the local position). Writing either is seen by the
// other at once:
//
//     rect->GetTransform()->SetLocalPosition(Vector3::Zero());
//     rect->SetAnchoredPosition({25, 25});        // local position now (25, 25, 0) + reference
//
// When the layout around an object changes (its anchors or pivot, or its parent's
// rectangle: size, anchors, a new screen size for a root canvas) the anchored position
// is kept and the local position follows, as in any anchored layout. The setters below
// carry such changes down the hierarchy at once; values written straight into the
// fields (templates, reflection) are taken in at the next read of the rectangle and at
// the UI's layout pass in every frame.
//
// Template fields: anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition. A written
// anchoredPosition wins over the object's "position" (x, y).

#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Rect.h"
#include "engine/core/Reflection.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Canvas;

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    RectTransform();
    ~RectTransform() override;

    Vector2 AnchorMin() const { return anchorMin_; }
    Vector2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMin(Vector2 anchor);
    void SetAnchorMax(Vector2 anchor);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 Pivot() const { return pivot_; }
    void SetPivot(Vector2 pivot);
    Vector2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 sizeDelta);

    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    // Anchored x, y with the local z.
    Vector3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 position);

    // The rectangle in the object's local space (around its pivot).
    Rect GetRect() const;
    Vector2 Size() const;
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    // Sets the size along one axis through the size delta, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Corners in the object's local space and in world space: bottom left, top left,
    // top right, bottom right.
    std::array<Vector3, 4> LocalCorners() const;
    std::array<Vector3, 4> WorldCorners() const;

    // The parent's RectTransform, or null.
    RectTransform* ParentRect() const;

    // Takes in values written straight into the fields and pending layout changes for
    // this rectangle (the getters do this themselves).
    void SyncLayout() const;
    // The same for this rectangle and everything below it.
    void SyncLayoutTree() const;
    // The same for every rectangle from the root down to this one (and the root
    // canvas's pose), so that world positions read through the Transform are current.
    void SyncUpward() const;

    // The RectTransform on `object`, added when it has none.
    static RectTransform* GetOrAdd(SceneObject* object);

protected:
    void Awake() override;

private:
    friend auto ZanRecordDecl(TypeTag<RectTransform>);
    friend class Canvas;

    Vector2 ReferenceOffset() const;
    // Field changes through the setters: take in pending writes first, then change and
    // carry the change down.
    template <class F>
    void ChangeLayout(F&& change);
    // Root canvases drive their rectangle; null otherwise.
    Canvas* DrivingCanvas() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    // Mirror of the anchored position kept for templates and copies; see SyncLayout.
    Vector2 anchoredPosition_;

    // What the last sync saw.
    mutable Vector2 syncedAnchored_;
    mutable Vector2 syncedLocal_;
    mutable Vector2 syncedOffset_;
    mutable bool synced_ = false;
    mutable bool syncing_ = false;
};

ZAN_COMPONENT(RectTransform, Component, (anchorMin_, "anchorMin"), (anchorMax_, "anchorMax"), (pivot_, "pivot"),
              (sizeDelta_, "sizeDelta"), (anchoredPosition_, "anchoredPosition"))

}  // namespace engine
