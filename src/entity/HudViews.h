#pragma once
// The combat HUD as gameplay sees it: small view interfaces that the HUD's view
// component (the one registered in CombatLinks) implements. The bike, the riders, the
// guns, the shoot moment, the monsters and the camera rig reach the HUD only through
// these, so nothing below the presentation layer includes HUD code:
//
//     if (auto* hit = CombatLinks::HudViewAs<ICharacterHitView>()) hit->ShowCharacterHitEffect();
//
// Without a registered view (or a view without that part) the caller shows nothing.
// Main thread only.

#include <memory>

namespace ZanGame {

struct DefaultGunInfo;
class GunComponent;

// The red flash for a hit the bike took and survived.
class ICharacterHitView {
public:
    virtual ~ICharacterHitView() = default;
    // Shows the pooled "characterHit" flash (one at a time, for 2 s).
    virtual void ShowCharacterHitEffect() = 0;
};

// The flashes of a monster's strike or a chaser's bite on a living rider.
class IMonsterAttackView {
public:
    virtual ~IMonsterAttackView() = default;
    // One pooled flash at a random screen position (at most 5 at once, 1 s each).
    virtual void ShowMonsterAttackEffect() = 0;
};

// The gun's aim reticle and its reload (charge) bar.
class ICollimationView {
public:
    virtual ~ICollimationView() = default;
    // Takes a pooled instance of the gun's reticle template; nothing while one is shown.
    virtual void ShowCollimation(const std::shared_ptr<DefaultGunInfo>& gunInfo) = 0;
    // Gives the reticle back to the pool; nothing without a shown reticle.
    virtual void HideCollimation() = 0;
    // Plays the reticle's shot animation (clears a stop request).
    virtual void CollimationPlay() = 0;
    // Asks the shot animation to stop at its last frame once the clip is within 0.02 s of its end.
    virtual void CollimationStop() = 0;
    // Hides the reticle frame and fills the "progress" image over duration seconds.
    virtual void HideCollimationFrame(float duration) = 0;
    // Shows the frame again and hides the "progress" image (resets the reload progress).
    virtual void ShowCollimationFrame() = 0;
};

// The shoot moment's gun switch panel (native in fast combat, else the scripts' one).
class IChangeGunView {
public:
    virtual ~IChangeGunView() = default;
    virtual void ShowChangeGunView(const std::shared_ptr<GunComponent>& selectGunInfo,
                                   const std::shared_ptr<GunComponent>& defaultGunInfo) = 0;
    virtual void HideChangeGunView() = 0;
    // Picks the gun slot that still holds bullets and selects it as a tap would.
    virtual void AutoChangeGun() = 0;
};

// The primary pointer's state, for hold-to-fire.
class IPointerStateView {
public:
    virtual ~IPointerStateView() = default;
    // Whether the primary pointer (mouse button 0 or a touch) is held now.
    virtual bool isMouseDown() const = 0;
};

}  // namespace ZanGame
