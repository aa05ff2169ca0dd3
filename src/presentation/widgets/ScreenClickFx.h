#pragma once
// A click effect at each screen press: in every frame in which the primary pointer
// button went down, the pointer's screen position becomes a local point of `rtCanvas`
// seen through the world camera of `canvas`; when that succeeds and a click effect is
// set (`clickFx`: a particle system on a UI rectangle, set in the scene), the effect is
// stopped with its children, moved to the point (its rectangle's anchored position) and
// played with its children. Without an effect nothing is shown. `parent` is kept for the
// scene's set-up and not read. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

class ScreenClickFx : public engine::ScriptComponent {
public:
    engine::Handle<engine::Canvas> canvas;
    engine::Handle<engine::RectTransform> rtCanvas;
    engine::Handle<engine::RectTransform> parent;
    engine::Handle<engine::ParticleSystem> clickFx;

    void Update() override;
};
ZAN_COMPONENT(ScreenClickFx, engine::ScriptComponent, canvas, rtCanvas, parent, clickFx)
