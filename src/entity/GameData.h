#pragma once
// GameData: the input of an entity creator. Each creator takes its own subclass with
// further fields and says in which space it places the new scene object.

#include <cstdint>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"

namespace ZanGame {

class GameData {
public:
    virtual ~GameData() = default;

    std::int32_t id = 0;      // the configuration record of the thing to create
    std::int32_t growId = 0;  // monsters: their growth record (MonsterGrowInfo)
    engine::Handle<engine::Transform> parentTransform;  // parent of the new scene object, or none
    engine::Vector3 position;  // where the creator places it
    engine::Vector3 euler;     // Euler angles in degrees
};

}  // namespace ZanGame
