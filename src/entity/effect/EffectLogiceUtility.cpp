/*
 * Turns an effect record into changes on its target when the effect is applied, and undoes the
 * reversible ones when it ends. AddEffectLogice and RemoveEffectLogice pick a handler by record
 * type; the attribute handlers go through Change, which chooses the target's own table or its
 * rider's guns, and finish in IncCells or DecCells. IncCells writes what it really added to the
 * ledger in the spawn data and DecCells takes back those amounts, so start and end must share that
 * ledger. Calls without a ledger subtract the record's plain factors instead. The other handlers
 * delegate to utilities found in the registry.
 */
#include "entity/effect/EffectLogiceUtility.h"

#include <algorithm>

#include "config/DataManager.h"
#include "config/GameConst.h"
#include "config/RecordsCombat.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "entity/AnimationComponent.h"
#include "entity/CombatLinks.h"
#include "entity/GameplayService.h"
#include "entity/IAnimationUtility.h"
#include "entity/StatusComponent.h"
#include "entity/UtilitiesGather.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/effect/SpeedEffectView.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/ICameraUtility.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/ICharacterUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "entity/interfaces/IEffectUtility.h"
#include "entity/interfaces/IGunUtility.h"
#include "entity/interfaces/IMaterialUtility.h"
#include "entity/components/MaterialComponent.h"
#include "entity/interfaces/IMonsterAttackUtility.h"
#include "entity/interfaces/IMonsterMoveUtility.h"
#include "entity/interfaces/IMonsterUtility.h"
#include "entity/interfaces/IStatusUtility.h"

namespace ZanGame {

namespace {

constexpr int kBase = static_cast<int>(EAttributeValueType::AttributeBase);
// Columns are handled as int because ledger entries are read back that way; they are cast to
// EAttributeValueType at each attribute call.
constexpr int kAbsolute = static_cast<int>(EAttributeValueType::AttributeAbsolute);
constexpr int kPercent = static_cast<int>(EAttributeValueType::AttributePercent);

// The attribute type comes from a record, so it is checked against the table's rows before a cell
// is touched.
bool IsValidAttribute(EAttributeType type) { return AttributeComponent::IsValidRow(static_cast<int>(type)); }

// Null when there is no HUD view or the view does not implement ISpeedEffectView; callers test the
// result.
ISpeedEffectView* SpeedView() { return dynamic_cast<ISpeedEffectView*>(CombatLinks::HudViewComponent()); }

}  // namespace

void EffectLogiceUtility::Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) {
    utilitiesGather_ = std::move(utilitiesGather);
}

void EffectLogiceUtility::UnInit() { utilitiesGather_.reset(); }

// ---- attribute cells ----

void EffectLogiceUtility::IncCells(const std::shared_ptr<AttributeComponent>& attribute, const EffectInfo& record,
                                   EAttributeType type, EffectApplicationLedger* ledger) {
    const auto& attr = utilitiesGather_ ? utilitiesGather_->AttributeUtility() : nullptr;
    if (!attr || !attribute || !IsValidAttribute(type)) return;
    // Records what one cell actually gained since it held `before`.
    auto note = [&](EAttributeType row, int column, float before) {
        // Reads the cell back instead of trusting the requested amount. If a request for 50 raises
        // a cell from 10 to only 40, the ledger gets 30, and the end of the effect takes back 30.
        // An unchanged cell gets no entry.
        const float after = attr->GetAttribute(attribute, row, static_cast<EAttributeValueType>(column));
        if (ledger != nullptr && after != before) {
            ledger->changes.push_back(EffectCellChange{attribute, row, column, after - before});
        }
    };
    // Adds value to one cell and records the gain.
    auto add = [&](EAttributeType row, int column, float value) {
        const auto valueType = static_cast<EAttributeValueType>(column);
        // Must be read before IncAttribute, as the recorded gain is the difference from this
        // value.
        const float before = attr->GetAttribute(attribute, row, valueType);
        attr->IncAttribute(attribute, row, value, valueType);
        note(row, column, before);
    };
    switch (type) {
        case EAttributeType::Hp: {
            const float hp = attr->GetHp(attribute);
            const float maxHp = attr->GetMaxHp(attribute);
            // The percentage is a share of maximum HP, not of current HP. With hp 40, maximum 100,
            // percentFactor 0.25 and absoluteFactor 10 the result is 40 + 25 + 10 = 75; from hp 90
            // it would be 125 and is cut to 100. A percentFactor of 0 or less adds nothing here.
            float value = record.percentFactor > 0.0f ? hp + maxHp * record.percentFactor : hp;
            value += static_cast<float>(record.absoluteFactor);
            // HP is an amount that is used up: a heal is never recorded, so the end of a
            // lasting heal takes none of it back.
            attr->SetAttribute(attribute, EAttributeType::Hp, std::min(maxHp, value));
            break;
        }
        case EAttributeType::MaxHp: {
            // Taken before either cell changes, so the raise below covers the percent and absolute
            // parts together.
            const float before = attr->GetMaxHp(attribute);
            add(EAttributeType::MaxHp, kPercent, record.percentFactor);
            add(EAttributeType::MaxHp, kAbsolute, static_cast<float>(record.absoluteFactor));
            // Measured on the final maximum, so it holds however the cells combine. If the maximum
            // goes from 100 to 120, a fighter at 60 HP goes to 80. Only the two MaxHp cells are in
            // the ledger, not this HP gain.
            const float raise = attr->GetMaxHp(attribute) - before;
            // HP rises with the maximum; the raise of HP stays when the bonus ends.
            if (raise > 0.0f) attr->SetAttribute(attribute, EAttributeType::Hp, attr->GetHp(attribute) + raise);
            break;
        }
        case EAttributeType::Currency: {
            // The pick-up rate is applied first and gives a whole number. If an absoluteFactor of
            // 10 comes back as 12, then 12 is added and recorded. percentFactor plays no part for
            // currency.
            const int amount = attr->GetPickUpDollarRate(attribute, static_cast<float>(record.absoluteFactor));
            add(EAttributeType::Currency, kAbsolute, static_cast<float>(amount));
            break;
        }
        default:
            // Both cells are always tried; a factor of 0 leaves its cell unchanged and so leaves
            // no ledger entry.
            add(type, kPercent, record.percentFactor);
            add(type, kAbsolute, static_cast<float>(record.absoluteFactor));
            break;
    }
}

void EffectLogiceUtility::DecCells(const std::shared_ptr<AttributeComponent>& attribute, const EffectInfo& record,
                                   EAttributeType type, EffectApplicationLedger* ledger) {
    const auto& attr = utilitiesGather_ ? utilitiesGather_->AttributeUtility() : nullptr;
    if (!attr || !attribute || !IsValidAttribute(type)) return;
    // Without a ledger the record's own factors are subtracted: percentFactor 0.2 and
    // absoluteFactor 15 ask for 0.2 off the percent cell and 15 off the absolute cell, whatever
    // the start really added. The caller has to pair each such end with one start of the same
    // record.
    if (ledger == nullptr) {
        attr->DecAttribute(attribute, type, record.percentFactor, EAttributeValueType::AttributePercent);
        attr->DecAttribute(attribute, type, static_cast<float>(record.absoluteFactor),
                           EAttributeValueType::AttributeAbsolute);
        if (type == EAttributeType::Hp) KillWhenHpIsGone(attribute);
        return;
    }
    // Takes back every recorded change of this attribute on this component, latest first.
    auto& changes = ledger->changes;
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        // One ledger can hold entries for several components, such as each gun of a rider, so both
        // the type and the component must match. An entry whose component is gone locks to null
        // and never matches, because attribute is not null here.
        if (it->type != type || it->attribute.lock() != attribute) continue;
        // An effect applied three times with a gain of 5 has three entries, so its end takes back
        // 15. A negative delta is undone the same way, since subtracting it raises the cell again.
        attr->DecAttribute(attribute, it->type, it->delta, static_cast<EAttributeValueType>(it->column));
    }
    // The entries are dropped once undone, so a second end with the same ledger subtracts nothing.
    // Entries of other types or components stay for their own end.
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [&](const EffectCellChange& c) {
                                     return c.type == type && c.attribute.lock() == attribute;
                                 }),
                  changes.end());
    // Heals leave no entries, so the loop above finds none for them, but the HP check still runs.
    if (type == EAttributeType::Hp) KillWhenHpIsGone(attribute);
}

void EffectLogiceUtility::KillWhenHpIsGone(const std::shared_ptr<AttributeComponent>& attribute) {
    const auto& attr = utilitiesGather_ ? utilitiesGather_->AttributeUtility() : nullptr;
    const auto& status = utilitiesGather_ ? utilitiesGather_->StatusUtility() : nullptr;
    // Continues only when HP is 0 or below; a fighter with any HP left is not touched.
    if (!attr || !status || !attribute || attr->GetHp(attribute) > 0.0f) return;
    // The fighter is found through the StatusComponent beside the attribute table. A table without
    // one has nobody to kill.
    std::shared_ptr<StatusComponent> owner = attribute->GetComponent<StatusComponent>();
    // A fighter already dead is left alone, so ending several effects on it does not kill it
    // twice.
    if (!owner || !owner->isAlive()) return;
    engine::Log::Warning("The end of an HP effect left a fighter without HP: it dies");
    status->Kill(owner, EKillType::Normal);
}

void EffectLogiceUtility::GunCells(const std::vector<std::shared_ptr<GunComponent>>& guns, const EffectInfo& record,
                                   EAttributeType type, bool isInc, EffectApplicationLedger* ledger) {
    const auto& gunUtility = utilitiesGather_ ? utilitiesGather_->GunUtility() : nullptr;
    if (!gunUtility) return;
    // Iterates over a copy that also holds a reference to each gun, so a change to the caller's
    // list during the utility calls cannot invalidate the loop.
    const std::vector<std::shared_ptr<GunComponent>> list = guns;
    for (const auto& gun : list) {
        if (!gun) continue;
        // Noraml in the record means no filter, so every gun is changed; any other value limits
        // the effect to guns of exactly that type.
        if (record.attributeGunType != EGunType::Noraml && gunUtility->GetGunType(gun) != record.attributeGunType) {
            continue;
        }
        ChangeCells(gunUtility->GetGunAttribute(gun), record, type, isInc, ledger);
    }
}

void EffectLogiceUtility::ChangeCells(const std::shared_ptr<AttributeComponent>& attribute, const EffectInfo& record,
                                      EAttributeType type, bool isInc, EffectApplicationLedger* ledger) {
    if (isInc) {
        IncCells(attribute, record, type, ledger);
    } else {
        DecCells(attribute, record, type, ledger);
    }
}

void EffectLogiceUtility::RiderGunCells(const SpawnEffectData& data, const EffectInfo& record, EAttributeType type,
                                        bool isInc) {
    const auto& character = utilitiesGather_ ? utilitiesGather_->CharacterUtility() : nullptr;
    // The ledger is shared by pointer, so changes reach the effect's own record of them even
    // though the spawn data is const.
    if (character) GunCells(character->GetRiderGuns(data.target), record, type, isInc, data.ledger.get());
}

void EffectLogiceUtility::Change(const SpawnEffectData& data, const EffectInfo& record, EAttributeType type,
                                 bool isInc) {
    // The gun route finds the guns through the target, while the other route uses the target's own
    // table and does nothing without a target. Start and end must pass a record with the same
    // attributeTargetType, or the end looks in the wrong tables and finds no entries.
    if (record.attributeTargetType == EAttributeTarget::Gun) {
        RiderGunCells(data, record, type, isInc);
    } else if (data.target) {
        ChangeCells(data.target->attribute, record, type, isInc, data.ledger.get());
    }
}

void EffectLogiceUtility::EffectIncAttribute(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record,
                                             EAttributeType type) {
    if (record) Change(data, *record, type, true);
}

void EffectLogiceUtility::GunAttribute(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record,
                                       EAttributeType type, bool isInc) {
    // Goes straight to the rider's guns, whatever attributeTargetType the record names.
    if (record) RiderGunCells(data, *record, type, isInc);
}

void EffectLogiceUtility::GunAttribute(const std::vector<std::shared_ptr<GunComponent>>& guns,
                                       const std::shared_ptr<EffectInfo>& record, EAttributeType type, bool isInc) {
    // This form keeps no ledger, so its end subtracts the record's factors, not the measured
    // gains. Guns must have the same list and filter at both ends for the values to balance.
    if (record) GunCells(guns, *record, type, isInc, nullptr);
}

void EffectLogiceUtility::EffectDecAttribute(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record,
                                             EAttributeType type) {
    if (record) Change(data, *record, type, false);
}

void EffectLogiceUtility::EffectIncAttribute(const std::shared_ptr<AttributeComponent>& attribute,
                                             const std::shared_ptr<EffectInfo>& record, EAttributeType type) {
    // Works on the given table directly, without target choice or ledger; the matching
    // EffectDecAttribute overload subtracts the plain factors.
    if (record) IncCells(attribute, *record, type, nullptr);
}

void EffectLogiceUtility::EffectDecAttribute(const std::shared_ptr<AttributeComponent>& attribute,
                                             const std::shared_ptr<EffectInfo>& record, EAttributeType type) {
    if (record) DecCells(attribute, *record, type, nullptr);
}

// ---- apply and end by type ----

void EffectLogiceUtility::AddEffectLogice(const std::shared_ptr<StatusComponent>& target,
                                          const std::shared_ptr<EffectInfo>& record) {
    SpawnEffectData data;
    if (const auto& effects = utilitiesGather_ ? utilitiesGather_->EffectUtility() : nullptr) {
        // Wraps a bare target in spawn data with neutral kill and damage types, so this form runs
        // through the same switch as the full one.
        data = effects->CreateSpawnEffectData(nullptr, target, nullptr, EKillType::Normal, EDamageType::Normal, 0);
    } else {
        data.target = target;
    }
    AddEffectLogice(data, record);
}

void EffectLogiceUtility::AddEffectLogice(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    switch (record->type) {
        case EEffectType::SpeedUp:
            AddSpeedUpEffect(data, record);
            break;
        case EEffectType::Invincible:
            AddInvincibleEffect(data, record);
            break;
        case EEffectType::IncAttribute:
        // Starts exactly like IncAttribute, but RemoveEffectLogice has no case for it, so its gain
        // is permanent.
        case EEffectType::IncFixedAttribute:
            AddIncAttributeEffect(data, record);
            break;
        case EEffectType::ContinueDamage:
            AddContinueDamage(data, record);
            break;
        case EEffectType::MonsterRepel:
            AddMonsterRepel(data, record);
            break;
        case EEffectType::MonsterHeadArea:
            AddMonsterHeadArea(data, record);
            break;
        case EEffectType::NeuroVirus:
            AddNeuroVirus(data, record);
            break;
        case EEffectType::MonsterRelativeForce:
            AddMonsterRelativeForce(data, record);
            break;
        default:  // Damage multiplies hits; ShootMoment does nothing here
            break;
    }
}

void EffectLogiceUtility::RemoveEffectLogice(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    switch (record->type) {
        case EEffectType::SpeedUp:
            RemoveSpeedUpEffect(data, record);
            break;
        case EEffectType::Invincible:
            RemoveInvincibleEffect(data, record);
            break;
        case EEffectType::IncAttribute:
            RemoveIncAttributeEffect(data, record);
            break;
        case EEffectType::MonsterHeadArea:
            RemvoeMonsterHeadArea(data, record);
            break;
        case EEffectType::NeuroVirus:
            RemoveNeuroVirus(data, record);
            break;
        case EEffectType::MonsterRelativeForce:
            RemoveMonsterRelativeForce(data, record);
            break;
        default:  // what was dealt, pushed or fixed stays
            break;
    }
}

void EffectLogiceUtility::RemoveEffectLogice(const std::shared_ptr<StatusComponent>& target,
                                             const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    // Invincible is the one type this form can end, as it needs no spawn data. Any other type
    // changes nothing and is logged by its enum name.
    if (record->type == EEffectType::Invincible) {
        if (target) target->effectData.isInvincible = false;
        return;
    }
    const std::string_view typeName = engine::EnumInfoOf<EEffectType>().NameOf(static_cast<long long>(record->type));
    engine::Log::Error("  未处理:{0}", std::string(typeName));
}

bool EffectLogiceUtility::IsMainBike(const std::shared_ptr<StatusComponent>& target) const {
    if (!target) return false;
    const auto& status = utilitiesGather_ ? utilitiesGather_->StatusUtility() : nullptr;
    // Compares identity: the target must be the very component the status utility holds as main.
    return status && status->mainStatus() == target;
}

void EffectLogiceUtility::AddSpeedUpEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    // The speed cells change for any target, and before the record lookup, so a missing SpeedInfo
    // drops only the presentation below.
    Change(data, *record, EAttributeType::Speed, true);
    auto speed = DataManager::Instance()->GetData<SpeedInfo>(record->param);
    // A true IsMainBike also proves that the registry is set, which is why utilitiesGather_ is
    // used without a test from here on. Keep this check ahead of those uses.
    if (!speed || !IsMainBike(data.target)) return;
    if (const auto& move = utilitiesGather_->CharacterMoveUtility(); move && move->mainCharacterMove()) {
        // The start uses startTime and the end uses recoverTime, so speeding up and slowing down
        // can take different times.
        move->ChangeCharacterVelocity(static_cast<float>(speed->startTime) * GameConst::TO_SECOND);
    }
    if (speed->isShowUIEffect) {
        if (ISpeedEffectView* view = SpeedView()) view->ShowSpeedEffect();
    }
    if (speed->isShowIcon) {
        // The icon and the head effect are given the full duration here; RemoveSpeedUpEffect makes
        // no call for either.
        if (const auto& proxy = GameplayService::Instance()->combatProxy) proxy->onUpdateCharacaterSpeed(record->duration);
    }
    if (speed->isShowHeadEffect) {
        if (const auto& character = utilitiesGather_->CharacterUtility()) character->SpeedUpEffect(record->duration);
    }
    if (speed->isStartCamera) {
        if (const auto& camera = utilitiesGather_->CameraUtility(); camera && camera->mainCamera()) {
            camera->SpeedUpStartCamera(camera->mainCamera());
        }
    }
}

void EffectLogiceUtility::RemoveSpeedUpEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    // As at the start, the attribute is handled first and for any target, so the speed gain is
    // taken back even when the SpeedInfo is missing or the target is no longer the main bike.
    Change(data, *record, EAttributeType::Speed, false);
    auto speed = DataManager::Instance()->GetData<SpeedInfo>(record->param);
    if (!speed || !IsMainBike(data.target)) return;
    if (const auto& move = utilitiesGather_->CharacterMoveUtility(); move && move->mainCharacterMove()) {
        move->ChangeCharacterVelocity(static_cast<float>(speed->recoverTime) * GameConst::TO_SECOND);
    }
    if (speed->isShowUIEffect) {
        if (ISpeedEffectView* view = SpeedView()) view->HideSpeedEffect();
    }
    if (speed->isStartCamera) {
        if (const auto& camera = utilitiesGather_->CameraUtility(); camera && camera->mainCamera()) {
            camera->SpeedUpEndCamera(camera->mainCamera());
        }
    }
}

void EffectLogiceUtility::AddInvincibleEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>&) {
    if (data.target) data.target->effectData.isInvincible = true;
}

void EffectLogiceUtility::RemoveInvincibleEffect(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>&) {
    if (data.target) data.target->effectData.isInvincible = false;
}

void EffectLogiceUtility::AttributeFollowUps(const SpawnEffectData& data, EAttributeType type) {
    // Runs after the cells have changed, because both follow-ups use the new values. MaxHp counts
    // as well as Hp since it alters both the maximum and the current HP. Other attribute types
    // need no follow-up.
    if (type == EAttributeType::Hp || type == EAttributeType::MaxHp) {
        if (const auto& status = utilitiesGather_ ? utilitiesGather_->StatusUtility() : nullptr) {
            status->UpdateCharacterHp(data.target);
        }
    } else if (type == EAttributeType::Speed) {
        ChangeAnimationSpeed(data);
    }
}

void EffectLogiceUtility::AddIncAttributeEffect(const SpawnEffectData& data,
                                                const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    // The type comes from the record here, unlike the speed-up handlers, which always change
    // Speed.
    Change(data, *record, record->attributeType, true);
    AttributeFollowUps(data, record->attributeType);
}

void EffectLogiceUtility::RemoveIncAttributeEffect(const SpawnEffectData& data,
                                                   const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    // Must come before the follow-ups, or the HP update and the animation ratio would still
    // include the bonus.
    Change(data, *record, record->attributeType, false);
    AttributeFollowUps(data, record->attributeType);
}

void EffectLogiceUtility::AddContinueDamage(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    if (const auto& effects = utilitiesGather_ ? utilitiesGather_->EffectUtility() : nullptr) {
        // Only the record id is passed on; the effect utility deals the damage from the same spawn
        // data.
        effects->AddDamageEffect(data, record->id);
    }
}

void EffectLogiceUtility::AddMonsterRepel(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    if (const auto& move = utilitiesGather_ ? utilitiesGather_->MonsterMoveUtility() : nullptr) {
        // The meaning of param depends on the record type: here it goes to the move utility as it
        // is, while other handlers use it as the id of a SpeedInfo, ColorInfo or
        // RelativeForceInfo.
        move->MonsterRepel(data.target, record->param);
    }
}

void EffectLogiceUtility::AddMonsterHeadArea(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    if (const auto& monster = utilitiesGather_ ? utilitiesGather_->MonsterUtility() : nullptr) {
        monster->MonsterHeadArea(data.target, record->percentFactor);
    }
}

void EffectLogiceUtility::RemvoeMonsterHeadArea(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>&) {
    if (const auto& monster = utilitiesGather_ ? utilitiesGather_->MonsterUtility() : nullptr) {
        // The end passes 0 where the start passed percentFactor; no earlier value is kept or
        // restored.
        monster->MonsterHeadArea(data.target, 0.0f);
    }
}

void EffectLogiceUtility::AddNeuroVirus(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>& record) {
    if (!record || !utilitiesGather_ || !data.target) return;
    auto color = DataManager::Instance()->GetData<ColorInfo>(record->param);
    // Without a colour record the whole effect is skipped, including the flag, not just the tint.
    if (!color) return;
    const auto& attack = utilitiesGather_->MonsterAttackUtility();
    if (!attack || !attack->HasMonsterAttack(data.target)) return;
    const Entity* entity = data.target->EntityPtr();
    // A dead or destroyed entity is neither flagged nor tinted, so a late application cannot
    // recolour a monster that is already on its way out.
    if (entity == nullptr || entity->CheckStatusType(EEntityStatusType::Dead) ||
        entity->CheckStatusType(EEntityStatusType::Destroyed)) {
        return;
    }
    attack->SetNeuroVirus(data.target, true);
    if (const auto& material = utilitiesGather_->MaterialUtility()) {
        material->ChangeColor(data.target->GetComponent<MaterialComponent>(), color->r, color->g, color->b, color->a);
    }
}

void EffectLogiceUtility::RemoveNeuroVirus(const SpawnEffectData& data, const std::shared_ptr<EffectInfo>&) {
    if (!utilitiesGather_) return;
    const auto& attack = utilitiesGather_->MonsterAttackUtility();
    // There is no death check here, unlike at the start: a monster that died during the effect
    // still gets its flag and colour reset as long as it has its attack part.
    if (!attack || !attack->HasMonsterAttack(data.target)) return;
    // Called while the virus flag is still set; the flag is cleared only afterwards.
    if (const auto& move = utilitiesGather_->MonsterMoveUtility()) move->MonsterLockCurrentPosition(data.target);
    attack->SetNeuroVirus(data.target, false);
    if (const auto& material = utilitiesGather_->MaterialUtility()) {
        material->RecoverColor(data.target ? data.target->GetComponent<MaterialComponent>() : nullptr);
    }
}

void EffectLogiceUtility::AddMonsterRelativeForce(const SpawnEffectData& data,
                                                  const std::shared_ptr<EffectInfo>& record) {
    if (!record) return;
    auto force = DataManager::Instance()->GetData<RelativeForceInfo>(record->param);
    // A missing force record means that no force is added, though the end still calls the removal.
    if (!force) return;
    if (const auto& monster = utilitiesGather_ ? utilitiesGather_->MonsterUtility() : nullptr) {
        monster->CollisionAddRelativeForce(data.target, force, record->duration);
    }
}

void EffectLogiceUtility::RemoveMonsterRelativeForce(const SpawnEffectData& data,
                                                     const std::shared_ptr<EffectInfo>&) {
    if (const auto& monster = utilitiesGather_ ? utilitiesGather_->MonsterUtility() : nullptr) {
        monster->CollisionRemoveRelativeForce(data.target);
    }
}

void EffectLogiceUtility::ChangeAnimationSpeed(const SpawnEffectData& data) {
    if (!utilitiesGather_ || !data.target || !data.target->attribute) return;
    const auto& attr = utilitiesGather_->AttributeUtility();
    const auto& animation = utilitiesGather_->AnimationUtility();
    if (!attr || !animation) return;
    // The ratio is taken from the current speed each time, not multiplied onto the last one, so
    // repeated changes do not build up. Base 10 and speed 15 give 1.5; once the bonus ends and
    // speed is 10 again, the result is 1.
    const float base = attr->GetBaseSpeed(data.target->attribute);
    if (base == 0.0f) return;  // no ratio to take: the speed stays as it is
    const Entity* entity = data.target->EntityPtr();
    if (entity == nullptr) return;
    const auto component = entity->GetEntityComponent<AnimationComponent>();
    if (!component) return;
    animation->ChangeAnimationSpeed(component, attr->GetSpeed(data.target->attribute) / base);
}

}  // namespace ZanGame
