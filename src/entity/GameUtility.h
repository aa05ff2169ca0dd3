#pragma once
// GameUtility: owns the run's status (UnStart -> Start -> InGame -> GameOver, InGame
// again only through a revive) and result, decides game over, revives, and slows or
// stops the world's time through the time-scale service.
//
// Every new status is told to the combat HUD with the current result (and raised on
// onGame); entering Start arms the entry delay (`delayInGame`), InGame starts the monster
// behaviours, GameOver slows (with a boss) or stops them. GameSystem counts the entry
// delay down; when it runs out the camera takes up its in-game mode (at once, or after
// the entry animation on an effect road), which sets InGame. Without a camera utility the
// run goes in game at once.

#include <memory>
#include <string_view>

#include "entity/IGameUtility.h"
#include "entity/IUtility.h"
#include "entity/UtilitiesGather.h"

namespace ZanGame {

class GameUtility final : public IGameUtility, public IUtility, public std::enable_shared_from_this<GameUtility> {
public:
    static constexpr std::string_view NAME = "GameUtility";

    // Result Normal, then the status logic with UnStart (the HUD hears it).
    GameUtility();

    EGameResult currentGameResult() const override { return currentGameResult_; }
    void SetcurrentGameResult(EGameResult result) override { currentGameResult_ = result; }
    EGameStatus currentGameStatus() const override { return currentGameStatus_; }
    void SetcurrentGameStatus(EGameStatus status) override { currentGameStatus_ = status; }
    void AddOnGame(GameEvent::Handler handler) override { onGame.Add(std::move(handler)); }
    void RemoveOnGame(const GameEvent::Handler& handler) override { onGame.Remove(handler); }
    bool isForbidPasue() const override { return isForbidPasue_; }
    void SetisForbidPasue(bool forbid) override;
    void SetGameStatus(EGameStatus status) override;
    void SetGameResult(EGameResult result) override { currentGameResult_ = result; }
    void GameOverLose() override;
    void CharacterRevive() override;
    void GameOverWin() override;
    void SetGameResult(EGameResult result, EGameStatus status) override;
    void CheckGameOver() override;
    void GameCompleteStop() override;
    void GamePause() override;
    void GameRecover() override;
    void CheckInGame(float duration) override;
    void GamePause(float pauseTimeScale, float pauseTransitionTime) override;
    void GameRecover(float pauseRecoverTime) override;
    void SetTimeScale(float timeScale, float transitionTime) override;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { this->utilitiesGather = std::move(utilitiesGather); }
    // Drops the registry and the event's subscribers.
    void UnInit() override;

    // Seconds of the entry delay left.
    float delayGameDuration() const { return delayGameDuration_; }

    std::shared_ptr<IUtilitiesGather> utilitiesGather;
    GameEvent onGame;

private:
    // Applies a status (nothing when it is the current one).
    void ApplyStatus(EGameStatus status);
    // Sets the sound player's volumes unless the player muted them.
    void SetVolumes(float volume);

    EGameStatus currentGameStatus_ = static_cast<EGameStatus>(0);
    EGameResult currentGameResult_ = EGameResult::Normal;
    float delayGameDuration_ = 0.0f;
    bool entryFired_ = false;
    bool isForbidPasue_ = false;
};

}  // namespace ZanGame
