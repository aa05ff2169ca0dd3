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
};

}  // namespace ZanGame
