/*
 * Resolves a canvas's settings through its ancestors and lays out root canvases in the screen
 * modes. Mode, camera and pixel size come from the topmost canvas found by RootCanvas, while
 * sorting climbs one parent at a time until an override stops it. The setters store this canvas's
 * own value and then call UpdateRootLayout, which returns early for canvases that do not drive
 * their rectangle. That method compares a snapshot of its inputs with the last one, so repeated
 * calls cost little when nothing changed.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// The tolerance grows with the values: about 0.02 when comparing numbers near 1000, and never
// below 0.00001, so values around zero still match.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-5f * Mathf::Max(1.0f, std::fabs(a) + std::fabs(b)); }

bool Near(Vector3 a, Vector3 b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }

// A quaternion and its negation are the same rotation, so the dot product counts by its absolute
// value.
bool Near(Quaternion a, Quaternion b) { return std::fabs(Quaternion::Dot(a, b)) >= 1.0f - 1e-7f; }

}  // namespace

Canvas::Canvas() { detail::UiSystem::Current().Register(this); }

void Canvas::Awake() {
    // The RectTransform has to exist first, since UpdateRootLayout does nothing without one.
    GetRectTransform();
    UpdateRootLayout();
}

RectTransform* Canvas::GetRectTransform() const { return RectTransform::GetOrAdd(Owner()); }

Canvas* Canvas::ParentCanvas() const {
    const SceneObject* owner = Owner();
    for (const SceneObject* o = owner ? owner->Parent() : nullptr; o != nullptr; o = o->Parent()) {
        // Goes through all components rather than stopping at the first canvas, so a disabled one
        // is passed over and the climb continues.
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            auto* canvas = ComponentAs<Canvas>(o->GetComponentAt(i));
            if (canvas != nullptr && canvas->Enabled()) return canvas;
        }
    }
    return nullptr;
}

bool Canvas::IsRootCanvas() const { return ParentCanvas() == nullptr; }

Canvas* Canvas::RootCanvas() const {
    const Canvas* c = this;
    while (Canvas* parent = c->ParentCanvas()) c = parent;
    return const_cast<Canvas*>(c);
}

RenderMode Canvas::GetRenderMode() const { return RootCanvas()->renderMode_; }

void Canvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    UpdateRootLayout();
}

Camera* Canvas::WorldCamera() const { return RootCanvas()->worldCamera_.Get(); }

void Canvas::SetWorldCamera(Camera* camera) {
    worldCamera_ = camera;
    UpdateRootLayout();
}

void Canvas::SetPlaneDistance(float distance) {
    planeDistance_ = distance;
    UpdateRootLayout();
}

int Canvas::EffectiveSortingOrder() const {
    // A nested canvas with order 5 and no override under a root with order 2 draws at 2; with the
    // override it draws at 5.
    if (overrideSorting_) return sortingOrder_;
    Canvas* parent = ParentCanvas();
    return parent ? parent->EffectiveSortingOrder() : sortingOrder_;
}

Camera* Canvas::EventCamera() const {
    const Canvas* root = RootCanvas();
    switch (root->renderMode_) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera_.Get();
        case RenderMode::WorldSpace: {
            Camera* camera = root->worldCamera_.Get();
            // Only world space falls back to the main camera; a camera canvas without one returns
            // null and so counts as an overlay.
            return camera ? camera : Camera::Main();
        }
    }
    return nullptr;
}

Vector2 Canvas::PixelSize() const {
    const Canvas* root = RootCanvas();
    if (root->renderMode_ == RenderMode::ScreenSpaceCamera) {
        if (const Camera* camera = root->worldCamera_.Get()) {
            return {static_cast<float>(camera->PixelWidth()), static_cast<float>(camera->PixelHeight())};
        }
    }
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

bool Canvas::DrivesRect() const { return renderMode_ != RenderMode::WorldSpace && IsRootCanvas(); }

Canvas* Canvas::Find(const SceneObject* object) {
    for (const SceneObject* o = object; o != nullptr; o = o->Parent()) {
        if (auto* canvas = o->GetComponent<Canvas>()) return canvas;
    }
    return nullptr;
}

Canvas::LayoutInputs Canvas::CurrentLayoutInputs() const {
    LayoutInputs in;
    in.mode = renderMode_;
    in.pixelSize = PixelSize();
    in.planeDistance = planeDistance_;
    if (const Camera* camera = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.Get() : nullptr) {
        in.camera = camera;
        in.cameraStamp = camera->GetTransform()->HierarchyWriteStamp();
        in.orthographic = camera->Orthographic();
        in.fieldOfView = camera->FieldOfView();
        in.orthographicSize = camera->OrthographicSize();
    }
    // The canvas's own stamp is an input too, so a pose written from elsewhere leads to a new
    // layout.
    if (const Transform* t = GetTransform()) in.ownStamp = t->HierarchyWriteStamp();
    return in;
}

void Canvas::UpdateRootLayout() const {
    if (updating_ || !DrivesRect()) return;
    Transform* t = GetTransform();
    RectTransform* rect = Owner() ? Owner()->GetComponent<RectTransform>() : nullptr;
    if (t == nullptr || rect == nullptr) return;
    const LayoutInputs inputs = CurrentLayoutInputs();
    // The rectangle's fields are not part of the snapshot, so they are checked separately to catch
    // changes made to them directly.
    if (laidOut_ && inputs == laidOutFrom_ && rect->anchorMin_ == Vector2::Zero() &&
        rect->anchorMax_ == Vector2::Zero() && rect->pivot_ == Vector2(0.5f, 0.5f) &&
        rect->sizeDelta_ == inputs.pixelSize) {
        return;
    }
    // Blocks re-entry while the calls below read and write the transform and rectangle.
    updating_ = true;

    const Vector2 size = PixelSize();
    Vector3 position{size.x / 2.0f, size.y / 2.0f, 0.0f};
    Quaternion rotation = Quaternion::Identity();
    float scale = 1.0f;
    if (const Camera* camera = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.Get() : nullptr) {
        const Transform* ct = camera->GetTransform();
        rotation = ct->Rotation();
        position = ct->Position() + ct->Forward() * planeDistance_;
        // The world height the camera sees at the plane. An orthographic size of 5 gives 10, so on
        // 1080 pixels the scale is about 0.00926; a 60 degree view at distance 100 gives about
        // 115.5 and a scale near 0.107.
        const float viewHeight = camera->Orthographic()
                                     ? 2.0f * camera->OrthographicSize()
                                     : 2.0f * planeDistance_ * std::tan(camera->FieldOfView() * 0.5f * Mathf::Deg2Rad);
        // With a zero pixel height the scale stays 1, which avoids a division by zero.
        if (size.y > 0.0f) scale = viewHeight / size.y;
    }

    // The rectangle: anchors and pivot fixed, the size delta is the pixel size.
    const Vector2 anchor{0.0f, 0.0f};
    const Vector2 pivot{0.5f, 0.5f};
    if (!(rect->anchorMin_ == anchor) || !(rect->anchorMax_ == anchor) || !(rect->pivot_ == pivot) ||
        !(rect->sizeDelta_ == size)) {
        rect->SyncLayout();
        rect->anchorMin_ = anchor;
        rect->anchorMax_ = anchor;
        rect->pivot_ = pivot;
        rect->sizeDelta_ = size;
        rect->SyncLayoutTree();
    }

    // The pose, written only when it moved (every write is a change for the Transform).
    if (!Near(t->Rotation(), rotation)) t->SetRotation(rotation);
    if (!Near(t->Position(), position)) t->SetPosition(position);
    Vector3 parentScale = Vector3::One();
    if (const Transform* parent = t->Parent()) parentScale = parent->LossyScale();
    // Divides out the parent's scale so the world scale comes out as wanted: under a parent scaled
    // by 2, a target of 1 needs a local 0.5. A zero parent axis cannot be divided out, so the
    // target is used as it is.
    auto local = [&](float p) { return p != 0.0f ? scale / p : scale; };
    const Vector3 localScale{local(parentScale.x), local(parentScale.y), local(parentScale.z)};
    if (!Near(t->LocalScale(), localScale)) t->SetLocalScale(localScale);
    rect->SyncLayout();
    // Read again rather than reusing inputs, because the writes above may have changed the
    // canvas's own stamp. Storing the older snapshot would make the next call see a difference and
    // lay out again.
    laidOutFrom_ = CurrentLayoutInputs();
    laidOut_ = true;
    updating_ = false;
}

void CanvasGroup::SetAlpha(float alpha) { alpha_ = Mathf::Clamp01(alpha); }

}  // namespace engine
