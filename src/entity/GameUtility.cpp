/*
 * Runs the status machine of a combat run and its pauses. ApplyStatus acts on the other utilities
 * for a new status, then tells the HUD and the onGame subscribers; a result is stored beforehand
 * so that both receive it. CheckInGame moves the run on from Start, CheckGameOver ends it when the
 * team is dead, and CharacterRevive brings it back. Pausing and recovering go to TimeService and
 * the sound volumes, and the forbid flag blocks them.
 */
#include "entity/GameUtility.h"

#include "base/TimeService.h"
#include "config/GameConst.h"
#include "engine/device/DeviceServices.h"
#include "entity/CombatLinks.h"
#include "entity/GameplayService.h"
#include "entity/StatusComponent.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/IBehaviorUtility.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/IShootMomentUtility.h"
#include "entity/interfaces/IStatusUtility.h"

namespace ZanGame {

namespace {

const GameConstInfo* Tuning() { return GameConst::gameConstInfo.get(); }

// The player's switch under a preference key: 1 means muted.
bool Muted(const std::string& key) {
    // Without a key there is no preference to read, so the channel counts as not muted and its
    // volume is set.
    if (key.empty()) return false;
    engine::DeviceServices* device = engine::DeviceServices::Current();
    return device != nullptr && device->Prefs().GetInt(key) == 1;
}

GameplayService* Host() { return GameplayService::Instance(); }

}  // namespace

GameUtility::GameUtility() {
    currentGameResult_ = EGameResult::Normal;
    // The status starts as 0, which is no enumerator, so UnStart differs from it and ApplyStatus
    // does not return early. No registry is set and weak_from_this() is still empty here, so only
    // the HUD can hear of it.
    ApplyStatus(EGameStatus::UnStart);
}

void GameUtility::UnInit() {
    utilitiesGather.reset();
    onGame.Clear();
}

void GameUtility::SetGameStatus(EGameStatus status) {
    // A finished run cannot be restarted from here: a late Start or InGame, such as the camera
    // finishing its entry after the team died, is dropped. CharacterRevive gets past this by
    // calling ApplyStatus itself.
    if ((status == EGameStatus::Start || status == EGameStatus::InGame) && currentGameStatus_ == EGameStatus::GameOver) {
        return;
    }
    ApplyStatus(status);
}

void GameUtility::SetGameResult(EGameResult result, EGameStatus status) {
    currentGameResult_ = result;
    SetGameStatus(status);
}

void GameUtility::GameOverWin() {
    currentGameResult_ = EGameResult::Win;
    ApplyStatus(EGameStatus::GameOver);
}

void GameUtility::GameOverLose() {
    currentGameResult_ = EGameResult::Lose;
    ApplyStatus(EGameStatus::GameOver);
}

void GameUtility::ApplyStatus(EGameStatus status) {
    if (status == currentGameStatus_) return;
    // The HUD and the scripts it calls may end the run: keep this utility and the
    // registry alive until the status logic is done.
    std::shared_ptr<GameUtility> self = weak_from_this().lock();
    std::shared_ptr<IUtilitiesGather> gather = utilitiesGather;
    // Written before the side effects, so a nested call asking for the same status returns at once
    // and code reading the status sees the new one.
    currentGameStatus_ = status;
    switch (status) {
        case EGameStatus::Start: {
            const GameConstInfo* tuning = Tuning();
            // Converted to seconds, the unit CheckInGame subtracts. Clearing entryFired_ below
            // re-arms CheckInGame for this start.
            delayGameDuration_ = static_cast<float>(tuning ? tuning->delayInGame : 0) * GameConst::TO_SECOND;
            entryFired_ = false;
            break;
        }
        case EGameStatus::InGame:
            if (gather) {
                if (const auto& behavior = gather->BehaviorUtility()) behavior->StartAllBehavior();
            }
            break;
        case EGameStatus::GameOver:
            if (gather) {
                const auto& shootMoment = gather->ShootMomentUtility();
                const bool boss = shootMoment && shootMoment->HasBoss();
                if (const auto& behavior = gather->BehaviorUtility()) {
                    if (boss) {
                        behavior->SlowAllBehavior();
                    } else {
                        behavior->StopAllBehavior();
                    }
                }
            }
            break;
        case EGameStatus::UnStart:
            break;
    }
    if (ICombatView* hud = CombatLinks::HudView()) hud->OnGame(status, currentGameResult_);
    onGame.Raise(status, currentGameResult_);
}

void GameUtility::CheckInGame(float duration) {
    // Fires once per Start: the status stays Start until the camera reaches its in-game mode, so
    // GameSystem keeps calling and must not start the camera again. With 0.05 s left, steps of
    // 0.02 s leave 0.03, then 0.01, and the third call fires.
    if (entryFired_) return;
    delayGameDuration_ -= duration;
    if (delayGameDuration_ > 0.0f) return;
    delayGameDuration_ = 0.0f;
    entryFired_ = true;
    std::shared_ptr<GameUtility> self = weak_from_this().lock();
    std::shared_ptr<IUtilitiesGather> gather = utilitiesGather;
    const auto camera = gather ? gather->CameraUtility() : nullptr;
    if (!camera) {
        // No camera rig to take up its in-game mode: the run goes in game at once.
        SetGameStatus(EGameStatus::InGame);
        return;
    }
    GameplayService* host = Host();
    if (host != nullptr && host->isEffectRoad) {
        camera->StartEntryCamera(camera->mainCamera());
    } else {
        camera->StartInGameCamera(camera->mainCamera());
    }
}

void GameUtility::CheckGameOver() {
    std::shared_ptr<GameUtility> self = weak_from_this().lock();
    std::shared_ptr<IUtilitiesGather> gather = utilitiesGather;
    GameplayService* host = Host();
    const auto attributes = gather ? gather->AttributeUtility() : nullptr;
    if (host != nullptr) {
        // One living fighter is enough to return. With no host or an empty team nothing returns
        // here, and the run goes on to be lost.
        for (const auto& status : host->characterTeam) {
            if (!status) continue;
            // Without the attribute utility a fighter's HP cannot be read: it counts as alive.
            if (!attributes || attributes->GetHp(status->attribute) > 0.0f) return;
        }
    }
    const auto camera = gather ? gather->CameraUtility() : nullptr;
    if (camera && camera->CheckIsShootMoment()) {
        if (const auto& shootMoment = gather->ShootMomentUtility()) shootMoment->DelayGameOver(EGameResult::Lose);
        return;
    }
    currentGameResult_ = EGameResult::Lose;
    ApplyStatus(EGameStatus::GameOver);
}

void GameUtility::CharacterRevive() {
    std::shared_ptr<GameUtility> self = weak_from_this().lock();
    std::shared_ptr<IUtilitiesGather> gather = utilitiesGather;
    currentGameResult_ = EGameResult::Normal;
    // ApplyStatus restarts the monster behaviours before the main character is revived below.
    ApplyStatus(EGameStatus::InGame);
    gather = utilitiesGather;  // the run may have ended meanwhile
    GameplayService* host = Host();
    if (gather && host != nullptr) {
        if (const auto& status = gather->StatusUtility()) status->CharacterRevive(host->mainCharacter);
    }
}

void GameUtility::GamePause() {
    const GameConstInfo* tuning = Tuning();
    GamePause(tuning ? tuning->pauseTimeScale : 0.0f,
              static_cast<float>(tuning ? tuning->pauseTransitionTime : 0) * GameConst::TO_SECOND);
}

void GameUtility::GamePause(float pauseTimeScale, float pauseTransitionTime) {
    if (isForbidPasue_) return;
    if (TimeService* time = TimeService::Instance()) time->Pause(pauseTimeScale, pauseTransitionTime);
    const GameConstInfo* tuning = Tuning();
    SetVolumes(tuning ? tuning->pauseMusicVolume : 0.0f);
}

void GameUtility::GameRecover() {
    const GameConstInfo* tuning = Tuning();
    GameRecover(static_cast<float>(tuning ? tuning->pauseRecoverTime : 0) * GameConst::TO_SECOND);
}

void GameUtility::GameRecover(float pauseRecoverTime) {
    if (isForbidPasue_) return;
    if (TimeService* time = TimeService::Instance()) time->Recover(pauseRecoverTime);
    SetVolumes(1.0f);
}

void GameUtility::SetVolumes(float volume) {
    const GameConstInfo* tuning = Tuning();
    if (!Muted(tuning ? tuning->musicSettingKey : std::string())) CombatLinks::SetMusicVolume(volume);
    if (!Muted(tuning ? tuning->voiceSettingKey : std::string())) CombatLinks::SetVoiceVolume(volume);
}

void GameUtility::SetTimeScale(float timeScale, float transitionTime) {
    // An exact comparison: only 1.0 counts as recovery. Other scales, 0.99 and 2.0 included, go
    // through GamePause and set the pause volume.
    if (timeScale == 1.0f) {
        GameRecover(transitionTime);
    } else {
        GamePause(timeScale, transitionTime);
    }
}

void GameUtility::GameCompleteStop() {
    if (isForbidPasue_) return;
    // Zero scale with zero transition stops time at once; unlike GamePause, this leaves the
    // volumes alone.
    if (TimeService* time = TimeService::Instance()) time->Pause(0.0f, 0.0f);
}

void GameUtility::SetisForbidPasue(bool forbid) {
    isForbidPasue_ = forbid;
    if (forbid) {
        // TimeService is called directly because GameRecover would now return on the flag just
        // set. The zero transition ends a running pause at once.
        if (TimeService* time = TimeService::Instance()) time->Recover(0.0f);
    }
}

}  // namespace ZanGame
