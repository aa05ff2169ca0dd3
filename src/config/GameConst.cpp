/*
 * Gives the shared tuning pointer its single definition; it starts null.
 */
#include "config/GameConst.h"

namespace ZanGame {

std::shared_ptr<GameConstInfo> GameConst::gameConstInfo;

}  // namespace ZanGame
