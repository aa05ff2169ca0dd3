#pragma once
// A LuaBehaviour that can also turn a screen point into a point of the canvas above it.
// Main thread only.

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "presentation/lua/LuaBehaviour.h"

namespace ZanGame {

class LuaView : public LuaBehaviour {
public:
    // The screen point as a local point (x, y, 0) of the rectangle of the nearest canvas
    // on this object or above it, seen through that canvas's camera; the screen point
    // itself (x, y, 0) when there is no such canvas, it has no camera, or the point
    // cannot be placed on its plane.
    engine::Vector3 GetUIScreenPoint(engine::Vector2 screenPoint) const;
};

ZAN_COMPONENT(LuaView, LuaBehaviour)

}  // namespace ZanGame
