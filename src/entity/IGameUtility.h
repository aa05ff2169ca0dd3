#pragma once
// IGameUtility: the run's status and result, game over, revive, and the slowing and
// stopping of the world's time (the registry's GameUtility). Operations in slot order.

#include "engine/core/Event.h"
#include "entity/GameStatus.h"

namespace ZanGame {

class IGameUtility {
public:
    using GameEvent = engine::Event<EGameStatus, EGameResult>;

    virtual ~IGameUtility() = default;

    virtual EGameResult currentGameResult() const = 0;
    // Stores the result without any other effect.
    virtual void SetcurrentGameResult(EGameResult result) = 0;
    virtual EGameStatus currentGameStatus() const = 0;
    // Stores the status without any other effect.
    virtual void SetcurrentGameStatus(EGameStatus status) = 0;
    virtual void AddOnGame(GameEvent::Handler handler) = 0;
    virtual void RemoveOnGame(const GameEvent::Handler& handler) = 0;
    virtual bool isForbidPasue() const = 0;
    // True also brings the time scale back to 1 at once.
    virtual void SetisForbidPasue(bool forbid) = 0;
    // Refused for Start and InGame after GameOver; otherwise the status logic.
    virtual void SetGameStatus(EGameStatus status) = 0;
    virtual void SetGameResult(EGameResult result) = 0;
    virtual void GameOverLose() = 0;
    virtual void CharacterRevive() = 0;
    virtual void GameOverWin() = 0;
    virtual void SetGameResult(EGameResult result, EGameStatus status) = 0;
    virtual void CheckGameOver() = 0;
    virtual void GameCompleteStop() = 0;
    virtual void GamePause() = 0;
    virtual void GameRecover() = 0;
    virtual void CheckInGame(float duration) = 0;
    virtual void GamePause(float pauseTimeScale, float pauseTransitionTime) = 0;
    virtual void GameRecover(float pauseRecoverTime) = 0;
    virtual void SetTimeScale(float timeScale, float transitionTime) = 0;
};

}  // namespace ZanGame
