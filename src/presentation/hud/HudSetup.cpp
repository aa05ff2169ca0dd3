/*
 * Connects the HUD to code that does not include it, by filling world slots, handing binder
 * callbacks to CombatLinks and CombatView, and registering component types by name. The binders
 * run later, when a HUD object or drag surface is at hand, so CombatView can receive pointer
 * events without its caller naming SceneDrag.
 */
#include "presentation/hud/HudSetup.h"

#include "engine/core/ComponentRegistry.h"
#include "entity/CombatLinks.h"
#include "entity/WorldParts.h"
#include "presentation/hud/ChangeGunView.h"
#include "presentation/hud/CharacterUISystem.h"
#include "presentation/hud/CombatView.h"
#include "presentation/drag/SceneDrag.h"
#include "presentation/hud/EmptyRaycast.h"
#include "presentation/hud/HpUtility.h"
#include "presentation/hud/HpView.h"
#include "presentation/hud/LimitQueueMono.h"
#include "presentation/hud/PlayerInfoView.h"
#include "presentation/hud/UIAnimationMono.h"

namespace ZanGame {

void RegisterHudParts() {
    WorldParts::SetUtility<UtilitySlot::HpUtility, HpUtility>();
    WorldParts::SetSystem<SystemSlot::CharacterUISystem, CharacterUISystem>();
    CombatLinks::SetHudBinder([](engine::SceneObject* uiView) { ObjectExtension::AddComponentTarget<CombatView>(uiView); });
    // The HUD listens on the touch surface's drag relay: the scripts' combat screen in the
    // normal mode (found), the HUD's own "sceneDown" in fast combat (got or added).
    CombatView::SetDragRelayBinder([](engine::SceneObject* node, bool add,
                                      const CombatView::PointerHandlers& handlers) -> engine::Component* {
        SceneDrag* drag = add ? ObjectExtension::AddComponentTarget<SceneDrag>(node) : node->GetComponent<SceneDrag>();
        // Reached with null when the node has no SceneDrag and none was asked for. No handler is
        // attached then, and the caller learns it from the null result.
        if (drag == nullptr) return nullptr;
        drag->pointerDrag.Add(handlers.drag);
        drag->pointerUp.Add(handlers.up);
        drag->pointerDown.Add(handlers.down);
        return drag;
    });
}

bool RegisterHudComponents() {
    bool ok = engine::ComponentRegistry::Register<CombatView>("CombatView");
    // Register stands left of && on purpose: with ok first, one failure would skip the remaining
    // registrations. This way each type is tried and ok still ends false if one failed.
    ok = engine::ComponentRegistry::Register<ChangeGunView>("ChangeGunView") && ok;
    ok = engine::ComponentRegistry::Register<PlayerInfoView>("PlayerInfoView") && ok;
    ok = engine::ComponentRegistry::Register<HpView>("HpView") && ok;
    ok = engine::ComponentRegistry::Register<LimitQueueMono>("LimitQueueMono") && ok;
    ok = engine::ComponentRegistry::Register<UIAnimationMono>("UIAnimationMono") && ok;
    ok = engine::ComponentRegistry::Register<EmptyRaycast>("EmptyRaycast") && ok;
    return ok;
}

}  // namespace ZanGame
