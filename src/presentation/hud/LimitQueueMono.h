#pragma once
// LimitQueueMono: the host of one kind of pop-up flash. It bounds how many flashes are
// counted at once (the oldest gives way), places each new one at a random anchored
// position within its limits and hands it its show time. Flashes come from the shared
// pool (the template `prefab` in the Combat folder) under the host's node.
//
//     queue->prefab = "monsterAttack";
//     queue->maxCount = 5;
//     queue->randomLimitX = {-200, 200};
//     queue->Show();
//
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector2.h"
#include "presentation/hud/UIAnimationMono.h"

namespace ZanGame {

class LimitQueueMono : public engine::ScriptComponent {
public:
    // The flashes counted now, oldest first.
    std::vector<engine::Handle<UIAnimationMono>> uIAnimationMonos;
    // The most flashes counted at once (values below 1 count as 1).
    int maxCount = 5;
    std::string prefab;
    // (minimum, maximum) of the flash's anchored x and y, both ends included.
    engine::Vector2 randomLimitX;
    engine::Vector2 randomLimitY;
    // While one flash is counted, further requests are ignored.
    bool isOnly = false;
    float showDuration = 0.0f;
    bool isRecycle = false;

    // Shows one more flash.
    void Show();
    // A flash's show time ran out: it is no longer counted.
    void HideCallBack(UIAnimationMono* mono);

    // Flashes counted now (ones destroyed meanwhile are dropped first).
    int Count();
};

ZAN_COMPONENT(LimitQueueMono, engine::ScriptComponent, maxCount, prefab, randomLimitX, randomLimitY, isOnly,
              showDuration, isRecycle)

}  // namespace ZanGame
