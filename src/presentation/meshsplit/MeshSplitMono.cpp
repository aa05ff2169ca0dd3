/*
 * Scatters a body's pieces and puts them back when the body is disabled. StartSplitMesh copies the
 * record into the fields and starts WaitFrame, which throws the pieces over several frames and
 * then sets isDropForce, the flag that lets FixedUpdate push them. Record must read poses and
 * collider sizes before the pieces move, since OnDisable restores from them; Start and WaitFrame
 * both call it and the first call wins. rigidbodyList, defaultPos and defaultAngles share one
 * index per piece.
 */
#include "presentation/meshsplit/MeshSplitMono.h"

#include <algorithm>

#include "assets/GameLoaderUtility.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/interfaces/IParticleUtility.h"
#include "entity/interfaces/IShootMomentUtility.h"

namespace ZanGame {

namespace {

// Compared with a squared length, so a force shorter than 1e-5 counts as zero.
constexpr float kZeroForce2 = 1e-10f;

// A range's ends; a range of fewer than two entries reads its missing ends as 0.
float Lower(const std::vector<float>& range) { return range.empty() ? 0.0f : range[0]; }
// {3, 5} gives 5, {3} gives 3 for both ends, and an empty range gives 0.
float Upper(const std::vector<float>& range) { return range.size() < 2 ? Lower(range) : range[1]; }

}  // namespace

void MeshSplitMono::Start() { Record(); }

void MeshSplitMono::Record() {
    // Recording again on a reused body could take scattered poses as the defaults.
    if (recorded_) return;
    recorded_ = true;
    rigidbodyList.clear();
    defaultPos.clear();
    defaultAngles.clear();
    for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(false)) {
        rigidbodyList.emplace_back(body);
        defaultPos.push_back(body->GetTransform()->LocalPosition());
        defaultAngles.push_back(body->GetTransform()->LocalEulerAngles());
    }
    length = static_cast<int>(rigidbodyList.size());
    defaultBoxSizes_.clear();
    for (engine::BoxCollider* box : GetComponentsInChildren<engine::BoxCollider>(false)) {
        defaultBoxSizes_.emplace_back(box, box->Size());
    }
}

void MeshSplitMono::StartSplitMesh(engine::Vector3 force, const std::shared_ptr<MeshSplitInfo>& meshSplitInfo) {
    if (!meshSplitInfo) {
        engine::Log::Error("MeshSplitMono '{0}': no MeshSplitInfo record; the pieces stay", Name());
        return;
    }
    const MeshSplitInfo& info = *meshSplitInfo;
    for (const std::vector<float>* range : {&info.forceX, &info.forceY, &info.forceZ, &info.forceTorque}) {
        if (range->size() != 2) {
            engine::Log::Warning("MeshSplitInfo {0}: a force range has {1} entries instead of 2", info.id,
                                 range->size());
        }
    }
    forceX = info.forceX;
    forceY = info.forceY;
    forceZ = info.forceZ;
    forceTorque = info.forceTorque;
    forceSeconds = info.forceSeconds;
    dorpForce = info.dorpForce;
    relativeForce = force;
    StartRoutine(WaitFrame());

    std::shared_ptr<IUtilitiesGather> gather = GameplayService::Instance()->utilitiesGather();
    if (gather && gather->ParticleUtility()) {
        gather->ParticleUtility()->AddParticle(GameConst::JointPrefab(kCutEffect, EJointStringType::Effect),
                                               GetTransform(), 1, true, 0);
    }
}

engine::Routine MeshSplitMono::WaitFrame() {
    co_await engine::NextFrame{};
    Record();
    // A real death force is lifted to at least the top of forceY, while a zero force stays as it
    // is. With forceY {2, 4}, (1, 0, 0) becomes (1, 4, 0), and the first piece's y is then drawn
    // from 6 to 8.
    if (relativeForce.SqrMagnitude() >= kZeroForce2) relativeForce.y = std::max(relativeForce.y, Upper(forceY));
    for (int i = 0; i < length; ++i) {
        if (engine::Rigidbody* piece = rigidbodyList[static_cast<size_t>(i)].Get()) {
            piece->SetUseGravity(true);
            // The draw is written back, so each piece starts from the velocity of the one before
            // it. With forceX {1, 2} and x at 0, the first piece might get 1.5, and the next then
            // draws from 2.5 to 3.5. The torque below is drawn afresh each time.
            relativeForce.x = engine::Random::Range(relativeForce.x + Lower(forceX), relativeForce.x + Upper(forceX));
            relativeForce.y = engine::Random::Range(relativeForce.y + Lower(forceY), relativeForce.y + Upper(forceY));
            relativeForce.z = engine::Random::Range(relativeForce.z + Lower(forceZ), relativeForce.z + Upper(forceZ));
            piece->SetVelocity(relativeForce);
            relativeTorque.x = engine::Random::Range(Lower(forceTorque), Upper(forceTorque));
            relativeTorque.y = engine::Random::Range(Lower(forceTorque), Upper(forceTorque));
            relativeTorque.z = engine::Random::Range(Lower(forceTorque), Upper(forceTorque));
            piece->SetAngularVelocity(relativeTorque);
        }
        // Outside the check, so a piece that is gone still takes its frame.
        co_await engine::NextFrame{};
    }
    // Made per use, so a reused body waits the time of its current record.
    co_await engine::WaitForSeconds(forceSeconds);
    isDropForce = true;
    std::shared_ptr<IUtilitiesGather> gather = GameplayService::Instance()->utilitiesGather();
    if (!gather || !gather->ShootMomentUtility() || !gather->ShootMomentUtility()->IsShootMoment()) co_return;
    co_await engine::WaitForSeconds(kReduceColliderDelay);
    OnWaitReduceCollider();
}

void MeshSplitMono::FixedUpdate() {
    if (!isDropForce) return;
    for (const engine::Handle<engine::Rigidbody>& h : rigidbodyList) {
        if (engine::Rigidbody* piece = h.Get()) {
            piece->AddForce(engine::Vector3{0.0f, dorpForce, 0.0f}, engine::ForceMode::VelocityChange);
        }
    }
}

void MeshSplitMono::OnWaitReduceCollider() {
    for (engine::BoxCollider* box : GetComponentsInChildren<engine::BoxCollider>(false)) {
        // Scales the current size, so a second call before OnDisable would take a side from 0.2 to
        // 0.02.
        box->SetSize(box->Size() * kReduceColliderScale);
    }
}

void MeshSplitMono::OnDisable() {
    isDropForce = false;
    for (size_t i = 0; i < rigidbodyList.size(); ++i) {
        engine::Rigidbody* piece = rigidbodyList[i].Get();
        if (piece == nullptr) continue;
        piece->SetUseGravity(false);
        piece->SetVelocity(engine::Vector3{});
        piece->SetAngularVelocity(engine::Vector3{});
        piece->GetTransform()->SetLocalPosition(defaultPos[i]);
        piece->GetTransform()->SetLocalEulerAngles(defaultAngles[i]);
    }
    // Sizes are set from the recorded values, not scaled back up, so it does not matter how often
    // they were shrunk.
    for (const auto& [box, size] : defaultBoxSizes_) {
        if (engine::BoxCollider* b = box.Get()) b->SetSize(size);
    }
}

}  // namespace ZanGame
