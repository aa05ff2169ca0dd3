#pragma once
// StatusComponent: makes an entity a fighter: its side, hit circle, attributes, skills,
// running timed effects and the flags the combat rules check. The bike's creator and the
// monster creator give one; the status utility owns every change of it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "entity/EntityComponent.h"

namespace ZanGame {

class AttributeComponent;
class SkillComponent;
class EffectComponent;

enum class ETeamType : std::int32_t { Blue = 1, Red = 2 };
ZAN_ENUM(ETeamType, Blue, Red)

enum class EStatusType : std::int32_t { Character = 1, Monster = 2, Props = 3 };
ZAN_ENUM(EStatusType, Character, Monster, Props)

// Effect flags of a status.
struct EffectData {
    bool isInvincible = false;  // while set no HP change reaches the status
};

class StatusComponent : public EntityComponent {
public:
    float radius = 0.0f;
    engine::Vector3 radiusCenter;  // in the local frame of targetTransform
    ETeamType teamType = ETeamType::Blue;
    bool isExistLaserBullet = false;
    engine::Handle<engine::Transform> targetTransform;
    EStatusType statusType = EStatusType::Character;
    float deadDelay = 0.0f;  // seconds a dead status stays before removal
    EffectData effectData;
    std::int32_t currentHitCount = 0;
    std::shared_ptr<AttributeComponent> attribute;
    std::shared_ptr<SkillComponent> skill;
    std::vector<std::shared_ptr<EffectComponent>> effectComponents;
    std::shared_ptr<EffectComponent> hitSameMonsterEffectComponent;
    std::int32_t hitMonsterId = 0;
    std::int32_t hitSameMonsterCount = 0;
    bool isCheckNotDestroy = false;

    // The base hook, then the references to other components are dropped.
    void ComponentDeInit() override {
        EntityComponent::ComponentDeInit();
        targetTransform.Reset();
        attribute.reset();
        skill.reset();
        effectComponents.clear();
        hitSameMonsterEffectComponent.reset();
    }
};

}  // namespace ZanGame
