#pragma once
// IStatusUtility: the registry's entry to the fighters' HP, death and revive. Declared
// here with the operations the combat host and the game status call; the status part
// completes it.

#include <memory>

namespace ZanGame {

class StatusComponent;

class IStatusUtility {
public:
    virtual ~IStatusUtility() = default;
    // Refreshes the rider's HP displays and counters from a Blue status.
    virtual void UpdateCharacterHp(std::shared_ptr<StatusComponent> target) = 0;
    // Revives the main bike.
    virtual void CharacterRevive(std::shared_ptr<StatusComponent> status) = 0;
};

}  // namespace ZanGame
