#pragma once
// Sorting-order receivers: they keep the canvases, sprites and particles of a view in the
// drawing order of the view that holds them. ViewContent::ChangeOrder broadcasts
// "OnOrderChanged" down a screen; each receiver sets its targets to the order plus its
// own `orderOffset`:
//
//   CanvasOrder           the canvas on its own object (nothing without one)
//   SpriteRendererOrder   every sprite renderer on its object and its active descendants
//   ParticleSystemOrder   every particle-system renderer on its object and all its
//                         descendants, inactive ones included
//
// UIDepth fixes one order: at creation and on UpdateOrder, with `isUI` the canvas on its
// object (added when missing) gets override sorting and `order`; without it every
// renderer on its object and its active descendants gets `order`. Main thread only.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"

namespace ZanGame {

inline constexpr std::string_view kOrderChangedMessage = "OnOrderChanged";

// Whether no object between the component's object and `root` (root excluded) is
// switched off: the "active descendants" of root, whatever root's own state.
bool IsActiveBelow(const engine::Component& component, const engine::SceneObject* root);

class CanvasOrder : public engine::ScriptComponent {
public:
    int orderOffset = 0;

    void OnOrderChanged(int order);
    bool OnMessage(std::string_view name, int arg) override;
};
ZAN_COMPONENT(CanvasOrder, engine::ScriptComponent, orderOffset)

class SpriteRendererOrder : public engine::ScriptComponent {
public:
    int orderOffset = 0;

    void OnOrderChanged(int order);
    bool OnMessage(std::string_view name, int arg) override;
};
ZAN_COMPONENT(SpriteRendererOrder, engine::ScriptComponent, orderOffset)

class ParticleSystemOrder : public engine::ScriptComponent {
public:
    int orderOffset = 0;

    void OnOrderChanged(int order);
    bool OnMessage(std::string_view name, int arg) override;
};
ZAN_COMPONENT(ParticleSystemOrder, engine::ScriptComponent, orderOffset)

}  // namespace ZanGame

class UIDepth : public engine::ScriptComponent {
public:
    int order = 0;
    bool isUI = true;

    void Awake() override { UpdateOrder(); }
    // Applies `order` again.
    void UpdateOrder();
};
ZAN_COMPONENT(UIDepth, engine::ScriptComponent, order, isUI)
