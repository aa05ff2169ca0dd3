#pragma once
// IEquipmentUtility: the registry's entry to the pieces mounted on the bike. Declared
// here with the operations the timed effects call; the equipment part completes it.

#include <cstdint>

namespace ZanGame {

class IEquipmentUtility {
public:
    virtual ~IEquipmentUtility() = default;
    // The real utility gives the last rear jet's extra speed-up time in ms (0 without one).
    virtual std::int32_t speedDuration() const { return 0; }
    // The real utility tells whether an armour piece still absorbs damage.
    virtual bool isArmorDefense() const { return false; }
    virtual void SetisArmorDefense(bool value) { (void)value; }
    // The real utility gives the starting hit points of the last armour piece mounted.
    virtual std::int32_t maxArmorDefenseHp() const { return 0; }
    // The real utility takes the damage off the first armour piece and gives its hit points
    // left (0 or less once broken, when it clears isArmorDefense); without any armour
    // piece it gives 0 and leaves isArmorDefense as it was.
    virtual std::int32_t GetRemnantArmorDefense(float damage) {
        (void)damage;
        return 0;
    }
};

}  // namespace ZanGame
