/*
 * Handles physical contact between the character and a prop's model. Collect gathers the bodies
 * and boxes once, and StartStep then adjusts the triggers to the prop's type. A tagged collider
 * entering a trigger leads to CharacterTriggerCollider, which makes the model solid and passes the
 * prop to the props utility. mapProps must be set before StartStep, since the springboard case is
 * read from it.
 */
#include "world/props/PropsObstaclesMono.h"

#include "config/GameConst.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/interfaces/IPropsUtility.h"
#include "world/props/PropsComponent.h"

namespace ZanGame {

namespace {

std::shared_ptr<IPropsUtility> Props() {
    std::shared_ptr<IUtilitiesGather> gather = GameplayService::Instance()->utilitiesGather();
    return gather ? gather->PropsUtility() : nullptr;
}

}  // namespace

void RigidbodyMono::Awake() { Collect(); }

// Without an owner it returns before setting collected_, so a later call can still do the work.
// Once done, a repeat call adds no duplicates and leaves the trigger flags alone.
void RigidbodyMono::Collect() {
    if (collected_ || Owner() == nullptr) return;
    collected_ = true;
    for (auto* body : Owner()->GetComponentsInChildren<engine::Rigidbody>(true)) rigidbodyList.emplace_back(body);
    for (auto* box : Owner()->GetComponentsInChildren<engine::BoxCollider>(true)) boxColliderList.emplace_back(box);
    SetUseGravity(false);
    SetTriggers(true);
}

bool RigidbodyMono::IsCharacter(const engine::Collider* other) {
    return other != nullptr && other->Owner() != nullptr && other->Owner()->CompareTag(GameConst::TAG_CHARACTER);
}

void RigidbodyMono::OnTriggerEnter(engine::Collider* other) {
    if (IsCharacter(other)) CharacterTriggerCollider(other);
}

void RigidbodyMono::SetUseGravity(bool use) {
    for (const auto& body : rigidbodyList) {
        if (engine::Rigidbody* b = body.Get()) b->SetUseGravity(use);
    }
}

void RigidbodyMono::SetTriggers(bool trigger) {
    for (const auto& box : boxColliderList) {
        if (engine::BoxCollider* b = box.Get()) b->SetIsTrigger(trigger);
    }
}

// Skips handles that no longer give a collider, so the result is the first one still alive in
// collection order.
engine::BoxCollider* RigidbodyMono::FirstBox() const {
    for (const auto& box : boxColliderList) {
        if (engine::BoxCollider* b = box.Get()) return b;
    }
    return nullptr;
}

bool PropsObstaclesMono::IsSpringboard() const {
    return mapProps && mapProps->propsInfo && mapProps->propsInfo->type == EPropsType::Springboard;
}

// Runs from the binding and again from Start; a repeat before any contact gives the same flags.
// With three boxes a springboard ends as trigger, solid, solid, while an obstacle keeps the three
// triggers set by Collect.
void PropsObstaclesMono::StartStep() {
    Collect();
    if (!IsSpringboard()) return;
    SetTriggers(false);
    if (engine::BoxCollider* first = FirstBox()) first->SetIsTrigger(true);
}

void PropsObstaclesMono::StartSetTrigger(const std::shared_ptr<PropsComponent>& props) {
    mapProps = props;
    StartStep();
}

void PropsObstaclesMono::CharacterTriggerCollider(engine::Collider* other) {
    (void)other;
    if (isTrigger) return;
    // Set before the reaction runs, so that a contact with another box of the same model cannot
    // cost health or launch the bike twice.
    isTrigger = true;
    SetUseGravity(true);
    SetTriggers(false);
    if (IsSpringboard()) {
        if (engine::BoxCollider* first = FirstBox()) {
            first->SetIsTrigger(true);
            engine::Object::Destroy(first);
        }
    }
    if (auto props = Props()) props->TriggerCollider(mapProps);
}

void PropsObstaclesMono::OnTriggerExit(engine::Collider* other) {
    if (!IsCharacter(other)) return;
    SetTriggers(false);
    if (auto props = Props()) props->TriggerColliderExit(mapProps);
}

}  // namespace ZanGame
