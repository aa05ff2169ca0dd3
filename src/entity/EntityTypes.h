#pragma once
// The life states of an entity and of a combat run's actors.

#include <cstdint>

#include "engine/core/Reflection.h"

namespace ZanGame {

// Alive while in play; Dead once killed (removal pending: the owning system marks it
// Destroyed on its next pass); Destroyed once torn down (the world drops it at its next
// update step); Pause while it sits out of most updates (it still counts as alive).
enum class EEntityStatusType : std::int32_t { Alive = 0, Dead = 1, Destroyed = 2, Pause = 3 };
ZAN_ENUM(EEntityStatusType, Alive, Dead, Destroyed, Pause)

}  // namespace ZanGame
