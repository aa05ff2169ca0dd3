#pragma once
// ICharacterUtility: the registry's entry to the player's bike. Declared here with the
// operation the combat host calls; the bike part completes it.

#include <cstdint>
#include <memory>
#include <vector>

namespace ZanGame {

class GunComponent;
class StatusComponent;
class AttributeComponent;

class ICharacterUtility {
public:
    virtual ~ICharacterUtility() = default;
    // Spawns the bike of that CharacterInfo id with its rider, guns and camera rig.
    virtual void StartSpawnCharacter(std::int32_t id) = 0;
    // The real utility shows the bike's speed-up particle for duration ms.
    virtual void SpeedUpEffect(std::int32_t duration) { (void)duration; }
    // The real utility lists every gun of every rider of the bike with that status, each
    // rider's road guns then its shoot-moment guns; empty for a status that is no bike.
    virtual std::vector<std::shared_ptr<GunComponent>> GetRiderGuns(const std::shared_ptr<StatusComponent>& status) {
        (void)status;
        return {};
    }
    // The real utility shakes the camera and flashes the HUD for a hit the bike survived.
    virtual void CharacterInjured() {}
    // The real utility brings the bike's smoke up to date with its HP fraction.
    virtual void CheckHpSmoking(const std::shared_ptr<AttributeComponent>& attribute) { (void)attribute; }
    // The real utility gives the first index whose threshold the HP fraction reaches (0 when none).
    virtual std::int32_t CheckHpAddAttribute(const std::shared_ptr<AttributeComponent>& attribute,
                                             const std::vector<float>& conditions) {
        (void)attribute;
        (void)conditions;
        return 0;
    }
    // The real utility runs the death sequence of the bike with that status.
    virtual void CharacterDead(const std::shared_ptr<StatusComponent>& status) { (void)status; }
    // The real utility revives the bike with that status.
    virtual void CharacterRevive(const std::shared_ptr<StatusComponent>& status) { (void)status; }
};

}  // namespace ZanGame
