#pragma once
// ISoundCombatUtility: the registry's entry to the combat sound cues. Each operation plays
// one cue once through the sound player (the engine loop keeps one looping channel); the
// cue names come from the tuning record or are fixed clip names. The operations do
// nothing until the sound part is in the world.

#include <cstdint>

#include "engine/core/Reflection.h"

namespace ZanGame {

// The bike's speed band, which picks the engine loop.
enum class ECharacterSpeedType : std::int32_t { Height = 0, Normal = 1, Low = 2 };
ZAN_ENUM(ECharacterSpeedType, Height, Normal, Low)

class ISoundCombatUtility {
public:
    virtual ~ISoundCombatUtility() = default;
    virtual void BulletWithoutSound() {}
    virtual void ShootSound() {}
    virtual void MonsterArriveTargetSound() {}
    virtual void StopMonsterArriveTargetSound() {}
    virtual void MonsterAttackSound() {}
    virtual void MonsterLargeDeadSound() {}
    virtual void MonsterHeadShoot() {}
    virtual void MonsterSmallDeadSound() {}
    virtual void MonsterColliderDeadSound() {}
    virtual void CharacterColliderPropsSound() {}
    virtual void CharacterFlyRollSound() {}
    virtual void CharacterShockWaveSound() {}
    virtual void CharacterRollSound() {}
    // Plays the cue at index of the pickup list (0 when the index is past its end) and
    // returns the index used.
    virtual std::int32_t PickUpBulletSound(std::int32_t index) {
        (void)index;
        return 0;
    }
    virtual void PickUpMedicalSound() {}
    virtual void PickUpSpeedUpSound() {}
    // The engine loop of the speed band, looping on one kept channel.
    virtual void CharacterSpeedSound(ECharacterSpeedType speedType) { (void)speedType; }
    virtual void GunEmptyBulletSound() {}
    virtual void Drift() {}
    virtual void MotoBomb() {}
    virtual void BeHit01() {}
    virtual void Reload() {}
    virtual void Boss2() {}
};

}  // namespace ZanGame
