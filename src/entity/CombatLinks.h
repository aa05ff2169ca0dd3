#pragma once
// What the combat host and the game status reach above the entity framework: the combat
// HUD, the application object's lobby 3D layer and the sound player. Each of those parts
// installs its hook at start-up; without a hook the host carries on without that part.
//
//     CombatLinks::SetHudBinder([](engine::SceneObject* uiView) { ... get or add the CombatView ... });
//     CombatLinks::SetHudView(view);            // the HUD view registers itself when it is made
//     if (ICombatView* hud = CombatLinks::HudView()) hud->OnGame(status, result);
//
// Main thread only.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "entity/GameStatus.h"

namespace ZanGame {

// The combat HUD as the game status sees it.
class ICombatView {
public:
    virtual ~ICombatView() = default;
    // Every new game status with the current result.
    virtual void OnGame(EGameStatus status, EGameResult result) = 0;
};

class CombatLinks {
public:
    // Gives the HUD's "UIView" object its view component when it has none.
    using HudBinder = std::function<void(engine::SceneObject* uiView)>;
    using Action = std::function<void()>;
    using VolumeSetter = std::function<void(float volume)>;

    static void SetHudBinder(HudBinder binder);
    static void BindHud(engine::SceneObject* uiView);

    // The HUD view registered last (a component that is an ICombatView), or null once it
    // is gone or cleared.
    static void SetHudView(engine::Component* view);
    static ICombatView* HudView();
    static engine::Component* HudViewComponent();
    // The registered HUD view as one of its view interfaces (entity/HudViews.h), or null
    // when there is no view or it lacks that part.
    template <class View>
    static View* HudViewAs() {
        return dynamic_cast<View*>(HudViewComponent());
    }
    static void ClearHudView();

    // Deactivates the application object's lobby 3D layer (its UI3DPanel object and
    // UI3DCamera).
    static void SetLobby3DHider(Action hide);
    static void HideLobby3D();

    // The sound player's music and sound-effect volumes.
    static void SetVolumeSetters(VolumeSetter music, VolumeSetter voice);
    static void SetMusicVolume(float volume);
    static void SetVoiceVolume(float volume);

    // Every hook and the view back to none (tests).
    static void Reset();
};

}  // namespace ZanGame
