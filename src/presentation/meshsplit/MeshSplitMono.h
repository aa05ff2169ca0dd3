#pragma once
// MeshSplitMono: the scattering of a dead monster's pre-split body. The body template's
// pieces are child objects with rigid bodies (gravity off) and box colliders.
// StartSplitMesh throws them, one per frame, with velocities that walk randomly from the
// death force through the record's ranges and random spins, later adds a steady vertical
// velocity change per physics step, plays the "monsterCutMesh" effect on the body, and,
// in a shoot moment, shrinks the pieces' box colliders a little later. When the pool
// deactivates the body, every piece is put back still at its recorded pose with its
// collider sizes as they were.
//
//     auto* split = ObjectExtension::AddComponentTarget<MeshSplitMono>(body);
//     split->StartSplitMesh(monster->deadRelativeForce, store->GetData<MeshSplitInfo>(info->meshSplitId));
//
// Random draws use the engine's global generator. Main thread only.

#include <memory>
#include <utility>
#include <vector>

#include "config/RecordsMonster.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace ZanGame {

class MeshSplitMono : public engine::ScriptComponent {
public:
    static constexpr const char* kCutEffect = "monsterCutMesh";
    static constexpr float kReduceColliderDelay = 0.3f;
    static constexpr float kReduceColliderScale = 0.1f;

    std::vector<engine::Handle<engine::Rigidbody>> rigidbodyList;
    engine::Vector3 relativeTorque;
    engine::Vector3 relativeForce;
    std::vector<float> forceX;
    std::vector<float> forceY;
    std::vector<float> forceZ;
    std::vector<float> forceTorque;
    float forceSeconds = 0.0f;
    float dorpForce = 0.0f;
    std::vector<engine::Vector3> defaultPos;
    std::vector<engine::Vector3> defaultAngles;
    int length = 0;
    bool isDropForce = false;

    // Throws the pieces with the death force and the record's ranges (logged and
    // ignored without a record).
    void StartSplitMesh(engine::Vector3 relativeForce, const std::shared_ptr<MeshSplitInfo>& meshSplitInfo);
    // Every box collider on the body and its active descendants to a tenth of its size.
    void OnWaitReduceCollider();

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    engine::Routine WaitFrame();
    // The recorded pose and collider sizes, taken once.
    void Record();

    bool recorded_ = false;
    std::vector<std::pair<engine::Handle<engine::BoxCollider>, engine::Vector3>> defaultBoxSizes_;
};
ZAN_COMPONENT(MeshSplitMono, engine::ScriptComponent)

}  // namespace ZanGame
