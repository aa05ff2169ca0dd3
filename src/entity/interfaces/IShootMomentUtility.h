#pragma once
// IShootMomentUtility: the registry's entry to the shoot moments. Declared here with the
// operations the game status calls; the shoot-moment part completes it.

#include "entity/GameStatus.h"

namespace ZanGame {

class IShootMomentUtility {
public:
    virtual ~IShootMomentUtility() = default;
    // Arms the end countdown of the running shoot moment with that result.
    virtual void DelayGameOver(EGameResult result) = 0;
    // A boss was spawned in this run's shoot moment.
    virtual bool HasBoss() = 0;
};

}  // namespace ZanGame
