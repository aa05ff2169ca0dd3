#pragma once
// ISkillUtility: the registry's entry to the skills of the bike's equipment, level and
// items. At the bike's creation it binds them (CheckAllStatus); at each monster's
// creation it puts the monster-wide effects on it (CheckMonsterAddAttribute); other parts
// report combat events by skill type (CheckSkill), and every bound skill of that type
// rolls its chance, checks its condition and spawns its effects. Operations in slot order.

#include <cstdint>
#include <memory>
#include <vector>

#include "config/ConfigEnums.h"

namespace ZanGame {

class StatusComponent;
class SkillComponent;
struct SkillInfo;

class ISkillUtility {
public:
    using IdList = std::vector<std::int32_t>;

    virtual ~ISkillUtility() = default;

    // CheckEquipment with the status's skill component, then CheckItem.
    virtual void CheckAllStatus(std::shared_ptr<StatusComponent> status) = 0;
    // Binds the run's equipment: attribute pieces, skills, and AddEffect skills.
    virtual void CheckEquipment(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill) = 0;
    // The bike level's and the items' permanent attribute bonuses.
    virtual void CheckItem(std::shared_ptr<StatusComponent> status) = 0;
    // Groups of four (attribute type, target type, percent, absolute) as permanent bonuses.
    virtual void ItemAddEffectInfo(std::shared_ptr<StatusComponent> status, const std::vector<float>& attributes) = 0;
    // The enemy effects of the bike's monster-wide skills spawned on a new monster.
    virtual void CheckMonsterAddAttribute(std::shared_ptr<StatusComponent> target) = 0;
    virtual void AttributeInForce(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill,
                                  const IdList& effectIds, const IdList& skillIds) = 0;
    // An AddEffect skill: self effects at once, enemy effects kept for every new monster.
    virtual void SkillAddEffect(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill,
                                std::int32_t skillId) = 0;
    virtual void BindingSkill(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill,
                              const IdList& skillIds) = 0;
    // Fires the bike's skills of that type; true when any fired.
    virtual bool CheckSkill(ESkillType type, std::shared_ptr<StatusComponent> target) = 0;
    // The same; effectIds receives the ids of the skill that fired last (enemy ids when
    // it has any, else self ids; unchanged otherwise).
    virtual bool CheckSkill(ESkillType type, std::shared_ptr<StatusComponent> target, IdList& effectIds) = 0;
    // One skill: chance roll, condition handler, ids and trigger particle.
    virtual bool ConditonCheck(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                               ESkillType type, std::shared_ptr<StatusComponent> target, IdList& effectIds) = 0;
    // The condition handlers (attacker = the bike); each spawns its effects and returns true.
    virtual bool CheckShootMomentHitMonsterDead(std::shared_ptr<StatusComponent> attacker,
                                                std::shared_ptr<SkillInfo> skill,
                                                std::shared_ptr<StatusComponent> target) = 0;
    virtual bool CheckShootMomentHitMonster(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                            std::shared_ptr<StatusComponent> target) = 0;
    virtual bool CheckShootMomentLastBullet(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                            std::shared_ptr<StatusComponent> target) = 0;
    virtual bool CheckColliderObstacles(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                        std::shared_ptr<StatusComponent> target) = 0;
    virtual bool CheckColliderMonster(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                      std::shared_ptr<StatusComponent> target) = 0;
    virtual bool CheckCharacterHp(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                  std::shared_ptr<StatusComponent> target) = 0;
    virtual bool CheckShootMomentHitSameMonster(std::shared_ptr<StatusComponent> attacker,
                                                std::shared_ptr<SkillInfo> skill,
                                                std::shared_ptr<StatusComponent> target) = 0;
};

}  // namespace ZanGame
