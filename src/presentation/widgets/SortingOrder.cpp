/*
 * Passes a view's drawing order on to the canvases and renderers below it. For the three
 * receivers, OnMessage goes through Receive, which filters by name and calls the class's own
 * OnOrderChanged. UIDepth takes no message and applies its stored order directly. IsActiveBelow
 * decides which renderers count as active for sprites and for UIDepth.
 */
#include "presentation/widgets/SortingOrder.h"

#include "engine/core/SceneObject.h"
#include "engine/fx/ParticleSystemRenderer.h"
#include "engine/fx/SpriteRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace ZanGame {

namespace {

// Being a template, it serves the three receivers without a common base for OnOrderChanged. Other
// message names return false and change nothing.
template <class Receiver>
bool Receive(Receiver& receiver, std::string_view name, int arg) {
    if (name != kOrderChangedMessage) return false;
    receiver.OnOrderChanged(arg);
    return true;
}

}  // namespace

// Walks up the parents and reads each object's own switch, not its state in the hierarchy, so a
// view that is still hidden can have its order set.
bool IsActiveBelow(const engine::Component& c, const engine::SceneObject* root) {
    for (const engine::SceneObject* o = c.Owner(); o != nullptr && o != root; o = o->Parent()) {
        if (!o->ActiveSelf()) return false;
    }
    return true;
}

bool CanvasOrder::OnMessage(std::string_view name, int arg) { return Receive(*this, name, arg); }
bool SpriteRendererOrder::OnMessage(std::string_view name, int arg) { return Receive(*this, name, arg); }
bool ParticleSystemOrder::OnMessage(std::string_view name, int arg) { return Receive(*this, name, arg); }

void CanvasOrder::OnOrderChanged(int order) {
    if (auto* canvas = GetComponent<engine::Canvas>()) canvas->SetSortingOrder(order + orderOffset);
}

void SpriteRendererOrder::OnOrderChanged(int order) {
    for (engine::SpriteRenderer* r : GetComponentsInChildren<engine::SpriteRenderer>(true)) {
        // An order of 100 with an offset of 2 gives 102; sprites under a switched-off child keep
        // their old order.
        if (IsActiveBelow(*r, Owner())) r->SetSortingOrder(order + orderOffset);
    }
}

void ParticleSystemOrder::OnOrderChanged(int order) {
    for (engine::ParticleSystemRenderer* r : GetComponentsInChildren<engine::ParticleSystemRenderer>(true)) {
        r->SetSortingOrder(order + orderOffset);
    }
}

}  // namespace ZanGame

void UIDepth::UpdateOrder() {
    if (Owner() == nullptr) return;
    if (isUI) {
        auto* canvas = GetComponent<engine::Canvas>();
        if (canvas == nullptr) canvas = Owner()->AddComponent<engine::Canvas>();
        if (canvas == nullptr) return;
        // Without override sorting, a nested canvas would follow its parent's order instead of
        // this one.
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(order);
        return;
    }
    for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>(true)) {
        if (ZanGame::IsActiveBelow(*r, Owner())) r->SetSortingOrder(order);
    }
}
