#pragma once
// ICharacterUtility: the registry's entry to the player's bike. Declared here with the
// operation the combat host calls; the bike part completes it.

#include <cstdint>

namespace ZanGame {

class ICharacterUtility {
public:
    virtual ~ICharacterUtility() = default;
    // Spawns the bike of that CharacterInfo id with its rider, guns and camera rig.
    virtual void StartSpawnCharacter(std::int32_t id) = 0;
};

}  // namespace ZanGame
