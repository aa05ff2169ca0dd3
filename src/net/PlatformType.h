#pragma once
// The login platform kind, sent as the authentication request's `kind`.

#include "engine/core/Reflection.h"

namespace ZanGame {

enum class PlatformType : int { Local = 0, Facebook = 1, Google = 2 };
ZAN_ENUM(PlatformType, Local, Facebook, Google)

}  // namespace ZanGame
