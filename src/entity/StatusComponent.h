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

// How a hit or a kill came about; handed on to the death handling of monsters.
enum class EKillType : std::int32_t {
    Normal = 0,
    Collider = 1,
    Shoot = 2,
    Bullet = 3,
    ShockWave = 4,
    Parkour = 5,
    HeadShot = 6,
    OilDrumExplode = 7,
    ShootExplode = 8,
    MonsterAttack = 9,
    PropsAttack = 10,
    MonsterColliderMonster = 11,
    ShootOilDrum = 12,
};
ZAN_ENUM(EKillType, Normal, Collider, Shoot, Bullet, ShockWave, Parkour, HeadShot, OilDrumExplode, ShootExplode,
         MonsterAttack, PropsAttack, MonsterColliderMonster, ShootOilDrum)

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
    std::shared_ptr<SkillComponent> skill;  // the bike's skills; null on monsters
    // The running timed effects filed on this status (made on first use).
    std::vector<std::shared_ptr<EffectComponent>> effectComponents;
    std::shared_ptr<EffectComponent> hitSameMonsterEffectComponent;  // spawned last by the same-monster skill
    std::int32_t hitMonsterId = 0;         // low 32 bits of the network id counted last
    std::int32_t hitSameMonsterCount = 0;  // consecutive counted hits on that monster
    bool isCheckNotDestroy = false;        // the status system never removes it

    // The base hook, then the references to other components are dropped and the effect
    // list is emptied.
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
