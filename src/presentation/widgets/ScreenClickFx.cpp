/*
 * Restarts one shared particle effect at the pressed point, after converting that point from
 * screen to canvas coordinates.
 */
#include "presentation/widgets/ScreenClickFx.h"

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransformUtility.h"

void ScreenClickFx::Update() {
    if (!engine::Input::GetMouseButtonDown(0) || !rtCanvas) return;
    const engine::Vector3 pointer = engine::Input::MousePosition();
    const engine::Camera* camera = canvas ? canvas->WorldCamera() : nullptr;
    engine::Vector2 local;
    // `local` is used only when the conversion reports success.
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            rtCanvas.Get(), engine::Vector2(pointer.x, pointer.y), camera, local)) {
        return;
    }
    if (!clickFx) return;
    auto* rect = clickFx->GetComponent<engine::RectTransform>();
    if (rect == nullptr) return;
    // The effect is stopped, moved and then played, so a quick second press restarts it at the new
    // point.
    clickFx->Stop(true);
    rect->SetAnchoredPosition(local);
    clickFx->Play(true);
}
