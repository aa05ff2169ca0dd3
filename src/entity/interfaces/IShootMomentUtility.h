#pragma once
// IShootMomentUtility: the registry's entry to the shoot moments. Declared here with the
// operations the game status calls; the shoot-moment part completes it.

#include <cstdint>
#include <memory>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "entity/GameStatus.h"

namespace ZanGame {

class ShootMomentComponent;

class IShootMomentUtility {
public:
    virtual ~IShootMomentUtility() = default;
    // Arms the end countdown of the running shoot moment with that result.
    virtual void DelayGameOver(EGameResult result) = 0;
    // A boss was spawned in this run's shoot moment.
    virtual bool HasBoss() = 0;
    // The real utility starts the level's shoot moment (the bike met its marker).
    virtual void StartShootMoment(std::int32_t id) { (void)id; }
    // The real utility tells whether the shoot moment runs (status Run).
    virtual bool IsInGame() { return false; }
    // The real utility moves the reticle by a drag delta.
    virtual void ShootCollimation(const engine::Vector3& screenPoint, const engine::Vector2& delta) {
        (void)screenPoint;
        (void)delta;
    }
    // The real utility gives the screen point (pixels, z 0) of the current shoot-moment
    // gun's aim marker, projected by the rig's live camera.
    virtual engine::Vector3 GetCollimationScreenPoint() { return engine::Vector3(); }
    // The real utility gives the main bike's shoot-moment component (null before it exists).
    virtual std::shared_ptr<ShootMomentComponent> mainShootMoment() { return nullptr; }
    // The real utility revives the bike in the running shoot moment.
    virtual void CharacterRevive(const std::shared_ptr<ShootMomentComponent>& shootMoment) { (void)shootMoment; }
    // The real utility tells whether a shoot moment is starting or running.
    virtual bool IsShootMoment() { return false; }
};

}  // namespace ZanGame
