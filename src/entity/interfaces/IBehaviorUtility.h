#pragma once
// IBehaviorUtility: the registry's entry to the monsters' behaviour timelines. Declared
// here with the operations the game status calls; the behaviour part completes it.

namespace ZanGame {

class IBehaviorUtility {
public:
    virtual ~IBehaviorUtility() = default;
    // Starts every valid monster behaviour (the run goes in game).
    virtual void StartAllBehavior() = 0;
    // Stops every valid monster behaviour (game over without a boss).
    virtual void StopAllBehavior() = 0;
    // Makes every monster fall back (game over with a boss).
    virtual void SlowAllBehavior() = 0;
};

}  // namespace ZanGame
