#pragma once
// Canvas: the root of a piece of UI, and its drawing order.
//
// Render modes:
//   - ScreenSpaceOverlay: drawn over everything. The canvas's rectangle is the screen
//     in pixels and its world space is screen pixels: the object sits at the screen's
//     centre (width / 2, height / 2, 0), unrotated, at world scale 1.
//   - ScreenSpaceCamera: drawn by its camera. The rectangle is the camera's pixel size,
//     placed facing the camera at `planeDistance` along its forward and scaled so that
//     it fills the view exactly; screen <-> canvas coordinates are then affine. Without
//     a camera it works as an overlay.
//   - WorldSpace: an ordinary object in the world; its rectangle is its own. Events
//     reach it through its camera (`worldCamera`).
// There is no scaler: one canvas unit is one pixel in both screen modes. A root
// canvas in a screen mode drives its object's pose and its RectTransform (anchors and
// pivot at the centre of an empty parent rectangle, size delta = the pixel size); it
// follows the screen and the camera at every read and at the UI's layout passes.
//
// A nested canvas (one with an enabled canvas above it) reports its root's mode and
// camera. Its sorting order counts only when it overrides sorting; otherwise it draws
// in its parent canvas's order.
//
// Template fields: renderMode, worldCamera, planeDistance, overrideSorting, sortingOrder.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"

namespace engine {

class RectTransform;
class SceneObject;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
ZAN_ENUM(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)

class Canvas final : public Component {
public:
    static constexpr float kDefaultPlaneDistance = 100.0f;

    Canvas();

    // The root's mode for a nested canvas.
    RenderMode GetRenderMode() const;
    // This canvas's own setting.
    RenderMode OwnRenderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode);

    // The root's camera for a nested canvas (a destroyed camera reads none).
    Camera* WorldCamera() const;
    void SetWorldCamera(Camera* camera);
    float PlaneDistance() const { return planeDistance_; }
    void SetPlaneDistance(float distance);

    bool OverrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // The order it draws in: its own for a root or an overriding canvas, else its
    // parent canvas's.
    int EffectiveSortingOrder() const;

    bool IsRootCanvas() const;
    Canvas* RootCanvas() const;
    // The nearest enabled canvas on a strict ancestor, or null.
    Canvas* ParentCanvas() const;

    // The camera that maps screen points onto this canvas: none for an overlay (and a
    // camera canvas without a camera), the camera otherwise.
    Camera* EventCamera() const;
    // Drawn over every camera.
    bool IsOverlay() const { return EventCamera() == nullptr && GetRenderMode() != RenderMode::WorldSpace; }

    // Pixel size of a root screen-space canvas (the screen, or its camera's pixel rect).
    Vector2 PixelSize() const;

    RectTransform* GetRectTransform() const;

    // Brings a root screen-space canvas's pose and rectangle up to date with the screen
    // and its camera; nothing for other canvases.
    void UpdateRootLayout() const;

    // The nearest canvas on `object` or above it (disabled canvases included), or null.
    static Canvas* Find(const SceneObject* object);

protected:
    void Awake() override;

private:
    friend auto ZanRecordDecl(TypeTag<Canvas>);
    friend class RectTransform;

    bool DrivesRect() const;

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Handle<Camera> worldCamera_;
    float planeDistance_ = kDefaultPlaneDistance;
    bool overrideSorting_ = false;
    int sortingOrder_ = 0;

    // What the last root layout was made from; an unchanged input skips the work.
    struct LayoutInputs {
        RenderMode mode = RenderMode::WorldSpace;
        const Camera* camera = nullptr;
        uint64_t cameraStamp = 0;
        bool orthographic = false;
        float fieldOfView = 0.0f;
        float orthographicSize = 0.0f;
        float planeDistance = 0.0f;
        Vector2 pixelSize;
        uint64_t ownStamp = 0;
        bool operator==(const LayoutInputs&) const = default;
    };
    LayoutInputs CurrentLayoutInputs() const;

    mutable bool updating_ = false;
    mutable bool laidOut_ = false;
    mutable LayoutInputs laidOutFrom_;
};

ZAN_COMPONENT(Canvas, Component, (renderMode_, "renderMode"), (worldCamera_, "worldCamera"),
              (planeDistance_, "planeDistance"), (overrideSorting_, "overrideSorting"), (sortingOrder_, "sortingOrder"))

// Fades everything below it (the alpha is read by whoever draws; nothing is drawn here).
//
// Template fields: alpha.
class CanvasGroup final : public Component {
public:
    float Alpha() const { return alpha_; }
    // Kept within [0, 1].
    void SetAlpha(float alpha);

private:
    friend auto ZanRecordDecl(TypeTag<CanvasGroup>);
    float alpha_ = 1.0f;
};

ZAN_COMPONENT(CanvasGroup, Component, (alpha_, "alpha"))

}  // namespace engine
