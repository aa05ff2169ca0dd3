/*
 * Builds a fixture in which status, skill, settlement, attribute and damage code runs for real
 * while its neighbours are fakes that write to one shared journal. SetUp registers the parts and
 * the fakes. MakeWorld then initialises the world, fetches the interfaces under test, hands the
 * name table to the fakes that print fighters, puts a recording proxy on the combat host and
 * empties the journal. Fighter, Bike and Monster need that world, so MakeWorld must run before
 * them. Since fakes and proxy share the journal, a test can compare the exact order of calls
 * across parts. TearDown takes the test's objects off the host before it shuts the world down.
 */
#pragma once
// A world with the real status, skill, settlement, attribute and damage parts, recording
// fakes of every part they reach (effects, HUD bars, armour, bike, monsters, sounds, shoot
// moment, camera, props, guns), a recording combat proxy on the combat host, and helpers
// that make the bike and monsters.

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/DataManager.h"
#include "config/RecordsCharacter.h"
#include "config/RecordsCombat.h"
#include "config/RecordsGun.h"
#include "config/RecordsMeta.h"
#include "engine/core/Numeric.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "entity/EntityTestSupport.h"
#include "entity/EntityWorld.h"
#include "entity/GameplayService.h"
#include "entity/ICombatProxy.h"
#include "entity/IGameUtility.h"
#include "entity/SettlementData.h"
#include "entity/StatusComponent.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/attribute/AttributeSetup.h"
#include "entity/effect/EffectComponent.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/ICharacterMoveUtility.h"
#include "entity/interfaces/ICharacterUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "entity/interfaces/IEffectLogiceUtility.h"
#include "entity/interfaces/IEffectUtility.h"
#include "entity/interfaces/IEquipmentUtility.h"
#include "entity/interfaces/IGunUtility.h"
#include "entity/interfaces/IHpUtility.h"
#include "entity/interfaces/IMonsterUtility.h"
#include "entity/interfaces/IPropsUtility.h"
#include "entity/interfaces/IRoleUtility.h"
#include "entity/interfaces/ISettlementUtility.h"
#include "entity/interfaces/IShootMomentUtility.h"
#include "entity/interfaces/ISkillUtility.h"
#include "entity/interfaces/ISoundCombatUtility.h"
#include "entity/interfaces/IStatusUtility.h"
#include "entity/status/SettlementUtility.h"
#include "entity/status/SkillComponent.h"
#include "entity/status/StatusSetup.h"

namespace statustest {

using namespace ZanGame;
using entitytest::FakeUtility;
using entitytest::Journal;
using Status = std::shared_ptr<StatusComponent>;
using Attr = std::shared_ptr<AttributeComponent>;
using Ids = std::vector<std::int32_t>;

// Uses default stream formatting, so trailing zeros vanish and at most six significant digits
// remain: 3.0f becomes "3" and 0.25f becomes "0.25". Expected journal lines must be written in
// that form.
inline std::string F(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Puts a comma before each id but the first, so {61, 62} gives "61,62" and an empty list gives an
// empty string.
inline std::string Join(const Ids& ids) {
    std::string s;
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + std::to_string(ids[i]);
    return s;
}

// Names of the fighters of a test, for the journal lines.
struct Names {
    // Keyed by address without owning the fighter, so an entry does not keep its fighter alive.
    // Fighter() adds the entries, and nothing here removes them.
    std::map<const StatusComponent*, std::string> byStatus;
    // A null fighter prints as "none" and one that Fighter() did not register prints as "?", so a
    // journal line tells a missing target from an unknown one.
    std::string Of(const Status& s) const {
        if (!s) return "none";
        auto it = byStatus.find(s.get());
        return it == byStatus.end() ? "?" : it->second;
    }
};

// Records every spawn, particle and kill; a spawn by single id answers a new effect.
class EffectFake final : public FakeUtility<IEffectUtility> {
public:
    EffectFake(Journal* journal, std::string name) : FakeUtility(journal, std::move(name)) {}
    // Holds the attacker and target data together with the requested ids, so a test can check
    // fields that the journal line leaves out, such as killType or hitCount.
    struct DataSpawn {
        SpawnEffectData data;
        Ids ids;
    };
    // Copies the six arguments into the record without computing anything, so whatever later
    // reaches dataSpawns or particles can be compared directly with what the caller passed in.
    SpawnEffectData CreateSpawnEffectData(const Status& attacker, const Status& target, const Attr& attackAttribute,
                                          EKillType killType, EDamageType damageType, std::int32_t hitCount) override {
        SpawnEffectData d;
        d.attacker = attacker;
        d.target = target;
        d.attackAttribute = attackAttribute;
        d.killType = killType;
        d.damageType = damageType;
        d.hitCount = hitCount;
        return d;
    }
    // Both AddDamageEffect overloads answer false and leave no journal line, so damage code under
    // test sees that no damage effect was added.
    bool AddDamageEffect(const Status&, const Status&, EKillType, EDamageType, const Attr&, std::int32_t,
                         std::int32_t) override {
        return false;
    }
    bool AddDamageEffect(const SpawnEffectData&, std::int32_t) override { return false; }
    void MultiplicationEffect(std::int32_t, std::int32_t&) override {}
    engine::Transform* ShowParticle(const Status&, const Status&, const std::shared_ptr<EffectInfo>&,
                                    engine::Vector3&) override {
        return nullptr;
    }
    engine::Transform* ShowParticle(const Status&, const Status&, const std::string&, EParticleParent,
                                    const std::string&, engine::Vector3&) override {
        return nullptr;
    }
    // The list form journals all ids in one line and creates no component, so spawned stays
    // unchanged. A test that needs the component has to go through the single id form below.
    void SpawnEffect(const Status& target, const Ids& effectIds) override {
        Note("Spawn(" + names->Of(target) + ":" + Join(effectIds) + ")");
        // Calling an empty std::function throws, so the hook is tested first. It runs after the
        // journal line is written, which places anything the hook journals behind the spawn.
        if (onSpawn) onSpawn(target);
    }
    // Returns the same pointer that it stores in spawned, so a test can match a later entry of
    // killed with the effect handed out here. The component is default constructed and carries no
    // data for effectId.
    std::shared_ptr<EffectComponent> SpawnEffect(const Status& target, std::int32_t effectId) override {
        Note("Spawn(" + names->Of(target) + ":" + std::to_string(effectId) + ")");
        auto effect = std::make_shared<EffectComponent>();
        // Stored before the hook runs, so that onSpawn can already find the new effect at the back
        // of spawned.
        spawned.push_back(effect);
        if (onSpawn) onSpawn(target);
        return effect;
    }
    // Journals attacker and target as "attacker>target" and keeps the full data. Unlike the two
    // forms that take a target, it does not call onSpawn.
    void SpawnEffect(const SpawnEffectData& data, const Ids& effectIds) override {
        Note("SpawnData(" + names->Of(data.attacker) + ">" + names->Of(data.target) + ":" + Join(effectIds) + ")");
        dataSpawns.push_back({data, effectIds});
    }
    std::shared_ptr<EffectComponent> SpawnEffect(const SpawnEffectData&, std::int32_t) override { return nullptr; }
    std::shared_ptr<EffectComponent> SpawnEffect(const SpawnEffectData&, const std::shared_ptr<EffectInfo>&) override {
        return nullptr;
    }
    void AddParticleEffect(const SpawnEffectData&, const std::shared_ptr<EffectInfo>&) override {}
    // The journal line shows the path, the numeric parent type and the mount point. The fighters
    // are not in the line and have to be read from particles, which grows by one entry per call.
    void AddParticleEffect(const SpawnEffectData& data, const std::string& path, EParticleParent parentType,
                           const std::string& mountPoint) override {
        Note("Particle(" + path + "," + std::to_string(static_cast<int>(parentType)) + "," + mountPoint + ")");
        particles.push_back(data);
    }
    bool EffectRelation(const Status&, const std::shared_ptr<EffectInfo>&) override { return false; }
    std::shared_ptr<EffectComponent> GetEffectComponentToId(const Status&, std::int32_t) override { return nullptr; }
    std::shared_ptr<EffectComponent> GetEffectComponentToType(const Status&, EEffectType) override { return nullptr; }
    std::shared_ptr<EffectComponent> GetEffectComponentToGroup(const Status&, std::int32_t) override {
        return nullptr;
    }
    std::int32_t GetEffectCountToId(const Status&, std::int32_t) override { return 0; }
    std::int32_t GetEffectCountToType(const Status&, EEffectType) override { return 0; }
    std::int32_t GetEffectCountToGroup(const Status&, std::int32_t) override { return 0; }
    std::shared_ptr<EffectCreateData> EffectDataParse(const SpawnEffectData&,
                                                      const std::shared_ptr<EffectInfo>&) override {
        return nullptr;
    }
    void RemovEffect(const std::shared_ptr<EffectComponent>&) override {}
    void StatusAddEffect(const Status&, const std::shared_ptr<EffectComponent>&) override {}
    void StatusRemoveEffect(const Status&, const std::shared_ptr<EffectComponent>&) override {}
    // Records the request and leaves the component untouched, so a test sees which effect was
    // asked to end but no change of state in it.
    void Kill(const std::shared_ptr<EffectComponent>& effect) override {
        Note("Kill");
        killed.push_back(effect);
    }
    void TriggerEffect(const std::shared_ptr<EffectComponent>&) override {}
    void SetParticleParent(engine::Transform*) override {}

    // MakeWorld points this at the fixture's table. It has to be set before a spawn, because the
    // spawn lines read names through it without a null check.
    const Names* names = nullptr;
    // Optional hook for acting in the middle of a spawn, for example to change the target's state
    // before the caller continues.
    std::function<void(const Status&)> onSpawn;
    std::vector<std::shared_ptr<EffectComponent>> spawned;
    std::vector<std::shared_ptr<EffectComponent>> killed;
    std::vector<DataSpawn> dataSpawns;
    std::vector<SpawnEffectData> particles;
};

// Keeps the records applied through the status form of AddEffectLogice.
class LogicFake final : public FakeUtility<IEffectLogiceUtility> {
public:
    using FakeUtility::FakeUtility;
    using R = std::shared_ptr<EffectInfo>;
    void EffectIncAttribute(const SpawnEffectData&, const R&, EAttributeType) override {}
    void GunAttribute(const SpawnEffectData&, const R&, EAttributeType, bool) override {}
    void GunAttribute(const std::vector<std::shared_ptr<GunComponent>>&, const R&, EAttributeType, bool) override {}
    void EffectDecAttribute(const SpawnEffectData&, const R&, EAttributeType) override {}
    void EffectIncAttribute(const Attr&, const R&, EAttributeType) override {}
    void EffectDecAttribute(const Attr&, const R&, EAttributeType) override {}
    // Keeps target and record as a pair in call order. The overload below takes spawn data instead
    // and stores nothing, so a test that looks at applied also proves which overload was called.
    void AddEffectLogice(const Status& target, const R& record) override { applied.emplace_back(target, record); }
    void AddEffectLogice(const SpawnEffectData&, const R&) override {}
    void RemoveEffectLogice(const SpawnEffectData&, const R&) override {}
    void RemoveEffectLogice(const Status&, const R&) override {}
    void AddSpeedUpEffect(const SpawnEffectData&, const R&) override {}
    void RemoveSpeedUpEffect(const SpawnEffectData&, const R&) override {}
    void AddInvincibleEffect(const SpawnEffectData&, const R&) override {}
    void RemoveInvincibleEffect(const SpawnEffectData&, const R&) override {}
    void AddIncAttributeEffect(const SpawnEffectData&, const R&) override {}
    void RemoveIncAttributeEffect(const SpawnEffectData&, const R&) override {}
    void AddContinueDamage(const SpawnEffectData&, const R&) override {}
    void AddMonsterRepel(const SpawnEffectData&, const R&) override {}
    void AddMonsterHeadArea(const SpawnEffectData&, const R&) override {}
    void RemvoeMonsterHeadArea(const SpawnEffectData&, const R&) override {}
    void AddNeuroVirus(const SpawnEffectData&, const R&) override {}
    void RemoveNeuroVirus(const SpawnEffectData&, const R&) override {}
    void AddMonsterRelativeForce(const SpawnEffectData&, const R&) override {}
    void RemoveMonsterRelativeForce(const SpawnEffectData&, const R&) override {}
    // Holds shared pointers, so fighters and records stay alive here until the fake itself goes or
    // a test clears the list.
    std::vector<std::pair<Status, R>> applied;
};

// Turns each display call into a journal line and holds no state. The two Show overloads write the
// same line, so a test cannot tell from the journal whether a MonsterInfo was passed.
class HpFake final : public FakeUtility<IHpUtility> {
public:
    using FakeUtility::FakeUtility;
    void ShowEnemyHp(std::shared_ptr<CharacterUIComponent>, std::shared_ptr<MonsterInfo>) override { Note("Show"); }
    void ShowEnemyHp(std::shared_ptr<CharacterUIComponent>) override { Note("Show"); }
    void UpdateCharacterHp(std::shared_ptr<AttributeComponent>) override { Note("Character"); }
    void UpdateEnemyHp(std::shared_ptr<AttributeComponent>) override { Note("Enemy"); }
    void RemoveEnemyHp(std::uint64_t id) override { Note("Remove(" + std::to_string(id) + ")"); }
    // Prints the amount, the numeric type, the side and just the height of the position, because
    // height is what the tests check. A 30 point critical hit on the bike at the origin reads
    // "Number(30,1,self,y=0)".
    void ShowHpNumber(const engine::Vector3& position, EDamageNumberType type, std::int32_t hp, bool isSelf) override {
        Note("Number(" + std::to_string(hp) + "," + std::to_string(static_cast<int>(type)) + "," +
             (isSelf ? "self" : "enemy") + ",y=" + F(position.y) + ")");
    }
};

// Armour pieces as a list of hit points; the first takes each hit, and once it is below 1
// the armour no longer holds and every piece goes.
class EquipmentFake final : public FakeUtility<IEquipmentUtility> {
public:
    using FakeUtility::FakeUtility;
    bool isArmorDefense() const override { return armour; }
    void SetisArmorDefense(bool value) override { armour = value; }
    std::int32_t maxArmorDefenseHp() const override { return maxHp; }
    // Returns what the first piece has left, which may be negative: a piece of 10 hit for 30 gives
    // -20, and the caller can take the missing 20 from the HP. A piece of 40 hit for 30 keeps 10
    // and the armour holds.
    std::int32_t GetRemnantArmorDefense(float damage) override {
        // With no pieces the answer is 0 and the armour flag stays as it was, so clearing a flag
        // that has nothing behind it is left to the caller.
        if (pieces.empty()) return 0;
        const std::int32_t left = engine::TruncTo<std::int32_t>(static_cast<float>(pieces.front()) - damage);
        pieces.front() = left;
        // Exactly 0 counts as broken too. The other pieces go without absorbing the overflow, so
        // {10, 50} hit for 30 loses the 50 as well.
        if (left < 1) {
            armour = false;
            pieces.clear();
        }
        return left;
    }
    // Independent of pieces: a test may raise the flag with an empty list, or fill the list with
    // the flag down, to reach both mixed states.
    bool armour = false;
    // Set by the test and not derived from pieces; it stays the same when a piece loses points or
    // breaks.
    std::int32_t maxHp = 0;
    std::vector<std::int32_t> pieces;
};

// The HP tier: the first threshold the HP fraction reaches, 0 when none.
class CharacterFake final : public FakeUtility<ICharacterUtility> {
public:
    using FakeUtility::FakeUtility;
    void StartSpawnCharacter(std::int32_t) override {}
    void CharacterInjured() override { Note("Injured"); }
    void CheckHpSmoking(const Attr&) override { Note("Smoke"); }
    // Returns an index into conditions, not a threshold. Thresholds should run from high to low,
    // since the first match wins: 50 of 100 HP against {0.8, 0.5, 0.2} gives 1. A result of 0
    // means either the first tier or no match at all.
    std::int32_t CheckHpAddAttribute(const Attr& attribute, const std::vector<float>& conditions) override {
        const auto& a = registry->AttributeUtility();
        const float maxHp = a->GetMaxHp(attribute);
        // A MaxHp of zero or less would make the division meaningless, so the fraction is then
        // taken as 0.
        const float fraction = maxHp > 0.0f ? a->GetHp(attribute) / maxHp : 0.0f;
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            if (fraction >= conditions[i]) return static_cast<std::int32_t>(i);
        }
        return 0;
    }
    void CharacterDead(const Status&) override { Note("Dead"); }
    void CharacterRevive(const Status&) override { Note("Revive"); }
};

class MonsterFake final : public FakeUtility<IMonsterUtility> {
public:
    using FakeUtility::FakeUtility;
    // Keeps the arguments of one hit except the gun, which the fake ignores. The shared pointers
    // also keep attacker and target alive for checks after the hit.
    struct Hit {
        Status attacker;
        Status target;
        EKillType killType;
        EDamageType damageType;
        Attr attackAttribute;
        std::int32_t effectId;
    };
    // Prints the kill type as its number, so a monster named m that is killed with
    // EKillType::Shoot reads "Dead(m,2)".
    void MonsterDead(const Status& status, EKillType killType) override {
        Note("Dead(" + names->Of(status) + "," + std::to_string(static_cast<int>(killType)) + ")");
    }
    // Takes no HP from the target. Area damage tests therefore check who was hit and with which
    // arguments, not the resulting health.
    void HitMonster(const Status& attacker, const Status& target, EKillType killType, EDamageType damageType,
                    const Attr& attackAttribute, const std::shared_ptr<GunComponent>&, std::int32_t effectId) override {
        Note("Hit(" + names->Of(target) + ")");
        hits.push_back({attacker, target, killType, damageType, attackAttribute, effectId});
        // Runs after the hit is stored, so the hook can read it from hits and can call back into
        // the status code while the caller is still in its loop over targets.
        if (onHit) onHit();
    }
    const Names* names = nullptr;
    std::vector<Hit> hits;
    std::function<void()> onHit;
};

class SoundFake final : public FakeUtility<ISoundCombatUtility> {
public:
    using FakeUtility::FakeUtility;
    void BeHit01() override { Note("BeHit01"); }
    void MotoBomb() override { Note("MotoBomb"); }
};

// The inGame switch decides what IsInGame answers and starts out false, so a test has to turn it
// on to reach the shoot moment branches. Having no boss is fixed, and DelayGameOver leaves no
// trace.
class ShootMomentFake final : public FakeUtility<IShootMomentUtility> {
public:
    using FakeUtility::FakeUtility;
    void DelayGameOver(EGameResult) override {}
    bool HasBoss() override { return false; }
    bool IsInGame() override { return inGame; }
    void ShootCollimation(const engine::Vector3&, const engine::Vector2& delta) override {
        Note("Collimation(" + F(delta.x) + "," + F(delta.y) + ")");
    }
    void CharacterRevive(const std::shared_ptr<ShootMomentComponent>&) override { Note("Revive"); }
    bool inGame = false;
};

class PropsFake final : public FakeUtility<IPropsUtility> {
public:
    using FakeUtility::FakeUtility;
    void CheckProps(const Status& status) override { Note("Check(" + names->Of(status) + ")"); }
    // Set by MakeWorld and read by CheckProps without a null check, so props can be checked only
    // once the world has been made.
    const Names* names = nullptr;
};

// Every gun answers the same attribute table.
class GunFake final : public FakeUtility<IGunUtility> {
public:
    using FakeUtility::FakeUtility;
    Attr GetGunAttribute(const std::shared_ptr<GunComponent>&) override { return attribute; }
    // Created with the fake, so it is not null unless a test replaces it. Changing it changes the
    // answer for all guns at once, because the gun argument is ignored.
    Attr attribute = std::make_shared<AttributeComponent>();
};

class RoleFake final : public FakeUtility<IRoleUtility> {
public:
    using FakeUtility::FakeUtility;
};

class MoveFake final : public FakeUtility<ICharacterMoveUtility> {
public:
    using FakeUtility::FakeUtility;
    // Writes the collide flag as a word, so a steering drag of (0.25, 0.5) without collision reads
    // "Swing(0.25,0.5,free)".
    void CharacterSwingMove(const std::shared_ptr<CharacterMoveComponent>&, const engine::Vector2& delta,
                            bool collide) override {
        Note("Swing(" + F(delta.x) + "," + F(delta.y) + "," + (collide ? "collide" : "free") + ")");
    }
};

// Writes every callback with its values to the journal as "Proxy.name(args)".
class RecordingProxy final : public ICombatProxy {
public:
    explicit RecordingProxy(Journal* journal) : journal_(journal) {}
    void onUpdateCurrency(int count) override { Note("onUpdateCurrency", count); }
    void onUpdateBullet(int count) override { Note("onUpdateBullet", count); }
    void onUpdateMonsterRemnantCount(int count) override { Note("onUpdateMonsterRemnantCount", count); }
    void onUpdateMonsterCount(int count) override { Note("onUpdateMonsterCount", count); }
    void onUpdateMonsterDeadCount(int count) override { Note("onUpdateMonsterDeadCount", count); }
    void onUpdateMonsterHeadShoot(int count) override { Note("onUpdateMonsterHeadShoot", count); }
    void onUpdateCharacaterSpeed(int duration) override { Note("onUpdateCharacaterSpeed", duration); }
    void onUpdateCharcterHp(int hp, int maxHp) override {
        journal_->Add("Proxy.onUpdateCharcterHp(" + std::to_string(hp) + "," + std::to_string(maxHp) + ")");
    }
    void onDurabilityCollide(EEquipmentType type, int percent) override {
        journal_->Add("Proxy.onDurabilityCollide(" + std::to_string(static_cast<int>(type)) + "," +
                      std::to_string(percent) + ")");
    }
    void onUpdateArmorDefense(int hp, int maxHp) override {
        journal_->Add("Proxy.onUpdateArmorDefense(" + std::to_string(hp) + "," + std::to_string(maxHp) + ")");
    }
    void onShootingStopPause(bool, std::shared_ptr<GunInfo>) override { journal_->Add("Proxy.onShootingStopPause"); }
    void onCharacterAttach(engine::SceneObject*) override { journal_->Add("Proxy.onCharacterAttach"); }
    // Keeps the latest result in settlement, since the journal line carries none of its values. A
    // second call replaces the first result.
    void onSettlementResult(std::shared_ptr<SettlementData> result) override {
        journal_->Add("Proxy.onSettlementResult");
        settlement = std::move(result);
    }
    void onShowChangeGun(std::shared_ptr<EntityComponent>, std::shared_ptr<EntityComponent>) override {
        journal_->Add("Proxy.onShowChangeGun");
    }
    void onChangeGunClearData() override { journal_->Add("Proxy.onChangeGunClearData"); }
    void onGameOver() override { journal_->Add("Proxy.onGameOver"); }
    void onCurrentSpeed(int speed) override { Note("onCurrentSpeed", speed); }
    // Stores the record even when it is null, so gun shows the last value sent. The number of
    // calls has to be read from the journal.
    void onCurrentGun(std::shared_ptr<GunInfo> gunInfo) override {
        journal_->Add("Proxy.onCurrentGun");
        gun = std::move(gunInfo);
    }
    void onEnterShootMoment(bool isEnter) override {
        journal_->Add(std::string("Proxy.onEnterShootMoment(") + (isEnter ? "true" : "false") + ")");
    }
    void onAutoChangeGun() override { journal_->Add("Proxy.onAutoChangeGun"); }
    void onShowBossWarning(std::shared_ptr<MonsterInfo>) override { journal_->Add("Proxy.onShowBossWarning"); }
    // The fraction is not written, so tests can count boss HP changes but cannot read their values
    // from the journal.
    void onBossHpChange(float) override { journal_->Add("Proxy.onBossHpChange"); }

    std::shared_ptr<SettlementData> settlement;
    std::shared_ptr<GunInfo> gun;

private:
    void Note(const char* name, int value) {
        journal_->Add(std::string("Proxy.") + name + "(" + std::to_string(value) + ")");
    }
    // Not owned. The journal has to outlive the proxy, which is one reason why TearDown takes the
    // proxy off the host before the fixture's members are destroyed.
    Journal* journal_;
};

class StatusWorldTest : public entitytest::EntityTest {
protected:
    // Runs before a world exists: MakeWorld is a separate step, so a derived test can still adjust
    // its setup in between. The fake pointers filled through PlaceFake are dereferenced by
    // MakeWorld after Init.
    void SetUp() override {
        EntityTest::SetUp();
        RegisterAttributeParts();
        RegisterStatusParts();
        using entitytest::PlaceFake;
        PlaceFake<UtilitySlot::EffectUtility, EffectFake>(&journal, &effects);
        PlaceFake<UtilitySlot::EffectLogiceUtility, LogicFake>(&journal, &logic);
        PlaceFake<UtilitySlot::HpUtility, HpFake>(&journal, &hp);
        PlaceFake<UtilitySlot::EquipmentUtility, EquipmentFake>(&journal, &equipment);
        PlaceFake<UtilitySlot::CharacterUtility, CharacterFake>(&journal, &character);
        PlaceFake<UtilitySlot::MonsterUtility, MonsterFake>(&journal, &monsters);
        PlaceFake<UtilitySlot::SoundCombatUtility, SoundFake>(&journal, &sound);
        PlaceFake<UtilitySlot::ShootMomentUtility, ShootMomentFake>(&journal, &shootMoment);
        PlaceFake<UtilitySlot::CameraUtility, entitytest::FakeCamera>(&journal, &camera);
        PlaceFake<UtilitySlot::PropsUtility, PropsFake>(&journal, &props);
        PlaceFake<UtilitySlot::GunUtility, GunFake>(&journal, &guns);
        PlaceFake<UtilitySlot::RoleUtility, RoleFake>(&journal, &role);
        PlaceFake<UtilitySlot::CharacterMoveUtility, MoveFake>(&journal, &move);
        // Scripted draws are static state shared by all tests in the process. They are cleared
        // here and again in TearDown, so values left unused by one test cannot steer the next.
        engine::Random::ClearScript();
    }
    // Works for a test that never called MakeWorld as well, hence the checks on the host and the
    // world. The base class comes last because the steps before it still use what it set up.
    void TearDown() override {
        engine::Random::ClearScript();
        SettlementUtility::SetPlayerInfoPanel(nullptr, nullptr);
        if (GameplayService::HasInstance()) {
            // The host is a singleton that outlives the test, so its references to this world,
            // bike and proxy are dropped before the shutdown. The proxy in particular writes
            // through a raw pointer to this fixture's journal.
            GameplayService* host = GameplayService::Instance();
            host->world.reset();
            host->mainCharacter.reset();
            host->combatProxy.reset();
        }
        if (world) world->Shutdown();
        world.reset();
        EntityTest::TearDown();
    }

    // Builds the world in game, with the recording proxy on the combat host.
    void MakeWorld() {
        world = std::make_shared<EntityWorld>();
        // Init comes before the registry is read, and the interfaces below are all taken from that
        // registry. A test that replaces a part afterwards would leave these cached pointers on
        // the old one.
        world->Init();
        registry = world->utilitiesGather();
        status = registry->StatusUtility();
        skills = registry->SkillUtility();
        settlement = registry->SettlementUtility();
        attributes = registry->AttributeUtility();
        effects->names = &names;
        monsters->names = &names;
        props->names = &names;
        host = GameplayService::Instance();
        host->world = world;
        proxy = std::make_shared<RecordingProxy>(&journal);
        host->combatProxy = proxy;
        // The status system does nothing outside this state, so without it dead fighters would
        // stay and no props would be checked.
        registry->GameUtility()->SetcurrentGameStatus(EGameStatus::InGame);
        // Drops the lines written while the world was built, so a test's first Take() starts with
        // its own calls.
        journal.Take();
    }

    // A fighter on the side, with HP and MaxHp, its hit circle at position.
    Status Fighter(const std::string& name, ETeamType team, EStatusType kind, float hpValue, float maxHp,
                   engine::Vector3 position = {}, float radius = 0.5f) {
        auto entity = world->CreateEntity();
        auto fighter = entity->AddEntityComponent<StatusComponent>();
        fighter->teamType = team;
        fighter->statusType = kind;
        fighter->radius = radius;
        fighter->attribute = entity->AddEntityComponent<AttributeComponent>();
        engine::SceneObject* body = engine::SceneObject::Create(name);
        body->GetTransform()->SetPosition(position);
        fighter->targetTransform = engine::Handle<engine::Transform>(body->GetTransform());
        entity->Init();
        // Health is written straight to the attribute table, bypassing SetHp and DecHp. A fighter
        // can thus start with 0 HP without running a death sequence.
        attributes->SetAttribute(fighter->attribute, EAttributeType::MaxHp, maxHp);
        attributes->SetAttribute(fighter->attribute, EAttributeType::Hp, hpValue);
        // The journal identifies fighters by this name alone, so two fighters of one test should
        // not share it.
        names.byStatus[fighter.get()] = name;
        return fighter;
    }
    // The main bike (with a skill component) at position.
    Status Bike(float hpValue = 100.0f, float maxHp = 100.0f, engine::Vector3 position = {}) {
        Status bike = Fighter("bike", ETeamType::Blue, EStatusType::Character, hpValue, maxHp, position);
        // Keeps the status system from destroying the bike once it is dead. Monsters are made
        // without setting this flag and are removed after their delay.
        bike->isCheckNotDestroy = true;
        // Added after Fighter() has already initialised the entity, unlike the status and
        // attribute components.
        bike->skill = bike->EntityPtr()->AddEntityComponent<SkillComponent>();
        // Shock waves, oil explosions and MainCharacterIncHp take no bike argument and find it
        // here. A second Bike() call would replace the first as main character.
        host->mainCharacter = bike;
        return bike;
    }
    // MaxHp is fixed at 100, and position comes before HP, the reverse of Bike(). A test that
    // needs another maximum sets the attribute afterwards.
    Status Monster(const std::string& name, engine::Vector3 position = {}, float hpValue = 100.0f,
                   float radius = 0.5f) {
        return Fighter(name, ETeamType::Red, EStatusType::Monster, hpValue, 100.0f, position, radius);
    }
    float Hp(const Status& s) { return attributes->GetHp(s->attribute); }

    // Files a record under its own id in the process wide DataManager, so T needs an id member.
    // The same pointer comes back, which lets a test create and register a record in one
    // expression.
    template <class T>
    static std::shared_ptr<T> Put(std::shared_ptr<T> record) {
        DataManager::Instance()->RetrieveDataDict<T>().Put(record->id, record);
        return record;
    }

    // Declared before the fakes, the proxy and the world, so it is destroyed after them. They hold
    // raw pointers to it, as some fakes do to names, and moving either below them would break that
    // order.
    Journal journal;
    Names names;
    std::shared_ptr<EffectFake> effects;
    std::shared_ptr<LogicFake> logic;
    std::shared_ptr<HpFake> hp;
    std::shared_ptr<EquipmentFake> equipment;
    std::shared_ptr<CharacterFake> character;
    std::shared_ptr<MonsterFake> monsters;
    std::shared_ptr<SoundFake> sound;
    std::shared_ptr<ShootMomentFake> shootMoment;
    std::shared_ptr<entitytest::FakeCamera> camera;
    std::shared_ptr<PropsFake> props;
    std::shared_ptr<GunFake> guns;
    std::shared_ptr<RoleFake> role;
    std::shared_ptr<MoveFake> move;
    std::shared_ptr<EntityWorld> world;
    std::shared_ptr<IUtilitiesGather> registry;
    std::shared_ptr<IStatusUtility> status;
    std::shared_ptr<ISkillUtility> skills;
    std::shared_ptr<ISettlementUtility> settlement;
    std::shared_ptr<IAttributeUtility> attributes;
    std::shared_ptr<RecordingProxy> proxy;
    GameplayService* host = nullptr;
};

}  // namespace statustest
