#pragma once
// EmptyRaycast: a UI graphic that draws nothing (its mesh is always empty) but stays a
// raycast target, so a transparent touch surface still receives pointer events.

#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"

namespace ZanGame {

class EmptyRaycast : public engine::Graphic {
protected:
    void OnPopulateMesh(engine::VertexHelper& mesh) override { mesh.Clear(); }
};

ZAN_COMPONENT(EmptyRaycast, engine::Graphic)

}  // namespace ZanGame
