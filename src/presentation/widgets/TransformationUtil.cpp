/*
 * Converts points in both directions through one cached UI camera. The world conversions are built
 * on the screen ones: the caller's camera handles the world side and the UI camera the UI side,
 * with screen x and y as the common form between them.
 */
#include "presentation/widgets/TransformationUtil.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransformUtility.h"

engine::Camera* TransformationUtil::KUICamera() {
    // While no such object exists the handle stays empty, so each call searches by name again and
    // returns null.
    if (!kUICamera_) {
        if (engine::SceneObject* o = engine::SceneObject::FindByName("UICamera")) {
            kUICamera_ = o->GetComponent<engine::Camera>();
        }
    }
    return kUICamera_.Get();
}

bool TransformationUtil::Transformation_ScreenToUI(const engine::RectTransform* parent, engine::Vector3 screenPoint,
                                                   engine::Vector2& uiPoint) {
    uiPoint = engine::Vector2(0.0f, 0.0f);
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        parent, engine::Vector2(screenPoint.x, screenPoint.y), KUICamera(), uiPoint);
}

bool TransformationUtil::Transformation_WordToUI(const engine::RectTransform* parent, engine::Vector3 worldPoint,
                                                 const engine::Camera* camera, engine::Vector2& uiPoint) {
    const engine::Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(camera, worldPoint);
    return Transformation_ScreenToUI(parent, engine::Vector3(screen.x, screen.y, 0.0f), uiPoint);
}

engine::Vector3 TransformationUtil::Transformation_UIToScreen(engine::Vector3 uiPoint) {
    // The point's own z is dropped: the projection takes it at z 0.
    const engine::Vector2 screen =
        engine::RectTransformUtility::WorldToScreenPoint(KUICamera(), engine::Vector3(uiPoint.x, uiPoint.y, 0.0f));
    return engine::Vector3(screen.x, screen.y, 0.0f);
}

engine::Vector3 TransformationUtil::Transformation_UIToWord(engine::Vector3 uiPoint, const engine::Camera* camera,
                                                            float depth) {
    engine::Vector3 screen = Transformation_UIToScreen(uiPoint);
    screen.z = depth;
    // Without a camera the result stays in screen coordinates, with `depth` as its z.
    if (camera == nullptr) return screen;
    return camera->ScreenToWorldPoint(screen);
}
