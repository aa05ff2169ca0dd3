/*
 * Turns a safe area in pixels into anchors between 0 and 1 on the object's rectangle.
 * UpdateSafeArea gets the area from GetSafeArea, which scales SimulatedFractions by the screen
 * size when the editor simulates a device. The last area is cached in `safeArea`, so frames
 * without a change stop early.
 */
#include "presentation/widgets/SafeArea.h"

#include "engine/core/Application.h"
#include "engine/core/Vector2.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace ZanGame {

engine::Rect SafeArea::SimulatedFractions(SimDevice device, bool portrait) {
    switch (device) {
        case SimDevice::iPhoneX:
            return portrait ? engine::Rect(0.0f, 0.0f, 1.0f, 0.970443f)
                            : engine::Rect(0.066502f, 0.056f, 0.903941f, 0.944f);
        case SimDevice::iPhoneXsMax:
            return portrait ? engine::Rect(0.0f, 0.0f, 1.0f, 0.973214f)
                            : engine::Rect(0.060268f, 0.050725f, 0.912946f, 0.949275f);
        case SimDevice::None: break;
    }
    return engine::Rect(0.0f, 0.0f, 1.0f, 1.0f);
}

engine::Rect SafeArea::GetSafeArea() {
    if (!engine::Application::IsEditor() || Sim == SimDevice::None) return engine::Screen::SafeArea();
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    // A square screen counts as landscape. For iPhoneX on 1125 x 2436 the portrait fractions give
    // a height of 0.970443 * 2436, about 2364 pixels.
    const engine::Rect f = SimulatedFractions(Sim, height > width);
    return engine::Rect(f.x * width, f.y * height, f.width * width, f.height * height);
}

void SafeArea::UpdateSafeArea() {
    const engine::Rect area = GetSafeArea();
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    // The test also guards the divisions below. It compares the area alone, so changing `ignoreX`
    // or `ignoreY` later has no effect until the area changes.
    if (width == 0.0f || height == 0.0f || area == safeArea) return;
    // Stored before the rectangle is looked up, so an object without one is not tried again until
    // the next change.
    safeArea = area;
    engine::Rect r = area;
    if (ignoreX) {
        r.x = 0.0f;
        r.width = width;
    }
    if (ignoreY) {
        r.y = 0.0f;
        r.height = height;
    }
    auto* rect = GetComponent<engine::RectTransform>();
    if (rect == nullptr) return;
    rect->SetAnchorMin(engine::Vector2(r.x / width, r.y / height));
    rect->SetAnchorMax(engine::Vector2((r.x + r.width) / width, (r.y + r.height) / height));
}

}  // namespace ZanGame
