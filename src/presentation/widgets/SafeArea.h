#pragma once
// Fits its object's rectangle to the screen's safe area, when enabled and then every
// frame: when the safe area (in screen pixels) differs from the one seen last, the
// rectangle's anchors become the safe area as fractions of the screen; with `ignoreX`
// the full width is kept, with `ignoreY` the full height. Nothing happens while the
// screen has no width or height. Inside the engine's editor a simulated device (Sim)
// stands in for the platform's safe area. Main thread only.

#include "engine/core/Rect.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"

namespace ZanGame {

class SafeArea : public engine::ScriptComponent {
public:
    enum class SimDevice { None = 0, iPhoneX = 1, iPhoneXsMax = 2 };

    // The simulated device (editor only).
    static inline SimDevice Sim = SimDevice::None;

    bool ignoreX = true;
    bool ignoreY = false;
    // The last safe area seen.
    engine::Rect safeArea{0.0f, 0.0f, 0.0f, 0.0f};

    // Fits the rectangle now.
    void UpdateSafeArea();
    // The safe area in screen pixels: the platform's, or in the editor with a simulated
    // device that device's stored fractions of the screen.
    static engine::Rect GetSafeArea();
    // A simulated device's safe area as fractions of the screen (x, y, width, height).
    static engine::Rect SimulatedFractions(SimDevice device, bool portrait);

    void OnEnable() override { UpdateSafeArea(); }
    void Update() override { UpdateSafeArea(); }
};
ZAN_ENUM(SafeArea::SimDevice, None, iPhoneX, iPhoneXsMax)
ZAN_COMPONENT(SafeArea, engine::ScriptComponent, ignoreX, ignoreY)

}  // namespace ZanGame
