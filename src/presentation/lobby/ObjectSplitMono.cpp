/*
 * Keeps the pieces of a broken model floating and releases them on request. Start fills
 * rigidbodyList, which the other two methods walk, so it has to run before a split. Handles whose
 * body is gone are skipped.
 */
#include "presentation/lobby/ObjectSplitMono.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace ZanGame {

namespace {

constexpr float kPieceFactors[3] = {1.0f, 1.35f, 1.7f};

}  // namespace

void ObjectSplitMono::Start() {
    rigidbodyList.clear();
    for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(false)) rigidbodyList.emplace_back(body);
    SetUseGravity(false);
}

void ObjectSplitMono::SetUseGravity(bool useGravity) {
    for (const engine::Handle<engine::Rigidbody>& h : rigidbodyList) {
        if (engine::Rigidbody* body = h.Get()) body->SetUseGravity(useGravity);
    }
}

void ObjectSplitMono::StartSplitMesh(engine::Rigidbody* mainRigidbody) {
    if (mainRigidbody == nullptr) {
        engine::Log::Error("ObjectSplitMono '{0}': no body to take the motion from", Name());
        return;
    }
    // Read once before the loop, so all pieces start from the same motion even if the given body
    // is one of them.
    const engine::Vector3 velocity = mainRigidbody->Velocity();
    const engine::Vector3 spin = mainRigidbody->AngularVelocity();
    for (size_t i = 0; i < rigidbodyList.size(); ++i) {
        engine::Rigidbody* piece = rigidbodyList[i].Get();
        if (piece == nullptr) continue;
        engine::SceneObject* o = piece->Owner();
        o->SetActive(true);
        engine::SceneObject* parent = o->Parent();
        if (parent != nullptr) o->SetParent(parent->Parent(), true);
        // Kinematic goes off before the velocities are set, since a kinematic body does not move
        // by them.
        piece->SetIsKinematic(false);
        piece->SetUseGravity(true);
        piece->SetAngularVelocity(spin);
        // The factors repeat every three pieces, which pulls neighbours apart: at 10 units per
        // second, piece 4 uses index 1 and leaves at 13.5.
        piece->SetVelocity(velocity * kPieceFactors[i % 3]);
    }
}

}  // namespace ZanGame
