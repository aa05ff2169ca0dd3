#pragma once
// IMonsterMoveUtility: the registry's entry to monster movement. Declared here with the
// operations the timed effects call; the monster movement part completes it.

#include <cstdint>
#include <memory>

namespace ZanGame {

class StatusComponent;

class IMonsterMoveUtility {
public:
    virtual ~IMonsterMoveUtility() = default;
    // The real utility knocks back the MonsterMoveComponent of the status's entity with
    // the repel record param; false when it has none.
    virtual bool MonsterRepel(const std::shared_ptr<StatusComponent>& status, std::int32_t param) {
        (void)status;
        (void)param;
        return false;
    }
    // The real utility turns the MonsterMoveComponent of the status's entity to its own
    // current position at once (MonsterLockTarget(move, position, 0)).
    virtual void MonsterLockCurrentPosition(const std::shared_ptr<StatusComponent>& status) { (void)status; }
};

}  // namespace ZanGame
