/*
 * Turns the run's equipment, character level and items into effects and bound skills, and later
 * fires the bound skills when a combat event is reported. Binding fills two lists on the
 * SkillComponent: CheckSkill scans one by type, and CheckMonsterAddAttribute spawns the enemy
 * effects of the other on a target. Firing runs from CheckSkill through ConditonCheck to a handler
 * looked up by skill type, and the handlers work through the effect utility or, for an explosion,
 * the status utility. CheckEquipment has to run before events are reported, because it creates the
 * lists; without them CheckSkill returns false. Init has to supply the utilities first, or no
 * effect is spawned.
 */
#include "entity/status/SkillUtility.h"

#include "config/DataManager.h"
#include "config/RecordsCharacter.h"
#include "config/RecordsCombat.h"
#include "config/RecordsMeta.h"
#include "engine/core/Numeric.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "entity/GameplayService.h"
#include "entity/StatusComponent.h"
#include "entity/UtilitiesGather.h"
#include "entity/interfaces/ICharacterUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "entity/interfaces/IEffectLogiceUtility.h"
#include "entity/interfaces/IEffectUtility.h"
#include "entity/interfaces/IGunUtility.h"
#include "entity/interfaces/IRoleUtility.h"
#include "entity/interfaces/IStatusUtility.h"
#include "entity/status/SkillComponent.h"

namespace ZanGame {

namespace {

// Null until the gameplay service exists, so callers test the pointer first. It points into the
// service's live data, which is why callers copy what they loop over.
const GameplayDataInfo* RunData() {
    if (!GameplayService::HasInstance()) return nullptr;
    return &GameplayService::Instance()->gameplayDataInfo;
}

DataManager* Store() { return DataManager::Instance(); }

// Entry index of ids, or 0 when the index lies outside.
std::int32_t IdAt(const std::vector<std::int32_t>& ids, std::int32_t index) {
    // The sign is tested before the cast to an unsigned type. With three ids, the indexes 0 to 2
    // return an entry and 3 returns 0, which the handlers read as "spawn nothing".
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return 0;
    return ids[static_cast<std::size_t>(index)];
}

}  // namespace

// Only the constructor fills the handler map; Init does not. The stored lambdas hold a raw pointer
// to this object, so a handler may be called only while the utility lives.
SkillUtility::SkillUtility() {
    using Status = std::shared_ptr<StatusComponent>;
    using Skill = std::shared_ptr<SkillInfo>;
    using Check = bool (SkillUtility::*)(Status, Skill, Status);
    // Adapts the two signatures: the check methods take their shared pointers by value, the
    // handler type takes them by const reference.
    auto bind = [this](Check check) -> SkillConditonHandler {
        return [this, check](const Status& a, const Skill& s, const Status& t) { return (this->*check)(a, s, t); };
    };
    // An entry here also changes how a type fires: ConditonCheck rolls the chance and shows the
    // trigger particle only for types that have a handler.
    conditionCheckEvent_[ESkillType::ShootMomentHitMonsterDead] = bind(&SkillUtility::CheckShootMomentHitMonsterDead);
    conditionCheckEvent_[ESkillType::ShootMomentHitMonster] = bind(&SkillUtility::CheckShootMomentHitMonster);
    conditionCheckEvent_[ESkillType::ShootMomentLastBullet] = bind(&SkillUtility::CheckShootMomentLastBullet);
    conditionCheckEvent_[ESkillType::ColliderObstacles] = bind(&SkillUtility::CheckColliderObstacles);
    conditionCheckEvent_[ESkillType::ColliderMonster] = bind(&SkillUtility::CheckColliderMonster);
    conditionCheckEvent_[ESkillType::CharacterHp] = bind(&SkillUtility::CheckCharacterHp);
    conditionCheckEvent_[ESkillType::ShootMomentHitSameMonster] = bind(&SkillUtility::CheckShootMomentHitSameMonster);
}

// Afterwards the null checks on utilitiesGather_ make CheckSkill return false and keep the
// handlers from spawning effects.
void SkillUtility::UnInit() {
    conditionCheckEvent_.clear();
    utilitiesGather_.reset();
}

// Returns a copy of the handler, so a call already under way does not depend on the map entry. An
// empty result is a normal answer that ConditonCheck tests for.
SkillUtility::SkillConditonHandler SkillUtility::GetConditonHandler(ESkillType type) const {
    auto it = conditionCheckEvent_.find(type);
    return it == conditionCheckEvent_.end() ? nullptr : it->second;
}

// Turns a hit count into a tier. With the conditions 3, 6 and 9, the counts 1 to 3 give index 0, 4
// to 6 give 1, and 7 or more give 2. The first match wins, so the conditions must be in rising
// order for the tiers to work.
std::int32_t SkillUtility::GetHitCountToEffectId(const SkillInfo& skill, std::int32_t count) {
    const auto& conditions = skill.conditions;
    if (conditions.empty()) return 0;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (conditions[i] >= static_cast<float>(count)) return static_cast<std::int32_t>(i);
    }
    return static_cast<std::int32_t>(conditions.size() - 1);
}

// Shared by the last-bullet handler and the two collider handlers. It returns true even without an
// effect utility, so ConditonCheck still treats the skill as fired and hands back its ids.
bool SkillUtility::SpawnEffect(const std::shared_ptr<StatusComponent>& attacker, const SkillInfo& skill,
                               const std::shared_ptr<StatusComponent>& target) {
    const auto& effects = utilitiesGather_ ? utilitiesGather_->EffectUtility() : nullptr;
    if (!effects) return true;
    if (CheckIsHaveEffect(skill.selfEffectIds) && attacker) effects->SpawnEffect(attacker, skill.selfEffectIds);
    if (CheckIsHaveEffect(skill.enemyEffectIds) && target) effects->SpawnEffect(target, skill.enemyEffectIds);
    return true;
}

// Asks for the current gun on each call and stores nothing, so after a change of gun the next hit
// uses the new gun's attributes.
std::shared_ptr<AttributeComponent> SkillUtility::ShootMomentGunAttribute() const {
    if (!utilitiesGather_) return nullptr;
    const auto& role = utilitiesGather_->RoleUtility();
    const auto& guns = utilitiesGather_->GunUtility();
    if (!role || !guns) return nullptr;
    return guns->GetGunAttribute(role->GetShootMomentCurrentGun());
}

// The probability is a fraction, not a percentage. In the fallback below, 0.25 succeeds for a draw
// of 0.2 and fails for a draw of exactly 0.25, as the comparison is strict.
bool SkillUtility::RollChance(float prob) const {
    if (utilitiesGather_) {
        if (const auto& calculator = utilitiesGather_->DamageCalculatorUtility()) return calculator->HitRate(prob);
    }
    // The same single draw as the damage calculator's chance roll.
    return engine::Random::Value() < prob;
}

// ---- binding -------------------------------------------------------------------------

void SkillUtility::CheckAllStatus(std::shared_ptr<StatusComponent> status) {
    // Meant to run once per status: a second call would append the same skills to the lists again
    // and add the level and item bonuses a second time.
    if (!status) return;
    CheckEquipment(status, status->skill);
    CheckItem(status);
}

// Lists that already exist are kept and added to, not replaced. Equipment ids without a record are
// skipped, and the rest are handled in the order of the run data.
void SkillUtility::CheckEquipment(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill) {
    // Both lists exist from the binding on, empty for a run without equipment, so the
    // readers never meet a missing list.
    if (skill) {
        if (!skill->skillInfos) skill->skillInfos = std::make_shared<SkillComponent::SkillList>();
        if (!skill->monsterAttributeSkillInfos) {
            skill->monsterAttributeSkillInfos = std::make_shared<SkillComponent::SkillList>();
        }
    }
    const GameplayDataInfo* run = RunData();
    if (run == nullptr || run->equipments.empty()) return;
    // A copy: the run data may change while effects are spawned.
    const std::vector<std::int32_t> equipments = run->equipments;
    for (std::int32_t id : equipments) {
        auto record = Store()->GetData<DefaultEquipmentInfo>(id);
        if (!record) continue;
        // An Attribute piece spawns its own effects and then uses only its AddEffect skills, since
        // SkillAddEffect ignores other types. A Skill piece binds skills of each type, but its own
        // effectIds are not spawned. A Parts piece adds nothing here.
        switch (record->type) {
            case EDefaultEquipmentType::Attribute:
                AttributeInForce(status, skill, record->effectIds, record->skillIds);
                break;
            case EDefaultEquipmentType::Skill:
                BindingSkill(status, skill, record->skillIds);
                break;
            case EDefaultEquipmentType::Parts:
                break;
        }
    }
}

void SkillUtility::AttributeInForce(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill,
                                    const IdList& effectIds, const IdList& skillIds) {
    if (utilitiesGather_) {
        if (const auto& effects = utilitiesGather_->EffectUtility()) effects->SpawnEffect(status, effectIds);
    }
    for (std::int32_t id : skillIds) SkillAddEffect(status, skill, id);
}

// Splits an AddEffect skill by who receives it. The self part is spawned now, the enemy part waits
// in a list until a target is passed to CheckMonsterAddAttribute, and a skill with both parts does
// both. The skill's probability is not read, so there is no roll.
void SkillUtility::SkillAddEffect(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill,
                                  std::int32_t skillId) {
    auto record = Store()->GetData<SkillInfo>(skillId);
    if (!record || record->type != ESkillType::AddEffect) return;
    if (CheckIsHaveEffect(record->selfEffectIds) && utilitiesGather_) {
        if (const auto& effects = utilitiesGather_->EffectUtility()) effects->SpawnEffect(status, record->selfEffectIds);
    }
    if (CheckIsHaveEffect(record->enemyEffectIds) && skill && skill->monsterAttributeSkillInfos) {
        // Duplicates are not filtered: a skill found on two pieces is stored twice, and its enemy
        // effects are then spawned twice on each target.
        skill->monsterAttributeSkillInfos->push_back(record);
    }
}

// Sorts skills by when they act: AddEffect takes hold during binding, the other types wait in
// skillInfos for CheckSkill. A skill bound twice stands in the list twice and rolls its chance
// twice per event.
void SkillUtility::BindingSkill(std::shared_ptr<StatusComponent> status, std::shared_ptr<SkillComponent> skill,
                                const IdList& skillIds) {
    for (std::int32_t id : skillIds) {
        auto record = Store()->GetData<SkillInfo>(id);
        if (!record) continue;
        if (record->type == ESkillType::AddEffect) {
            SkillAddEffect(status, skill, id);
        } else if (skill && skill->skillInfos) {
            skill->skillInfos->push_back(record);
        }
    }
}

void SkillUtility::CheckItem(std::shared_ptr<StatusComponent> status) {
    const GameplayDataInfo* run = RunData();
    if (run == nullptr) return;
    // Works on a copy, so the item list cannot change under the loop while bonuses are being
    // added.
    const GameplayDataInfo data = *run;
    // Searches for the record that matches both character and level, and stops at the first.
    // Levels do not add up: a character at level 3 gets the level 3 record alone, not those of
    // levels 1 and 2 as well.
    for (const auto& upgrade : Store()->GetDataList<CharacterInfoUpgrade>()) {
        if (upgrade->chaId == data.characterId && upgrade->level == data.characterLv) {
            ItemAddEffectInfo(status, upgrade->attribute);
            break;
        }
    }
    // An item id that occurs twice is applied twice; an id without a record is passed over.
    for (std::int32_t id : data.items) {
        if (auto item = Store()->GetData<ItemUpgradeInfo>(id)) ItemAddEffectInfo(status, item->attribute);
    }
}

// Reads the flat list in groups of four: attribute type, target, percent factor, absolute amount.
// The list 2, 1, 0.1, 5 gives one bonus with type 2, target 1, factor 0.1 and amount 5. A list
// whose length is not a multiple of four, such as 6, is rejected whole, so no half group is ever
// read.
void SkillUtility::ItemAddEffectInfo(std::shared_ptr<StatusComponent> status, const std::vector<float>& attributes) {
    if (attributes.empty() || attributes.size() % 4 != 0 || !utilitiesGather_) return;
    const auto& logic = utilitiesGather_->EffectLogiceUtility();
    if (!logic) return;
    for (std::size_t i = 0; i < attributes.size(); i += 4) {
        // Each group gets a record of its own. If one were reused, a later group would overwrite
        // the factors of a bonus already handed over.
        auto record = std::make_shared<EffectInfo>();
        record->type = EEffectType::IncFixedAttribute;
        // The config stores the whole group as floats, so the two enum values and the absolute
        // amount are converted to integers; only the percent factor keeps its fraction.
        record->attributeType = static_cast<EAttributeType>(engine::TruncTo<std::int32_t>(attributes[i]));
        record->attributeTargetType = static_cast<EAttributeTarget>(engine::TruncTo<std::int32_t>(attributes[i + 1]));
        record->percentFactor = attributes[i + 2];
        record->absoluteFactor = engine::TruncTo<std::int32_t>(attributes[i + 3]);
        logic->AddEffectLogice(status, record);
    }
}

// The skills come from the main status, not from the target, which only receives the effects. They
// are spawned without a chance roll.
void SkillUtility::CheckMonsterAddAttribute(std::shared_ptr<StatusComponent> target) {
    if (!target || !utilitiesGather_) return;
    const auto& statuses = utilitiesGather_->StatusUtility();
    const auto& effects = utilitiesGather_->EffectUtility();
    if (!statuses || !effects) return;
    std::shared_ptr<StatusComponent> main = statuses->mainStatus();
    if (!main || !main->skill || !main->skill->monsterAttributeSkillInfos) return;
    // Copied, so that an effect which binds further skills cannot invalidate the loop.
    const SkillComponent::SkillList skills = *main->skill->monsterAttributeSkillInfos;
    for (const auto& skill : skills) effects->SpawnEffect(target, skill->enemyEffectIds);
}

// ---- firing --------------------------------------------------------------------------

bool SkillUtility::CheckSkill(ESkillType type, std::shared_ptr<StatusComponent> target) {
    // For callers that only need to know whether something fired; the effect ids are thrown away.
    IdList ids;
    return CheckSkill(type, std::move(target), ids);
}

// The attacker is always the main status. effectIds is replaced, not extended, by each skill that
// fires with ids: if one hands back 11 and 12 and the next 20, the caller ends up with 20 alone.
// When nothing fires the list keeps what the caller put in, so callers should pass an empty one.
bool SkillUtility::CheckSkill(ESkillType type, std::shared_ptr<StatusComponent> target, IdList& effectIds) {
    if (!utilitiesGather_ || !utilitiesGather_->StatusUtility()) return false;
    std::shared_ptr<StatusComponent> attacker = utilitiesGather_->StatusUtility()->mainStatus();
    if (!attacker || !attacker->skill || !attacker->skill->skillInfos || attacker->skill->skillInfos->empty()) {
        return false;
    }
    // A copy: the handlers' effects may reach the bindings.
    const SkillComponent::SkillList skills = *attacker->skill->skillInfos;
    bool fired = false;
    for (const auto& skill : skills) {
        if (skill->type != type) continue;
        if (ConditonCheck(attacker, skill, type, target, effectIds)) fired = true;
    }
    return fired;
}

// The steps depend on their order: roll, handler, ids, particle. The handlers spawn effects
// themselves, so a failed roll has to stop the skill before its handler runs.
bool SkillUtility::ConditonCheck(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                 ESkillType type, std::shared_ptr<StatusComponent> target, IdList& effectIds) {
    if (!skill) return false;
    // Enemy ids take precedence: a skill with both lists hands back only the enemy ones. With
    // neither, the caller's list stays as it was.
    auto takeIds = [&]() {
        if (CheckIsHaveEffect(skill->enemyEffectIds)) {
            effectIds = skill->enemyEffectIds;
        } else if (CheckIsHaveEffect(skill->selfEffectIds)) {
            effectIds = skill->selfEffectIds;
        }
    };
    SkillConditonHandler handler = GetConditonHandler(type);
    if (!handler) {
        // Fires at once, with no roll and no particle: it only hands back its ids, so a
        // skill without any has nothing to fire.
        if (!CheckIsHaveEffect(skill->enemyEffectIds) && !CheckIsHaveEffect(skill->selfEffectIds)) return false;
        takeIds();
        return true;
    }
    if (!RollChance(skill->prob)) return false;
    // Each handler bound in the constructor returns true on all its paths, so for now the roll
    // alone decides. A handler that returns false would suppress the ids and the particle, but not
    // effects it has already spawned.
    if (!handler(attacker, skill, target)) return false;
    takeIds();
    if (utilitiesGather_) {
        if (const auto& effects = utilitiesGather_->EffectUtility()) {
            // The particle appears even when the handler found nothing to spawn. The target can be
            // null here, as it is for the CharacterHp checks that StatusUtility reports.
            SpawnEffectData data;
            data.attacker = attacker;
            data.target = target;
            data.killType = EKillType::Normal;
            data.damageType = EDamageType::Normal;
            data.hitCount = 0;
            effects->AddParticleEffect(data, skill->triggerPrefab, skill->particleParentType, skill->mountPoint);
        }
    }
    return true;
}

// ---- condition handlers ----------------------------------------------------------------

bool SkillUtility::CheckShootMomentHitMonsterDead(std::shared_ptr<StatusComponent> attacker,
                                                  std::shared_ptr<SkillInfo> skill,
                                                  std::shared_ptr<StatusComponent> target) {
    // A missing skill or missing utilities count as fired, as in the other handlers.
    if (!skill || !utilitiesGather_) return true;
    // Here the first condition is a radius, not a tier limit. Without conditions it is 0, and the
    // search in StatusUtility then still finds enemies whose own circle reaches the point.
    const float radius = skill->conditions.empty() ? 0.0f : skill->conditions.front();
    if (CheckIsHaveEffect(skill->enemyEffectIds) && target) {
        const auto& statuses = utilitiesGather_->StatusUtility();
        const engine::Transform* at = target->targetTransform.Get();
        if (statuses && at != nullptr) {
            // The explosion is centred on the target and carries only the first enemy effect id.
            // The attacker's team decides who is hit, and the gun's attributes go along as the
            // attack side.
            statuses->ShootExplodeDamage(at->Position(), radius, skill->enemyEffectIds.front(), EKillType::ShootExplode,
                                         attacker, ShootMomentGunAttribute());
        }
    }
    // The self part acts on the bike itself: its effects are spawned on it.
    if (CheckIsHaveEffect(skill->selfEffectIds) && attacker) {
        if (const auto& effects = utilitiesGather_->EffectUtility()) effects->SpawnEffect(attacker, skill->selfEffectIds);
    }
    return true;
}

// Spawns both parts with full attack data, so that the effects know who strikes whom and with
// which attributes.
bool SkillUtility::CheckShootMomentHitMonster(std::shared_ptr<StatusComponent> attacker,
                                              std::shared_ptr<SkillInfo> skill,
                                              std::shared_ptr<StatusComponent> target) {
    if (!skill || !utilitiesGather_) return true;
    const auto& effects = utilitiesGather_->EffectUtility();
    if (!effects) return true;
    if (CheckIsHaveEffect(skill->selfEffectIds) && attacker) {
        // The roles are swapped for the self part: the monster that was hit is the attacker, with
        // its attributes, and the bike is the one affected. Without a target both the attacker and
        // its attributes are null.
        SpawnEffectData data;
        data.attacker = target;
        data.target = attacker;
        data.attackAttribute = target ? target->attribute : nullptr;
        data.killType = EKillType::Shoot;
        data.damageType = EDamageType::Shoot;
        effects->SpawnEffect(data, skill->selfEffectIds);
    }
    if (CheckIsHaveEffect(skill->enemyEffectIds) && target) {
        SpawnEffectData data;
        data.attacker = attacker;
        data.target = target;
        // The shot counts with the attributes of the gun, not with those of the bike.
        data.attackAttribute = ShootMomentGunAttribute();
        data.killType = EKillType::Shoot;
        data.damageType = EDamageType::Shoot;
        effects->SpawnEffect(data, skill->enemyEffectIds);
    }
    return true;
}

// Reads no conditions: the reported event is the whole condition, so the caller has to be sure it
// took place. The two collider handlers below work the same way.
bool SkillUtility::CheckShootMomentLastBullet(std::shared_ptr<StatusComponent> attacker,
                                              std::shared_ptr<SkillInfo> skill,
                                              std::shared_ptr<StatusComponent> target) {
    return skill ? SpawnEffect(attacker, *skill, target) : true;
}

bool SkillUtility::CheckColliderObstacles(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                          std::shared_ptr<StatusComponent> target) {
    return skill ? SpawnEffect(attacker, *skill, target) : true;
}

bool SkillUtility::CheckColliderMonster(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                        std::shared_ptr<StatusComponent> target) {
    return skill ? SpawnEffect(attacker, *skill, target) : true;
}

// Uses the conditions as HP tiers that select one id from each list, instead of spawning the whole
// list. A tier outside the list, or an id of 0, spawns nothing.
bool SkillUtility::CheckCharacterHp(std::shared_ptr<StatusComponent> attacker, std::shared_ptr<SkillInfo> skill,
                                    std::shared_ptr<StatusComponent> target) {
    if (!skill || !utilitiesGather_) return true;
    const auto& effects = utilitiesGather_->EffectUtility();
    const auto& character = utilitiesGather_->CharacterUtility();
    if (!effects) return true;
    // Reads status->attribute without a check, so it may be called only after the status was found
    // non-null. Without a character utility the tier is 0, which selects the first id.
    auto tier = [&](const std::shared_ptr<StatusComponent>& status) -> std::int32_t {
        return character ? character->CheckHpAddAttribute(status->attribute, skill->conditions) : 0;
    };
    if (CheckIsHaveEffect(skill->selfEffectIds) && attacker) {
        if (std::int32_t id = IdAt(skill->selfEffectIds, tier(attacker)); id != 0) effects->SpawnEffect(attacker, id);
    }
    if (CheckIsHaveEffect(skill->enemyEffectIds) && target) {
        if (std::int32_t id = IdAt(skill->enemyEffectIds, tier(target)); id != 0) effects->SpawnEffect(target, id);
    }
    return true;
}

// Counts hits in a row on one monster and picks the effect by the count. The streak is stored on
// the attacker: hits on A, A, B, A give the counts 1, 2, 1, 1. Only hits whose chance roll
// succeeded get this far.
bool SkillUtility::CheckShootMomentHitSameMonster(std::shared_ptr<StatusComponent> attacker,
                                                  std::shared_ptr<SkillInfo> skill,
                                                  std::shared_ptr<StatusComponent> target) {
    if (!skill || !attacker || !target || target->EntityPtr() == nullptr || !utilitiesGather_) return true;
    const auto& effects = utilitiesGather_->EffectUtility();
    // Keeps the low 32 bits of the network id, to match the type of hitMonsterId. Other code that
    // compares with that field needs the same conversion.
    const auto monsterId =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(target->EntityPtr()->networkId() & 0xffffffffULL));
    if (monsterId == attacker->hitMonsterId) {
        attacker->hitSameMonsterCount += 1;
    } else {
        // The present hit already counts, so a new streak starts at 1 and not at 0. The effect
        // that the old streak left on the attacker is ended.
        attacker->hitSameMonsterCount = 1;
        if (attacker->hitSameMonsterEffectComponent && effects) effects->Kill(attacker->hitSameMonsterEffectComponent);
    }
    attacker->hitMonsterId = monsterId;
    // Comes after the counting, so the streak is kept up to date even without an effect utility.
    if (!effects) return true;
    // Uses the count with this hit included. With the conditions 2 and 5, hits 1 and 2 select the
    // first id, and from hit 3 on it is the second.
    const std::int32_t index = GetHitCountToEffectId(*skill, attacker->hitSameMonsterCount);
    if (CheckIsHaveEffect(skill->selfEffectIds)) {
        if (std::int32_t id = IdAt(skill->selfEffectIds, index); id != 0) {
            // The handle is kept so that a hit on another monster can end this effect. An id of 0
            // leaves the earlier handle in place.
            attacker->hitSameMonsterEffectComponent = effects->SpawnEffect(attacker, id);
        }
    }
    if (CheckIsHaveEffect(skill->enemyEffectIds)) {
        if (std::int32_t id = IdAt(skill->enemyEffectIds, index); id != 0) {
            target->hitSameMonsterEffectComponent = effects->SpawnEffect(target, id);
        }
    }
    return true;
}

}  // namespace ZanGame
