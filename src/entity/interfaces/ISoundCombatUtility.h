#pragma once
// ISoundCombatUtility: the registry's entry to the combat sound cues. Declared here with
// the operations the status rules call; the sound part completes it.

namespace ZanGame {

class ISoundCombatUtility {
public:
    virtual ~ISoundCombatUtility() = default;
    // The real utility plays the rider's hit cue.
    virtual void BeHit01() {}
    // The real utility plays the bike's explosion cue.
    virtual void MotoBomb() {}
};

}  // namespace ZanGame
