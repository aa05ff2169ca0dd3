#pragma once
// IRoleUtility: the registry's entry to the riders and their guns. Declared here with the
// operations the skills call; the rider part completes it.

#include <memory>

namespace ZanGame {

class GunComponent;

class IRoleUtility {
public:
    virtual ~IRoleUtility() = default;
    // The real utility gives the selected shoot-moment gun of the main bike's current rider.
    virtual std::shared_ptr<GunComponent> GetShootMomentCurrentGun() { return nullptr; }
    // The real utility makes the main rider's shoot-moment gun of that index the current
    // one (the HUD's gun switch).
    virtual void ShootMomentSelectGun(int index) { (void)index; }
    // The real utility gives the index of that gun among the main rider's shoot-moment
    // guns, -1 when it is not one of them; the HUD's gun switch keeps each slot's index.
    virtual int GetShootMomentGunIndex(const std::shared_ptr<GunComponent>& gun) {
        (void)gun;
        return -1;
    }
};

}  // namespace ZanGame
