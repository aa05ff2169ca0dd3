/*
 * Reacts once to the character leaving the trigger: it sets the door body moving, passes that body
 * to each set of pieces as the source of motion, and then starts the battle. A missing door body
 * skips the burst but not the battle.
 */
#include "presentation/lobby/DoorBreakCheck.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

namespace ZanGame {

namespace {

constexpr float kMonsterSpeeds[3] = {4.0f, 8.0f, 12.0f};

}  // namespace

void DoorBreakCheck::Awake() { meshSplitMono = GetComponentInChildren<ObjectSplitMono>(); }

void DoorBreakCheck::OnTriggerExit(engine::Collider* other) {
    if (other == nullptr || !other->CompareTag(kCharacterTag) || isEnter) return;
    engine::Rigidbody* door = rigidbody.Get();
    if (door == nullptr) {
        engine::Log::Error("DoorBreakCheck '{0}': no door body; the pieces stay", Name());
    } else {
        door->SetVelocity(engine::Vector3{3.0f, 0.0f, 0.0f});
        door->SetIsKinematic(false);
        if (ObjectSplitMono* pieces = meshSplitMono.Get()) pieces->StartSplitMesh(door);
        if (ObjectSplitMono* fence = fenseMeshMono.Get()) fence->StartSplitMesh(door);
        for (size_t i = 0; i < monsterSplitMonoList.size(); ++i) {
            ObjectSplitMono* monster = monsterSplitMonoList[i].Get();
            // Set before each burst because the pieces are handed the door itself. Indexes 0, 1,
            // 2, 3 give 4, 8, 12, 4.
            door->SetVelocity(engine::Vector3{kMonsterSpeeds[i % 3], 0.0f, 0.0f});
            if (monster != nullptr) monster->StartSplitMesh(door);
        }
    }
    if (onStartBattle) onStartBattle();
    isEnter = true;
}

}  // namespace ZanGame
