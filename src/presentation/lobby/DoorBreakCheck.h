#pragma once
// DoorBreakCheck: the trigger volume of the showcase door. When the bike (a collider
// tagged "Character") leaves it, the door body is thrown, the door's, the fence's and
// the monsters' pre-broken models burst with its motion (the monsters at 4, 8 or 12
// units per second along x by list index), and onStartBattle runs. It fires once until
// the next launch re-arms it (isEnter false).

#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/physics/Rigidbody.h"
#include "presentation/lobby/ObjectSplitMono.h"

namespace ZanGame {

class DoorBreakCheck : public engine::ScriptComponent {
public:
    static constexpr const char* kCharacterTag = "Character";

    engine::Handle<engine::Rigidbody> rigidbody;
    // The door's pieces: the first ObjectSplitMono on or below this object, found at creation.
    engine::Handle<ObjectSplitMono> meshSplitMono;
    engine::Handle<ObjectSplitMono> fenseMeshMono;
    std::vector<engine::Handle<ObjectSplitMono>> monsterSplitMonoList;
    std::function<void()> onStartBattle;
    bool isEnter = false;

    void OnTriggerExit(engine::Collider* other) override;

protected:
    void Awake() override;
};
ZAN_COMPONENT(DoorBreakCheck, engine::ScriptComponent, rigidbody, fenseMeshMono, monsterSplitMonoList)

}  // namespace ZanGame
