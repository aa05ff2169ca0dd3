/*
 * Works out a rectangle from its parent's rectangle, its anchors, pivot and size delta, and keeps
 * the anchored position and the Transform's local position in agreement. Sizes are computed on
 * demand up the parent chain, while positions are reconciled by SyncLayout, which compares both
 * sides with the values of the last sync. Setters sync before and after a change, so earlier
 * writes are settled under the old layout. World corners need the whole ancestor chain synced
 * first.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// NaN marks an anchored position nobody has written, so that a written (0, 0) can still be told
// apart from it.
constexpr float kNotWritten = std::numeric_limits<float>::quiet_NaN();

bool IsUnset(Vector2 v) { return std::isnan(v.x) || std::isnan(v.y); }

bool Same(Vector2 a, Vector2 b) {
    // NaN-aware: two unset values are the same.
    const bool ua = IsUnset(a), ub = IsUnset(b);
    if (ua || ub) return ua == ub;
    return a == b;
}

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

RectTransform::RectTransform() : anchoredPosition_(kNotWritten, kNotWritten) {
    if (SceneObject* owner = Owner()) {
        for (size_t i = 0; i < owner->ComponentCount(); ++i) {
            if (ComponentAs<RectTransform>(owner->GetComponentAt(i)) != nullptr) {
                Log::Warning("RectTransform: '{0}' already has a RectTransform; the first one is its rectangle",
                             owner->Name());
                break;
            }
        }
    }
    detail::UiSystem::Current().Register(this);
}

RectTransform::~RectTransform() = default;

void RectTransform::Awake() { SyncLayout(); }

RectTransform* RectTransform::GetOrAdd(SceneObject* object) {
    if (object == nullptr) return nullptr;
    if (auto* rect = object->GetComponent<RectTransform>()) return rect;
    return object->AddComponent<RectTransform>();
}

RectTransform* RectTransform::ParentRect() const {
    SceneObject* owner = Owner();
    SceneObject* parent = owner ? owner->Parent() : nullptr;
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::DrivingCanvas() const {
    SceneObject* owner = Owner();
    if (owner == nullptr) return nullptr;
    for (size_t i = 0; i < owner->ComponentCount(); ++i) {
        if (auto* canvas = ComponentAs<Canvas>(owner->GetComponentAt(i))) {
            // The first Canvas on the object decides; if it does not drive the rectangle, no later
            // one is tried.
            return canvas->DrivesRect() ? canvas : nullptr;
        }
    }
    return nullptr;
}

Vector2 RectTransform::Size() const {
    if (Canvas* canvas = DrivingCanvas()) canvas->UpdateRootLayout();
    Vector2 parentSize;
    if (RectTransform* parent = ParentRect()) parentSize = parent->Size();
    // The anchors take a share of the parent and the delta is added: a parent 800 wide, anchors
    // 0.25 to 0.75 and a delta of 20 give 420. Without a parent rectangle the size is the delta
    // alone.
    return {parentSize.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            parentSize.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

Rect RectTransform::GetRect() const {
    const Vector2 size = Size();
    // The pivot is the local origin: a width of 100 with pivot 0.25 runs from -25 to 75.
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::ReferenceOffset() const {
    RectTransform* parent = ParentRect();
    if (parent == nullptr) return Vector2::Zero();
    const Rect pr = parent->GetRect();
    // The pivot picks a point between the anchors, which is then placed in the parent's rectangle.
    // With a parent 800 wide and centred on its pivot, anchors 0.25 to 0.75 and an own pivot of 0,
    // the x offset is -400 + 800 * 0.25 = -200.
    const Vector2 reference{LerpUnclamped(anchorMin_.x, anchorMax_.x, pivot_.x),
                            LerpUnclamped(anchorMin_.y, anchorMax_.y, pivot_.y)};
    return {pr.x + pr.width * reference.x, pr.y + pr.height * reference.y};
}

void RectTransform::SyncLayout() const {
    Transform* t = GetTransform();
    // A call that comes back here while a sync is running returns at once, so the position write
    // below cannot recurse.
    if (t == nullptr || syncing_) return;
    syncing_ = true;
    const Vector2 offset = ReferenceOffset();
    const Vector3 local = t->LocalPosition();
    const Vector2 localXY{local.x, local.y};

    // Which side changed since the last sync decides: a value written into the field
    // wins, then a write to the local position; otherwise the layout around the object
    // moved (or nothing did) and the anchored position is kept.
    const bool fieldWritten = synced_ ? !Same(anchoredPosition_, syncedAnchored_) : !IsUnset(anchoredPosition_);
    // On the first sync an unwritten field leaves the local position as the source, so an object
    // placed through its Transform stays where it is.
    const bool localWritten = !synced_ || !(localXY == syncedLocal_);
    Vector2 anchored;
    Vector2 wanted = localXY;
    if (fieldWritten) {
        anchored = anchoredPosition_;
        wanted = anchored + offset;
    } else if (localWritten) {
        // The inverse of the case above: local 60 with offset 50 gives anchored 10.
        anchored = localXY - offset;
    } else {
        anchored = syncedAnchored_;
        // If the parent's change moves the offset from 50 to 80, an anchored 10 moves the local
        // position from 60 to 90.
        if (!(offset == syncedOffset_)) wanted = anchored + offset;
    }
    if (!(wanted == localXY)) t->SetLocalPosition({wanted.x, wanted.y, local.z});

    // Const getters sync too, so the field is written through a cast. All three synced values must
    // be stored together, or the next sync would take this one's own result for an outside write.
    auto* self = const_cast<RectTransform*>(this);
    self->anchoredPosition_ = anchored;
    syncedAnchored_ = anchored;
    syncedLocal_ = wanted;
    syncedOffset_ = offset;
    synced_ = true;
    syncing_ = false;
}

void RectTransform::SyncLayoutTree() const {
    SyncLayout();
    SceneObject* owner = Owner();
    if (owner == nullptr) return;
    for (SceneObject* child : owner->GetChildren()) {
        // The descent stops at a child without a RectTransform, since ParentRect looks only at the
        // direct parent and nothing below depends on this rectangle.
        if (auto* rect = child->GetComponent<RectTransform>()) rect->SyncLayoutTree();
    }
}

// The first sync settles pending writes against the old anchors, pivot and size. After the change
// only the offset can differ, so the second sync keeps the anchored position and moves the object,
// then its descendants.
template <class F>
void RectTransform::ChangeLayout(F&& change) {
    SyncLayout();
    change();
    SyncLayoutTree();
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
    ChangeLayout([&] { anchorMin_ = anchor; });
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
    ChangeLayout([&] { anchorMax_ = anchor; });
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    ChangeLayout([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}

void RectTransform::SetPivot(Vector2 pivot) {
    ChangeLayout([&] { pivot_ = pivot; });
}

void RectTransform::SetSizeDelta(Vector2 sizeDelta) {
    ChangeLayout([&] { sizeDelta_ = sizeDelta; });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 parentSize;
    if (RectTransform* parent = ParentRect()) parentSize = parent->Size();
    Vector2 delta = sizeDelta_;
    const int i = static_cast<int>(axis);
    // Size() solved for the delta: a target of 300 in a parent of 800 with an anchor span of 0.5
    // gives 300 - 400 = -100.
    delta[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

Vector2 RectTransform::AnchoredPosition() const {
    SyncLayout();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    // Without this sync a pending Transform move could win. If the field holds 10 and the object
    // was moved to match 30, setting 10 would look like no write; syncing first makes the field
    // 30, so 10 counts as a change.
    SyncLayout();
    anchoredPosition_ = position;
    SyncLayout();
}

Vector3 RectTransform::AnchoredPosition3D() const {
    const Vector2 anchored = AnchoredPosition();
    const Transform* t = GetTransform();
    return {anchored.x, anchored.y, t ? t->LocalPosition().z : 0.0f};
}

void RectTransform::SetAnchoredPosition3D(Vector3 position) {
    SetAnchoredPosition({position.x, position.y});
    if (Transform* t = GetTransform()) {
        Vector3 local = t->LocalPosition();
        // Layout works in x and y only and SyncLayout preserves z, so z goes straight to the
        // Transform.
        if (local.z != position.z) {
            local.z = position.z;
            t->SetLocalPosition(local);
        }
    }
}

std::array<Vector3, 4> RectTransform::LocalCorners() const {
    const Rect r = GetRect();
    return {Vector3{r.XMin(), r.YMin(), 0.0f}, Vector3{r.XMin(), r.YMax(), 0.0f}, Vector3{r.XMax(), r.YMax(), 0.0f},
            Vector3{r.XMax(), r.YMin(), 0.0f}};
}

void RectTransform::SyncUpward() const {
    std::vector<SceneObject*> chain;
    for (SceneObject* o = Owner(); o != nullptr; o = o->Parent()) chain.push_back(o);
    // Walks from the root down, so each rectangle is synced after its ancestors.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* rect = (*it)->GetComponent<RectTransform>()) {
            if (Canvas* canvas = rect->DrivingCanvas()) canvas->UpdateRootLayout();
            rect->SyncLayout();
        }
    }
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
    // TransformPoint depends on the ancestors' positions too, so a pending anchored write on a
    // parent would otherwise give corners at its old place.
    SyncUpward();
    std::array<Vector3, 4> corners = LocalCorners();
    const Transform* t = GetTransform();
    if (t != nullptr) {
        for (Vector3& c : corners) c = t->TransformPoint(c);
    }
    return corners;
}

}  // namespace engine
