#pragma once
// Conversions between world, screen and UI coordinates through the UI camera (the camera
// of the scene object named "UICamera", found on first use and again once it is gone).
//
//   Transformation_ScreenToUI(parent, screen, out)        local point of `parent`
//   Transformation_WordToUI(parent, world, camera, out)   world point seen by `camera`
//   Transformation_UIToScreen(ui)                         screen x, y of a UI point, z 0
//   Transformation_UIToWord(ui, camera, depth)            that screen point at `depth`
//
// The two conversions into the UI set the out point to (0, 0) first and return whether
// the point lies on the rectangle's plane. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

class TransformationUtil {
public:
    static engine::Camera* KUICamera();

    static bool Transformation_WordToUI(const engine::RectTransform* parent, engine::Vector3 worldPoint,
                                        const engine::Camera* camera, engine::Vector2& uiPoint);
    static bool Transformation_ScreenToUI(const engine::RectTransform* parent, engine::Vector3 screenPoint,
                                          engine::Vector2& uiPoint);
    static engine::Vector3 Transformation_UIToScreen(engine::Vector3 uiPoint);
    static engine::Vector3 Transformation_UIToWord(engine::Vector3 uiPoint, const engine::Camera* camera, float depth);

private:
    static inline engine::Handle<engine::Camera> kUICamera_;
};
