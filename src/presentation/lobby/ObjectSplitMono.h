#pragma once
// ObjectSplitMono: a pre-broken showcase model (door, fence, monster) whose pieces hang
// still until released. On its first frame it gathers every active rigid body of its
// object and descendants and switches their gravity off; StartSplitMesh frees them: each
// piece moves one level up in the hierarchy and takes the given body's spin and its
// velocity times 1, 1.35 or 1.7 by piece index. A released model stays broken.

#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/physics/Rigidbody.h"

namespace ZanGame {

class ObjectSplitMono : public engine::ScriptComponent {
public:
    std::vector<engine::Handle<engine::Rigidbody>> rigidbodyList;

    void StartSplitMesh(engine::Rigidbody* mainRigidbody);
    void SetUseGravity(bool useGravity);

protected:
    void Start() override;
};
ZAN_COMPONENT(ObjectSplitMono, engine::ScriptComponent)

}  // namespace ZanGame
