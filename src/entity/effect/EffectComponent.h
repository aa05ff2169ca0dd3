#pragma once
// EffectComponent: a timed effect in play. The effect entity carries it; its target's
// status lists it in effectComponents from creation until removal. The effect system
// counts `duration` and `currentTriggerDuration` down in the world's update steps.
//
// EffectCreateData: what the effect creator needs to make the entity: the record id
// (GameData::id), the object's local position and Euler angles, its parent, the
// lifetime and the spawn data.

#include <memory>

#include "config/RecordsCombat.h"
#include "entity/EntityComponent.h"
#include "entity/GameData.h"
#include "entity/effect/SpawnEffectData.h"

namespace ZanGame {

class EffectComponent : public EntityComponent {
public:
    float duration = 0.0f;  // seconds left
    SpawnEffectData spawnEffectData;
    std::shared_ptr<EffectInfo> effectInfo;
    float currentTriggerDuration = 0.0f;  // seconds to the next application; 0 or less: none pending

    // The base hook, then the record and the references of the spawn data are dropped.
    void ComponentDeInit() override {
        EntityComponent::ComponentDeInit();
        effectInfo.reset();
        spawnEffectData.attacker.reset();
        spawnEffectData.target.reset();
        spawnEffectData.attackAttribute.reset();
        spawnEffectData.ledger.reset();
    }
};

class EffectCreateData : public GameData {
public:
    float duration = 0.0f;  // seconds
    SpawnEffectData spawnEffectData;
    // The record itself (the creator looks it up by id when this is null).
    std::shared_ptr<EffectInfo> effectInfo;
    // GameData::parentTransform is the parent of the effect's scene object.
};

}  // namespace ZanGame
