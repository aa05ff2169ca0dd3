#pragma once
// SoundCombatUtility: the combat sound cues of a run. Each cue plays once, not looping,
// through the sound player; the engine loop plays looping on one channel that the utility
// takes the first time and reuses. Cue names come from the tuning record or are fixed
// clip names.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "entity/IUtility.h"
#include "entity/interfaces/ISoundCombatUtility.h"

namespace ZanGame {

class SoundCombatUtility final : public ISoundCombatUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "SoundCombatUtility";

    void BulletWithoutSound() override;
    void ShootSound() override;
    void MonsterArriveTargetSound() override {}
    void StopMonsterArriveTargetSound() override {}
    void MonsterAttackSound() override;
    void MonsterLargeDeadSound() override;
    void MonsterHeadShoot() override;
    void MonsterSmallDeadSound() override;
    void MonsterColliderDeadSound() override;
    void CharacterColliderPropsSound() override;
    void CharacterFlyRollSound() override;
    void CharacterShockWaveSound() override;
    void CharacterRollSound() override;
    std::int32_t PickUpBulletSound(std::int32_t index) override;
    void PickUpMedicalSound() override;
    void PickUpSpeedUpSound() override;
    void CharacterSpeedSound(ECharacterSpeedType speedType) override;
    void GunEmptyBulletSound() override;
    void Drift() override {}
    void MotoBomb() override { Play("MotoBomb"); }
    void BeHit01() override { Play("BeHit01"); }
    void Reload() override { Play("Reload"); }
    void Boss2() override { Play("Boss2"); }

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override;
    void UnInit() override {}

    // Cues without a caller.
    void BeHit02() { Play("BeHit02"); }
    void HitZob01() { Play("HitZob01"); }
    void HitZob02() { Play("HitZob02"); }
    void Bird() { Play("Bird"); }
    void Boss() { Play("Boss"); }
    void SkillSlot() { Play("SkillSlot"); }
    void SOS() { Play("SOS"); }
    void Upgrade() { Play("Upgrade"); }
    void Compose() { Play("Compose"); }
    void Unlock() { Play("Unlock"); }

    engine::AudioSource* speedAudioSource() const { return speedAudioSource_.Get(); }

private:
    static void Play(const std::string& cue);

    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    engine::Handle<engine::AudioSource> speedAudioSource_;
};

}  // namespace ZanGame
