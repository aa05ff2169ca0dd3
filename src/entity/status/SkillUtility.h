#pragma once
// SkillUtility: the skills of the bike's equipment, level and items.
//
// At the bike's creation CheckAllStatus binds them: attribute pieces spawn their effects
// on the bike, AddEffect skills spawn their self effects at once and keep their enemy
// effects for every new monster (CheckMonsterAddAttribute), the other skills go to the
// bike's SkillComponent, and the level's and items' attribute groups become permanent
// bonuses. During the run other parts report combat events by type (CheckSkill): every
// bound skill of that type rolls its chance (one draw through the damage calculator),
// runs its condition handler, which spawns its effects, and shows its trigger particle.
// Types without a handler (GroundShockWave) fire without a roll and only hand back
// their effect ids; such a skill with no ids does not fire.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "entity/IUtility.h"
#include "entity/interfaces/ISkillUtility.h"

namespace ZanGame {

class AttributeComponent;

class SkillUtility : public ISkillUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "SkillUtility";

    using SkillConditonHandler = std::function<bool(const std::shared_ptr<StatusComponent>& attacker,
                                                    const std::shared_ptr<SkillInfo>& skill,
                                                    const std::shared_ptr<StatusComponent>& target)>;

    // Fills the handler map with the seven condition handlers, bound to this utility.
    SkillUtility();

    void CheckAllStatus(std::shared_ptr<StatusComponent> status) override;
    void CheckEquipment(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill) override;
    void CheckItem(std::shared_ptr<StatusComponent> status) override;
    void ItemAddEffectInfo(std::shared_ptr<StatusComponent> status, const std::vector<float>& attributes) override;
    void CheckMonsterAddAttribute(std::shared_ptr<StatusComponent> target) override;
    void AttributeInForce(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill,
                          const IdList& effectIds, const IdList& skillIds) override;
    void SkillAddEffect(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill,
                        std::int32_t skillId) override;
    void BindingSkill(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill,
                      const IdList& skillIds) override;
    bool CheckSkill(ESkillType type, std::shared_ptr<StatusComponent> target) override;
    bool CheckSkill(ESkillType type, std::shared_ptr<StatusComponent> target, IdList& effectIds) override;
    bool ConditonCheck(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill, ESkillType type,
                       std::shared_ptr<StatusComponent> target, IdList& effectIds) override;
    bool CheckShootMomentHitMonsterDead(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                        std::shared_ptr<StatusComponent> target) override;
    bool CheckShootMomentHitMonster(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                    std::shared_ptr<StatusComponent> target) override;
    bool CheckShootMomentLastBullet(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                    std::shared_ptr<StatusComponent> target) override;
    bool CheckColliderObstacles(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                std::shared_ptr<StatusComponent> target) override;
    bool CheckColliderMonster(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                              std::shared_ptr<StatusComponent> target) override;
    bool CheckCharacterHp(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                          std::shared_ptr<StatusComponent> target) override;
    bool CheckShootMomentHitSameMonster(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                        std::shared_ptr<StatusComponent> target) override;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    // Empties the handler map and forgets the registry.
    void UnInit() override;

    // The handler of the type, or null (GroundShockWave, AddEffect).
    SkillConditonHandler GetConditonHandler(ESkillType type) const;
    // The first index whose condition value is at least count; the last index when none
    // is; 0 without conditions.
    static std::int32_t GetHitCountToEffectId(const SkillInfo& skill, std::int32_t count);
    // Self effects on the attacker, enemy effects on the target, each when non-empty (a
    // missing party gets nothing). True.
    bool SpawnEffect(const std::shared_ptr<StatusComponent>& attacker, const SkillInfo& skill,
                     const std::shared_ptr<StatusComponent>& target);
    static bool CheckIsHaveEffect(const IdList& ids) { return !ids.empty(); }

private:
    // The attributes of the rider's current shoot-moment gun, or null.
    std::shared_ptr<AttributeComponent> ShootMomentGunAttribute() const;
    // The chance roll of a skill (one uniform draw).
    bool RollChance(float prob) const;

    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
    std::map<ESkillType, SkillConditonHandler> conditionCheckEvent_;
};

}  // namespace ZanGame
