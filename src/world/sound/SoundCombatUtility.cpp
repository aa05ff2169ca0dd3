/*
 * Turns combat events into calls to the sound player. The one-shot methods look up a cue name in
 * the tuning record through Cue and pass it to Play, which drops empty names, so a missing record
 * means silence instead of an error. CharacterSpeedSound takes a separate path: it loops, and it
 * keeps its audio channel between calls so that a change of speed replaces the sound already
 * running.
 */
#include "world/sound/SoundCombatUtility.h"

#include "config/GameConst.h"
#include "entity/IGameUtility.h"
#include "entity/UtilitiesGather.h"
#include "world/sound/SoundManager.h"

namespace ZanGame {

namespace {

// The tuning record's cue in that field, or "" without a record (plays nothing).
template <class Field>
std::string Cue(Field field) {
    // Field is a pointer to a member of the record, so one helper serves all the cue fields. The
    // record is read on each call and the name is returned as a copy.
    const auto& tuning = GameConst::gameConstInfo;
    return tuning ? (*tuning).*field : std::string();
}

}  // namespace

void SoundCombatUtility::Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) {
    // Kept for the game status the engine loop checks.
    utilitiesGather_ = std::move(utilitiesGather);
}

void SoundCombatUtility::Play(const std::string& cue) {
    if (cue.empty()) return;
    // The last argument is the loop flag: false here, true for the engine sound.
    SoundManager::Instance()->PlayVoiceSound(cue, false);
}

void SoundCombatUtility::BulletWithoutSound() { Play(Cue(&GameConstInfo::bulletWithoutSound)); }
void SoundCombatUtility::ShootSound() { Play(Cue(&GameConstInfo::shootSound)); }
void SoundCombatUtility::MonsterAttackSound() { Play(Cue(&GameConstInfo::monsterAttackSound)); }
void SoundCombatUtility::MonsterLargeDeadSound() { Play(Cue(&GameConstInfo::monsterLargeDeadSound)); }
void SoundCombatUtility::MonsterHeadShoot() { Play(Cue(&GameConstInfo::monsterHeadShotSound)); }
void SoundCombatUtility::MonsterSmallDeadSound() { Play(Cue(&GameConstInfo::monsterSmallDeadSound)); }
void SoundCombatUtility::MonsterColliderDeadSound() { Play(Cue(&GameConstInfo::monsterColliderDeadSound)); }
void SoundCombatUtility::CharacterColliderPropsSound() { Play(Cue(&GameConstInfo::characterColliderPropsSound)); }
void SoundCombatUtility::CharacterFlyRollSound() { Play(Cue(&GameConstInfo::characterFlyRollSound)); }
void SoundCombatUtility::CharacterShockWaveSound() { Play(Cue(&GameConstInfo::characterShockWaveSound)); }
void SoundCombatUtility::CharacterRollSound() { Play(Cue(&GameConstInfo::characterRollSound)); }
void SoundCombatUtility::PickUpMedicalSound() { Play(Cue(&GameConstInfo::characterPickUpMedicalSound)); }
void SoundCombatUtility::PickUpSpeedUpSound() { Play(Cue(&GameConstInfo::characterPickUpSpeedUpSound)); }
void SoundCombatUtility::GunEmptyBulletSound() { Play(Cue(&GameConstInfo::gunAmOutSound)); }

// Returns the index it settled on, so the caller can tell when its own ran off the list. With
// three cues, 2 plays the last one and returns 2, while 3 or -1 plays the first and returns 0.
// Without a record or cues nothing is played and 0 is returned.
std::int32_t SoundCombatUtility::PickUpBulletSound(std::int32_t index) {
    const auto& tuning = GameConst::gameConstInfo;
    if (!tuning) return 0;
    const auto& cues = tuning->characterPickUpBulletSound;
    // A negative index is as far off the list as one past its end.
    if (index < 0 || index >= static_cast<std::int32_t>(cues.size())) index = 0;
    if (!cues.empty()) Play(cues[static_cast<std::size_t>(index)]);
    return index;
}

void SoundCombatUtility::CharacterSpeedSound(ECharacterSpeedType speedType) {
    const auto& game = utilitiesGather_ ? utilitiesGather_->GameUtility() : nullptr;
    // After game over no engine loop is started or switched. Without a game utility the status is
    // unknown and the sound goes ahead.
    if (game && game->currentGameStatus() == EGameStatus::GameOver) return;
    std::string cue;
    switch (speedType) {
        case ECharacterSpeedType::Low: cue = Cue(&GameConstInfo::characterLowSpeedSound); break;
        case ECharacterSpeedType::Normal: cue = Cue(&GameConstInfo::characterNoramlSpeedSound); break;
        case ECharacterSpeedType::Height: cue = Cue(&GameConstInfo::characterHighSpeedSound); break;
    }
    SoundManager* sounds = SoundManager::Instance();
    // Reusing the held channel keeps the loops of two speeds from sounding together. When the
    // handle holds none, as on the first call, the player supplies one and it is kept.
    if (engine::AudioSource* channel = speedAudioSource_.Get()) {
        sounds->PlayVoiceSound(channel, cue, true);
    } else {
        speedAudioSource_ = sounds->PlayVoiceSound(cue, true);
    }
}

}  // namespace ZanGame
