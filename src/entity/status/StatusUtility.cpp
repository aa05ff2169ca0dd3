/*
 * Applies damage, healing, death and revival to the fighters, and finds targets by area, team or
 * id. Damage enters through DecHp, which has SetHp write the HP and refresh the displays, and then
 * calls Kill if nothing is left; a heal goes to SetHp as negative damage. Area damage passes
 * through HitMonsterDamage, which searches a circle and hands each enemy found to the monster
 * utility. The area searches return one shared list, so a result holds only until the next search.
 * The main status is cached from its first successful lookup until UnInit.
 */
#include "entity/status/StatusUtility.h"

#include <cmath>

#include "config/GameConst.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "entity/EntityWorld.h"
#include "entity/UtilitiesGather.h"
#include "entity/GameplayService.h"
#include "entity/IGameUtility.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/ICharacterUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "entity/interfaces/IEffectUtility.h"
#include "entity/interfaces/IEquipmentUtility.h"
#include "entity/interfaces/IHpUtility.h"
#include "entity/interfaces/IMonsterUtility.h"
#include "entity/interfaces/ISettlementUtility.h"
#include "entity/interfaces/IShootMomentUtility.h"
#include "entity/interfaces/ISkillUtility.h"
#include "entity/interfaces/ISoundCombatUtility.h"

namespace ZanGame {

namespace {

// An unchecked cast: the component must really be a StatusComponent. It must also be owned by a
// shared_ptr, or shared_from_this throws.
std::shared_ptr<StatusComponent> AsStatus(EntityComponent* component) {
    return std::static_pointer_cast<StatusComponent>(component->shared_from_this());
}

// Calls fn for every valid status of the world, in the world's order.
template <class Fn>
void ForEachValidStatus(EntityWorld* world, Fn&& fn) {
    if (world == nullptr) return;
    for (EntityComponent* component : world->AllComponents<StatusComponent>()) {
        if (component->isInValid()) continue;
        // The callback returns true to go on and false to end the walk. Searches for a single
        // status use false to stop at their first match.
        if (!fn(AsStatus(component))) return;
    }
}

}  // namespace

// Clearing a vector keeps its capacity, so the searches can reuse this memory instead of
// allocating each time.
StatusUtility::StatusUtility() { meetStatusList_.reserve(MEET_STATUS_CAPACITY); }

void StatusUtility::Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) {
    utilitiesGather_ = std::move(utilitiesGather);
}

// The cached main status has to go too: mainStatus() asks the service only when the cache is
// empty, so a pointer left here would carry the old character into the next run.
void StatusUtility::UnInit() {
    utilitiesGather_.reset();
    mainStatus_.reset();
    meetStatusList_.clear();
    checkingHpSkills_ = false;
}

// Looked up on each call and owned by the service, so the raw pointer should not be stored. It is
// null before the service exists, and the searches then find nothing.
EntityWorld* StatusUtility::World() const {
    if (!GameplayService::HasInstance()) return nullptr;
    return GameplayService::Instance()->world.get();
}

// Takes the circle's centre from the object's local space to world space, so it follows the object
// as it moves and turns. On false the output is left unchanged, and callers must not use it.
bool StatusUtility::CircleCentre(const StatusComponent& status, engine::Vector3& centre) {
    const engine::Transform* transform = status.targetTransform.Get();
    if (transform == nullptr) return false;
    centre = transform->TransformPoint(status.radiusCenter);
    return true;
}

// A null result is not kept: as long as there is no main character, each call asks the service
// again.
std::shared_ptr<StatusComponent> StatusUtility::mainStatus() {
    if (!mainStatus_ && GameplayService::HasInstance()) mainStatus_ = GameplayService::Instance()->mainCharacter;
    return mainStatus_;
}

// The calculator turns the factor into a damage amount for the main character. A result of 0 or
// less is dropped, because SetHp would take a negative amount as a heal.
void StatusUtility::MainCharacterDecHp(float damageFactor, EKillType killType) {
    if (!utilitiesGather_) return;
    const auto& calculator = utilitiesGather_->DamageCalculatorUtility();
    std::shared_ptr<StatusComponent> main = mainStatus();
    if (!calculator || !main) return;
    const std::int32_t damage = calculator->PropsAttackDamageCalculator(damageFactor, main);
    if (damage > 0) DecHp(main, damage, killType, EDamageNumberType::Normal);
}

// A heal is negative damage: an amount of 20 at 50 HP becomes 50 - (-20) = 70, capped at the
// maximum. It goes to SetHp and not to DecHp, so neither the death check nor the injury sound
// follows.
void StatusUtility::MainCharacterIncHp(std::int32_t amount) {
    if (amount <= 0) return;
    std::shared_ptr<StatusComponent> main = mainStatus();
    if (!main) return;
    SetHp(main, -amount, EKillType::Normal, EDamageNumberType::Normal);
}

// Returns false when the hit was not applied, for example because the target is dead or
// invincible; there is then no death check and no injury reaction.
bool StatusUtility::DecHp(std::shared_ptr<StatusComponent> target, std::int32_t damage, EKillType killType,
                          EDamageNumberType numberType) {
    if (!target || !target->isAlive()) return false;
    if (!SetHp(target, damage, killType, numberType)) return false;
    // Used without null checks, because SetHp returns true only after it has found the utilities
    // and the target's attribute present.
    const auto& attributes = utilitiesGather_->AttributeUtility();
    // The HP is read back, not worked out from the damage: armour may have taken the hit, and
    // HP-tier skills started by the refresh may have changed the value.
    if (attributes->GetHp(target->attribute) <= 0.0f) {
        Kill(target, killType);
    } else if (target->teamType == ETeamType::Blue) {
        // Also reached when armour took the whole hit, since SetHp reports that as applied.
        if (const auto& sound = utilitiesGather_->SoundCombatUtility()) sound->BeHit01();
        if (const auto& character = utilitiesGather_->CharacterUtility()) character->CharacterInjured();
    }
    return true;
}

// Writes the HP and updates what is shown, but never kills; that is left to DecHp. A positive
// amount is a hit, a negative one a heal, and an invincible target refuses both.
bool StatusUtility::SetHp(std::shared_ptr<StatusComponent> target, std::int32_t damage, EKillType killType,
                          EDamageNumberType numberType) {
    (void)killType;
    if (!target || !target->isAlive() || target->effectData.isInvincible || !target->attribute) return false;
    if (!utilitiesGather_ || !utilitiesGather_->AttributeUtility()) return false;
    const auto& attributes = utilitiesGather_->AttributeUtility();

    const bool isSelf = target->teamType == ETeamType::Blue;
    const float hp = attributes->GetHp(target->attribute);
    const float maxHp = attributes->GetMaxHp(target->attribute);
    // Kept between 0 and the maximum: 30 HP minus 50 gives 0, and 90 HP with a heal of 20 and a
    // maximum of 100 gives 100.
    const float plainHp = std::min(std::max(hp - static_cast<float>(damage), 0.0f), maxHp);

    bool throughArmour = false;
    const auto& equipment = utilitiesGather_->EquipmentUtility();
    // Only a hit goes into the armour; a heal always reaches the HP.
    if (isSelf && damage > 0 && equipment && equipment->isArmorDefense()) {
        const std::int32_t remnant = equipment->GetRemnantArmorDefense(static_cast<float>(damage));
        // The flag is read again because the call above can change it. Nothing left with the flag
        // now down is treated as armour that broke on this hit; nothing left with the flag still
        // up means that no piece was there to take it.
        if (remnant <= 0 && equipment->isArmorDefense()) {
            // No armour piece took the hit (the flag outlived the pieces): the hit is not
            // absorbed and the flag goes.
            equipment->SetisArmorDefense(false);
        } else {
            // From here on the plain result is not used. While some armour remains, the HP is not
            // written at all.
            throughArmour = true;
            if (const auto& settlement = utilitiesGather_->SettlementUtility()) {
                settlement->UpdateArmorDefenseHp(static_cast<float>(remnant),
                                                 static_cast<float>(equipment->maxArmorDefenseHp()));
            }
            if (remnant <= 0) {
                // The armour broke: only the part it did not absorb reaches the HP.
                attributes->SetHp(target->attribute,
                                  std::min(std::max(hp + static_cast<float>(remnant), 0.0f), maxHp));
            }
        }
    }
    // Covers heals, targets without armour and the case above where the flag was cleared.
    if (!throughArmour) attributes->SetHp(target->attribute, plainHp);

    // Must follow the HP write, because the refresh reads the value back from the attributes. For
    // the bike it can also start the HP-tier skills.
    ShowHpBar(target, isSelf);

    if (const auto& hpBars = utilitiesGather_->HpUtility()) {
        engine::Vector3 position;
        if (const engine::Transform* transform = target->targetTransform.Get()) position = transform->Position();
        if (isSelf) {
            const auto& shootMoment = utilitiesGather_->ShootMomentUtility();
            if (shootMoment && shootMoment->IsInGame()) position.y += 1.0f;
        }
        // Passes on the incoming amount, not the HP really lost: a hit of 50 on 30 HP, or one
        // taken by armour, is still handed over as 50. A heal arrives as a negative number.
        hpBars->ShowHpNumber(position, numberType, damage, isSelf);
    }
    return true;
}

void StatusUtility::ShowHpBar(std::shared_ptr<StatusComponent> target, bool isSelf) {
    if (!target) return;
    if (isSelf) {
        UpdateCharacterHp(target);
        return;
    }
    if (!utilitiesGather_) return;
    if (const auto& hpBars = utilitiesGather_->HpUtility()) hpBars->UpdateEnemyHp(target->attribute);
}

// Starts the death but does not remove the target; StatusSystem does that once deadDelay has run
// out. The state changes before the other utilities are told, so whatever they start already finds
// the target dead.
void StatusUtility::Kill(std::shared_ptr<StatusComponent> target, EKillType killType) {
    if (!target) return;
    target->ChangeStatusType(EEntityStatusType::Dead);
    if (!utilitiesGather_) return;
    if (const auto& hpBars = utilitiesGather_->HpUtility()) {
        if (const Entity* entity = target->EntityPtr()) hpBars->RemoveEnemyHp(entity->networkId());
    }
    switch (target->statusType) {
        case EStatusType::Character:
            engine::Log::Info("玩家死亡");
            if (const auto& sound = utilitiesGather_->SoundCombatUtility()) sound->MotoBomb();
            if (const auto& character = utilitiesGather_->CharacterUtility()) character->CharacterDead(target);
            break;
        case EStatusType::Monster:
            if (const auto& monster = utilitiesGather_->MonsterUtility()) monster->MonsterDead(target, killType);
            break;
        // Props get no reaction of their own: the state change and the removal of the HP bar are
        // all that happens.
        case EStatusType::Props:
            break;
    }
}

// Only sets the state; no list is changed here.
void StatusUtility::RemovStatus(std::shared_ptr<StatusComponent> target) {
    if (target) target->ChangeStatusType(EEntityStatusType::Destroyed);
}

// Finds the statuses in a rectangle centred on the matrix's origin, whichever way it is turned.
// The height runs along the local z axis, and the vertical offset is ignored. There is no team
// filter, so the caller has to sort out its own side.
const IStatusUtility::StatusList& StatusUtility::FindStatusInRect(const engine::Matrix4x4& worldMatrix, float width,
                                                                 float height) {
    meetStatusList_.clear();
    // In the rectangle's own space the test comes down to two comparisons, even when the rectangle
    // is rotated.
    const engine::Matrix4x4 toLocal = worldMatrix.Inverse();
    ForEachValidStatus(World(), [&](std::shared_ptr<StatusComponent> status) {
        engine::Vector3 centre;
        if (!CircleCentre(*status, centre)) return true;
        const engine::Vector3 local = toLocal.MultiplyPoint3x4(centre);
        // Each half side is widened by the status's radius: with a width of 4 and a radius of 0.5,
        // a centre counts while its local x is within 2.5 of the middle.
        if (std::fabs(local.x) < width * 0.5f + status->radius && std::fabs(local.z) < height * 0.5f + status->radius) {
            meetStatusList_.push_back(std::move(status));
        }
        return true;
    });
    return meetStatusList_;
}

// teamId is the side to leave out, normally the searcher's own. Two circles that just touch count
// as a hit: radii of 1 and 3 match at a distance of 4. Unlike the rectangle search, this one
// measures in three dimensions, so a difference in height counts.
const IStatusUtility::StatusList& StatusUtility::FindRadiusRangeEnemyInCircle(const engine::Vector3& position,
                                                                             float radius, ETeamType teamId) {
    meetStatusList_.clear();
    ForEachValidStatus(World(), [&](std::shared_ptr<StatusComponent> status) {
        if (status->teamType == teamId) return true;
        engine::Vector3 centre;
        if (!CircleCentre(*status, centre)) return true;
        if (engine::Vector3::Distance(centre, position) <= status->radius + radius) {
            meetStatusList_.push_back(std::move(status));
        }
        return true;
    });
    return meetStatusList_;
}

// Walks the statuses one by one and stops at the first match. It leaves the shared list alone, so
// it does not disturb an earlier search result.
std::shared_ptr<StatusComponent> StatusUtility::GetStatusByEntityId(std::uint64_t id) {
    std::shared_ptr<StatusComponent> found;
    ForEachValidStatus(World(), [&](std::shared_ptr<StatusComponent> status) {
        if (status->EntityPtr()->networkId() != id) return true;
        found = std::move(status);
        return false;
    });
    return found;
}

// Needs the searcher itself first, since its team defines who is an enemy; an unknown id gives
// null. The shared list is refilled, so an earlier search result is lost.
std::shared_ptr<StatusComponent> StatusUtility::FindRandomEnemyStatusByEntityId(std::uint64_t id) {
    std::shared_ptr<StatusComponent> self = GetStatusByEntityId(id);
    if (!self) return nullptr;
    meetStatusList_.clear();
    ForEachValidStatus(World(), [&](std::shared_ptr<StatusComponent> status) {
        if (status->teamType != self->teamType) meetStatusList_.push_back(std::move(status));
        return true;
    });
    if (meetStatusList_.empty()) return nullptr;
    // The result is used directly as an index, so the upper end must be exclusive: three enemies
    // need 0, 1 or 2.
    const int index = engine::Random::Range(0, static_cast<int>(meetStatusList_.size()));
    return meetStatusList_[static_cast<std::size_t>(index)];
}

// Returns the first enemy in the world's order that lies within the window, not the nearest. Only
// the z axis counts: for a bullet at z 100 with limits of 5 and 40, an enemy must be between 105
// and 140, with both ends excluded.
std::shared_ptr<StatusComponent> StatusUtility::FindTurretEnemyStatusByEntityId(std::uint64_t id,
                                                                               engine::Transform* bullet) {
    std::shared_ptr<StatusComponent> self = GetStatusByEntityId(id);
    const auto& tuning = GameConst::gameConstInfo;
    if (!self || bullet == nullptr || !tuning) return nullptr;
    const float z0 = bullet->Position().z;
    const auto minDistance = static_cast<float>(tuning->minTurretDistance);
    const auto maxDistance = static_cast<float>(tuning->maxTurretDistance);
    std::shared_ptr<StatusComponent> found;
    ForEachValidStatus(World(), [&](std::shared_ptr<StatusComponent> status) {
        if (status->teamType == self->teamType) return true;
        const engine::Transform* transform = status->targetTransform.Get();
        if (transform == nullptr) return true;
        const float ahead = transform->Position().z - z0;
        if (ahead > minDistance && ahead < maxDistance) {
            found = std::move(status);
            return false;
        }
        return true;
    });
    return found;
}

// Moves an object and everything below it to a layer. Objects on the ignored layer keep theirs,
// but their children are still visited. The root is always moved, even if it is on the ignored
// layer.
void StatusUtility::SetPrefabLayer(engine::SceneObject* obj, const std::string& layerName,
                                   const std::string& ignoreLayerName) {
    if (obj == nullptr || layerName.empty()) return;
    const int layer = engine::Layers::NameToLayer(layerName);
    if (layer < 0) {
        engine::Log::Warning("SetPrefabLayer: no layer named {0}", layerName);
        return;
    }
    // A negative value means that nothing is ignored; an empty name gives that too.
    const int ignoreLayer = ignoreLayerName.empty() ? -1 : engine::Layers::NameToLayer(ignoreLayerName);
    obj->SetLayer(layer);
    std::vector<engine::SceneObject*> pending = obj->GetChildren();
    // Uses its own stack instead of recursion. The order of the visits does not matter, as each
    // object is decided by itself.
    while (!pending.empty()) {
        engine::SceneObject* child = pending.back();
        pending.pop_back();
        if (ignoreLayer < 0 || child->Layer() != ignoreLayer) child->SetLayer(layer);
        for (engine::SceneObject* grandChild : child->Children()) pending.push_back(grandChild);
    }
}

void StatusUtility::CharacterSwingMove(std::shared_ptr<StatusComponent> status, const engine::Vector2& delta) {
    if (!status || !utilitiesGather_) return;
    const auto& move = utilitiesGather_->CharacterMoveUtility();
    if (!move) return;
    move->CharacterSwingMove(move->GetCharacterMove(status), delta, false);
}

void StatusUtility::CharacterStopSwingMove(std::shared_ptr<StatusComponent> status) { (void)status; }

// Has no effect outside the shoot moment. A missing camera utility leaves out only the camera
// offset; the aim still moves.
void StatusUtility::CharacterShootCollimation(const engine::Vector2& delta, const engine::Vector3& screenPoint) {
    if (!utilitiesGather_) return;
    const auto& shootMoment = utilitiesGather_->ShootMomentUtility();
    if (!shootMoment || !shootMoment->IsInGame()) return;
    if (const auto& camera = utilitiesGather_->CameraUtility()) {
        camera->SetCollimationOffsetPosition(camera->mainCamera(), delta);
    }
    shootMoment->ShootCollimation(screenPoint, delta);
}

// The wave starts at the centre of the bike's own circle. It counts as a collision, so no attack
// attributes go with it.
void StatusUtility::ShockWaveDamage(float radius, std::int32_t effectId, EKillType killType) {
    std::shared_ptr<StatusComponent> main = mainStatus();
    engine::Vector3 centre;
    if (!main || !CircleCentre(*main, centre)) return;
    HitMonsterDamage(main, centre, radius, effectId, killType, EDamageType::Collider, nullptr);
}

// The main status counts as the attacker whatever set off the oil, so its own team is spared.
void StatusUtility::OilDamage(const engine::Vector3& pos, float radius, std::int32_t effectId, EKillType killType,
                              std::shared_ptr<AttributeComponent> attackAttribute) {
    HitMonsterDamage(mainStatus(), pos, radius, effectId, killType, EDamageType::Shoot, std::move(attackAttribute));
}

// Here the caller names the attacker, and a null attacker means that no damage is done.
void StatusUtility::ShootExplodeDamage(const engine::Vector3& pos, float radius, std::int32_t effectId,
                                       EKillType killType, std::shared_ptr<StatusComponent> attacker,
                                       std::shared_ptr<AttributeComponent> attackAttribute) {
    HitMonsterDamage(std::move(attacker), pos, radius, effectId, killType, EDamageType::Shoot,
                     std::move(attackAttribute));
}

void StatusUtility::HitMonsterDamage(std::shared_ptr<StatusComponent> attacker, const engine::Vector3& pos,
                                     float radius, std::int32_t effectId, EKillType killType, EDamageType damageType,
                                     std::shared_ptr<AttributeComponent> attackAttribute) {
    if (!attacker || !utilitiesGather_) return;
    const auto& monster = utilitiesGather_->MonsterUtility();
    if (!monster) return;
    // A copy: a hit can lead to another search, which refills the shared list.
    const StatusList candidates = FindRadiusRangeEnemyInCircle(pos, radius, attacker->teamType);
    // The copied list also keeps each candidate in memory through the loop, even if an earlier hit
    // in it led to its removal.
    for (const auto& candidate : candidates) {
        monster->HitMonster(attacker, candidate, killType, damageType, attackAttribute, nullptr, effectId);
    }
}

// Brings the bike's displays up to date from the stored HP. The skill check comes last, so the
// displays are refreshed before a skill changes the HP again.
void StatusUtility::UpdateCharacterHp(std::shared_ptr<StatusComponent> target) {
    if (!target || target->teamType != ETeamType::Blue || !utilitiesGather_) return;
    if (const auto& settlement = utilitiesGather_->SettlementUtility()) {
        if (const auto& attributes = utilitiesGather_->AttributeUtility()) {
            settlement->UpdateCharacterHp(attributes->GetHp(target->attribute),
                                          attributes->GetMaxHp(target->attribute));
        }
    }
    if (const auto& hpBars = utilitiesGather_->HpUtility()) hpBars->UpdateCharacterHp(target->attribute);
    if (const auto& character = utilitiesGather_->CharacterUtility()) character->CheckHpSmoking(target->attribute);
    // The HP-tier skills may change HP themselves; the refresh that causes does not try
    // them again.
    if (checkingHpSkills_) return;
    // If a tier skill heals the bike, SetHp leads back here through ShowHpBar: the displays are
    // refreshed a second time, and the flag then ends the nested call. The null target means that
    // only the skills' self effects can apply.
    if (const auto& skills = utilitiesGather_->SkillUtility()) {
        checkingHpSkills_ = true;
        skills->CheckSkill(ESkillType::CharacterHp, nullptr);
        checkingHpSkills_ = false;
    }
}

// Changes no state itself. Kill does not come here: it calls the method of the same name on the
// character utility.
void StatusUtility::CharacterDead(std::shared_ptr<StatusComponent> status) {
    (void)status;
    if (!utilitiesGather_) return;
    if (const auto& game = utilitiesGather_->GameUtility()) game->CheckGameOver();
}

void StatusUtility::CharacterRevive(std::shared_ptr<StatusComponent> status) {
    if (!status) return;
    // Has to come first, because SetHp refuses a target that is not alive, and HP restored by the
    // revive effects would be lost.
    status->ChangeStatusType(EEntityStatusType::Alive);
    if (!utilitiesGather_) return;
    const auto& camera = utilitiesGather_->CameraUtility();
    // Without a camera utility the revival is treated as one outside the shoot moment.
    const bool inShootMoment = camera && camera->CheckIsShootMoment();
    // Missing tuning data leaves out only the effects; the character and the shoot moment are
    // still told of the revival.
    if (const auto& tuning = GameConst::gameConstInfo) {
        if (const auto& effects = utilitiesGather_->EffectUtility()) {
            effects->SpawnEffect(status, inShootMoment ? tuning->shootMomentReviveEffectIds
                                                       : tuning->parkourReviveEffectIds);
        }
    }
    if (const auto& character = utilitiesGather_->CharacterUtility()) character->CharacterRevive(status);
    if (inShootMoment) {
        if (const auto& shootMoment = utilitiesGather_->ShootMomentUtility()) {
            shootMoment->CharacterRevive(shootMoment->mainShootMoment());
        }
    }
}

}  // namespace ZanGame
