#pragma once
// The statuses and results of a combat run.

#include <cstdint>

#include "engine/core/Reflection.h"

namespace ZanGame {

// UnStart while the world is built, Start from the start of gameplay until the entry delay
// has run out and the camera is in its in-game mode, InGame while the player plays,
// GameOver once the run is won or lost (a revive returns it to InGame).
enum class EGameStatus : std::int32_t { UnStart = 1, Start = 2, InGame = 3, GameOver = 4 };
ZAN_ENUM(EGameStatus, UnStart, Start, InGame, GameOver)

enum class EGameResult : std::int32_t { Normal = 1, Win = 2, Lose = 3 };
ZAN_ENUM(EGameResult, Normal, Win, Lose)

}  // namespace ZanGame
