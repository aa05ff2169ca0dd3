/*
 * Converts a screen point to canvas coordinates by finding the canvas, checking what the
 * projection needs and handing over to RectTransformUtility, with the input point as the answer
 * whenever a step fails.
 */
#include "presentation/lua/LuaView.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace ZanGame {

engine::Vector3 LuaView::GetUIScreenPoint(engine::Vector2 screenPoint) const {
    const engine::Vector3 unchanged(screenPoint.x, screenPoint.y, 0.0f);
    engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
    // The canvas is tested first because the other two checks call methods on it.
    if (canvas == nullptr || canvas->WorldCamera() == nullptr || canvas->Owner() == nullptr) return unchanged;
    auto* rect = canvas->Owner()->GetComponent<engine::RectTransform>();
    engine::Vector2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screenPoint, canvas->WorldCamera(),
                                                                         local)) {
        return unchanged;
    }
    return engine::Vector3(local.x, local.y, 0.0f);
}

}  // namespace ZanGame
