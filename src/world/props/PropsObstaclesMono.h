#pragma once
// Scene-side components of a prop's model, attached at run time.
// - RigidbodyMono collects the rigid bodies and box colliders of the model and its
//   descendants when it is added, switches gravity off and makes the box colliders
//   triggers; a contact with a collider tagged "Character" goes to CharacterTriggerCollider.
// - PropsObstaclesMono (obstacles and springboards) reacts to the bike's first contact
//   only: gravity on, colliders solid (a springboard's first box collider, its launch
//   trigger, is removed), then the props utility's TriggerCollider. When the bike's
//   contact ends the colliders are solid and TriggerColliderExit runs.

#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace ZanGame {

class PropsComponent;

class RigidbodyMono : public engine::ScriptComponent {
public:
    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;
    virtual void CharacterTriggerCollider(engine::Collider* other) { (void)other; }

    std::vector<engine::Handle<engine::Rigidbody>> rigidbodyList;
    std::vector<engine::Handle<engine::BoxCollider>> boxColliderList;

protected:
    static bool IsCharacter(const engine::Collider* other);
    void SetUseGravity(bool use);
    void SetTriggers(bool trigger);
    engine::BoxCollider* FirstBox() const;
    // The set-up, once (also when the component is driven before its Awake).
    void Collect();

private:
    bool collected_ = false;
};

class PropsObstaclesMono final : public RigidbodyMono {
public:
    void Start() override { StartStep(); }
    void CharacterTriggerCollider(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // A springboard: every box collider solid, the first a trigger again.
    void StartStep();
    // The same with the prop given.
    void StartSetTrigger(const std::shared_ptr<PropsComponent>& props);

    std::shared_ptr<PropsComponent> mapProps;
    bool isTrigger = false;

private:
    bool IsSpringboard() const;
};

ZAN_COMPONENT(RigidbodyMono, engine::ScriptComponent)
ZAN_COMPONENT(PropsObstaclesMono, RigidbodyMono)

}  // namespace ZanGame
