#pragma once
// IMonsterAttackUtility: the registry's entry to monster attacks. Declared here with the
// operations the timed effects call; the monster attack part completes it.

#include <memory>

namespace ZanGame {

class StatusComponent;

class IMonsterAttackUtility {
public:
    virtual ~IMonsterAttackUtility() = default;
    // The real utility answers whether the status's entity has an enabled
    // MonsterAttackComponent.
    virtual bool HasMonsterAttack(const std::shared_ptr<StatusComponent>& status) {
        (void)status;
        return false;
    }
    // The real utility sets isNeuroVirus of the status's MonsterAttackComponent (a monster
    // set so attacks the nearest other monster).
    virtual void SetNeuroVirus(const std::shared_ptr<StatusComponent>& status, bool isNeuroVirus) {
        (void)status;
        (void)isNeuroVirus;
    }
};

}  // namespace ZanGame
