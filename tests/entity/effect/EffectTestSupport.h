/*
 * Lets effect tests run the spawn, timing and attribute code while its calls on other parts end in
 * fakes that write to one shared journal. SetUp places the fakes, a test may then place parts of
 * its own, and MakeWorld builds the world, looks up the interfaces under test and empties the
 * journal. Fighters, spawn data and steps can be used only after that, since they reach through
 * the handles MakeWorld fills. Tests steer a fake through its public fields, then check the
 * journal, the attribute table or the state of the target.
 */
#pragma once
// A world with the timed-effect parts and the real attribute utility, recording fakes of
// the parts the effect logic reaches, effect records in the configuration store, and
// helpers that make fighters.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "entity/EntityTestSupport.h"
#include "config/RecordsCombat.h"
#include "entity/EntityWorld.h"
#include "entity/IGameUtility.h"
#include "entity/StatusComponent.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/attribute/AttributeUtility.h"
#include "entity/components/GunComponent.h"
#include "entity/components/MaterialComponent.h"
#include "entity/effect/EffectComponent.h"
#include "entity/effect/EffectSetup.h"
#include "entity/effect/EffectUtility.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/ICharacterUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "entity/interfaces/IEffectLogiceUtility.h"
#include "entity/interfaces/IEffectUtility.h"
#include "entity/interfaces/IEquipmentUtility.h"
#include "entity/interfaces/IGunUtility.h"
#include "entity/interfaces/IMaterialUtility.h"
#include "entity/interfaces/IMonsterAttackUtility.h"
#include "entity/interfaces/IMonsterMoveUtility.h"
#include "entity/interfaces/IMonsterUtility.h"
#include "entity/interfaces/IStatusUtility.h"


namespace effecttest {

using namespace ZanGame;
using entitytest::FakeUtility;
using entitytest::Journal;

// Records the HP changes; everything else answers nothing.
class StatusFake final : public FakeUtility<IStatusUtility> {
public:
    using FakeUtility::FakeUtility;
    // Stays null until a test assigns `main`, so by default there is no main character to find.
    std::shared_ptr<StatusComponent> mainStatus() override { return main; }
    // These two and SetHp leave no journal line, so a test cannot tell from the journal that they
    // were called.
    void MainCharacterDecHp(float, EKillType) override {}
    void MainCharacterIncHp(std::int32_t) override {}
    // Only the amount is noted, after the name of the slot, as in "StatusUtility.DecHp(3)"; the
    // target's HP stays as it was. The hit tests expect AddDamageEffect to answer true whenever
    // this line appears.
    bool DecHp(std::shared_ptr<StatusComponent>, std::int32_t damage, EKillType, EDamageNumberType) override {
        Note("DecHp(" + std::to_string(damage) + ")");
        return true;
    }
    bool SetHp(std::shared_ptr<StatusComponent>, std::int32_t, EKillType, EDamageNumberType) override { return false; }
    void ShowHpBar(std::shared_ptr<StatusComponent>, bool) override {}
    // The status really changes to Dead, so code that runs after the kill meets a dead target. A
    // null target is still noted but changes nothing.
    void Kill(std::shared_ptr<StatusComponent> target, EKillType) override {
        Note("Kill");
        if (target) target->ChangeStatusType(EEntityStatusType::Dead);
    }
    void RemovStatus(std::shared_ptr<StatusComponent>) override {}
    // The interface returns lists by reference, so the empty answer must be a member that outlives
    // the call; a local list would dangle.
    const StatusList& FindStatusInRect(const engine::Matrix4x4&, float, float) override { return none; }
    const StatusList& FindRadiusRangeEnemyInCircle(const engine::Vector3&, float, ETeamType) override { return none; }
    std::shared_ptr<StatusComponent> GetStatusByEntityId(std::uint64_t) override { return nullptr; }
    std::shared_ptr<StatusComponent> FindRandomEnemyStatusByEntityId(std::uint64_t) override { return nullptr; }
    std::shared_ptr<StatusComponent> FindTurretEnemyStatusByEntityId(std::uint64_t, engine::Transform*) override {
        return nullptr;
    }
    void SetPrefabLayer(engine::SceneObject*, const std::string&, const std::string&) override {}
    void CharacterSwingMove(std::shared_ptr<StatusComponent>, const engine::Vector2&) override {}
    void CharacterStopSwingMove(std::shared_ptr<StatusComponent>) override {}
    void CharacterShootCollimation(const engine::Vector2&, const engine::Vector3&) override {}
    void ShockWaveDamage(float, std::int32_t, EKillType) override {}
    void OilDamage(const engine::Vector3&, float, std::int32_t, EKillType, std::shared_ptr<AttributeComponent>) override {}
    void ShootExplodeDamage(const engine::Vector3&, float, std::int32_t, EKillType, std::shared_ptr<StatusComponent>,
                            std::shared_ptr<AttributeComponent>) override {}
    void HitMonsterDamage(std::shared_ptr<StatusComponent>, const engine::Vector3&, float, std::int32_t, EKillType,
                          EDamageType, std::shared_ptr<AttributeComponent>) override {}
    void UpdateCharacterHp(std::shared_ptr<StatusComponent>) override { Note("UpdateCharacterHp"); }
    void CharacterDead(std::shared_ptr<StatusComponent>) override {}
    void CharacterRevive(std::shared_ptr<StatusComponent>) override {}

    std::shared_ptr<StatusComponent> main;
    StatusList none;
};

// Every formula answers `damage`.
class DamageFake final : public FakeUtility<IDamageCalculatorUtility> {
public:
    using FakeUtility::FakeUtility;
    // Leaves the EDamageNumberType reference untouched, so the caller keeps the value it passed
    // in. The noted name shows which formula was picked, which the number alone could not, as the
    // three noted formulas give the same one.
    std::int32_t ShootDamageCalculator(const std::shared_ptr<StatusComponent>&, const std::shared_ptr<AttributeComponent>&,
                                       const std::shared_ptr<StatusComponent>&, EKillType, std::int32_t,
                                       EDamageNumberType&) override {
        Note("Shoot");
        return damage;
    }
    std::int32_t ColliderDamageCalculator(const std::shared_ptr<AttributeComponent>&,
                                          const std::shared_ptr<StatusComponent>&) override {
        Note("Collider");
        return damage;
    }
    std::int32_t MonsterAttackDamageCalculator(const std::shared_ptr<AttributeComponent>&,
                                               const std::shared_ptr<StatusComponent>&) override {
        Note("MonsterAttack");
        return damage;
    }
    // This one and the two rates below ignore `damage` and leave no line.
    std::int32_t PropsAttackDamageCalculator(float, const std::shared_ptr<StatusComponent>&) override { return 0; }
    float CriticalRate(float, float) override { return 0.0f; }
    bool HitRate(float) override { return false; }
    // Set it through the fixture's `damage` handle after MakeWorld. With 0 the formula is still
    // noted, but no DecHp line is expected to follow.
    std::int32_t damage = 10;
};

class CharacterFake final : public FakeUtility<ICharacterUtility> {
public:
    using FakeUtility::FakeUtility;
    void StartSpawnCharacter(std::int32_t) override {}
    void SpeedUpEffect(std::int32_t duration) override { Note("SpeedUpEffect(" + std::to_string(duration) + ")"); }
    // Compares pointers, not contents. While `bike` is unset, a null status matches it too and
    // gets `guns`, which is empty until a test fills it.
    std::vector<std::shared_ptr<GunComponent>> GetRiderGuns(const std::shared_ptr<StatusComponent>& s) override {
        return s == bike ? guns : std::vector<std::shared_ptr<GunComponent>>{};
    }
    std::shared_ptr<StatusComponent> bike;
    std::vector<std::shared_ptr<GunComponent>> guns;
};

class GunFake final : public FakeUtility<IGunUtility> {
public:
    using FakeUtility::FakeUtility;
    // Falls back to Noraml when either link of the record chain is missing, so a bare gun
    // component is enough for a test. The gun itself must not be null, because it is dereferenced
    // first.
    EGunType GetGunType(const std::shared_ptr<GunComponent>& gun) override {
        return gun->gunInfo && gun->gunInfo->defaultInfo ? gun->gunInfo->defaultInfo->type : EGunType::Noraml;
    }
    std::shared_ptr<AttributeComponent> GetGunAttribute(const std::shared_ptr<GunComponent>& gun) override {
        return gun->attribute;
    }
};

class EquipmentFake final : public FakeUtility<IEquipmentUtility> {
public:
    using FakeUtility::FakeUtility;
    std::int32_t speedDuration() const override { return speed; }
    // In milliseconds: a SpeedUp effect adds a thousandth of it to its duration in seconds, so
    // 1500 gives 1.5 s more. Zero keeps the duration of the record.
    std::int32_t speed = 0;
};

// Stream formatting keeps journal lines short: 0.5 gives "0.5" and 1.0 gives "1", where
// std::to_string would give "0.500000" and "1.000000". Expected lines have to be written in this
// short form.
inline std::string F(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

class MonsterFake final : public FakeUtility<IMonsterUtility> {
public:
    using FakeUtility::FakeUtility;
    bool MonsterHeadArea(const std::shared_ptr<StatusComponent>&, float factor) override {
        Note("HeadArea(" + F(factor) + ")");
        return true;
    }
    // The force is identified by its id in the line, so `r` must not be null.
    bool CollisionAddRelativeForce(const std::shared_ptr<StatusComponent>&, const std::shared_ptr<RelativeForceInfo>& r,
                                   std::int32_t duration) override {
        Note("AddForce(" + std::to_string(r->id) + "," + std::to_string(duration) + ")");
        return true;
    }
    bool CollisionRemoveRelativeForce(const std::shared_ptr<StatusComponent>&) override {
        Note("RemoveForce");
        return true;
    }
};

class MonsterMoveFake final : public FakeUtility<IMonsterMoveUtility> {
public:
    using FakeUtility::FakeUtility;
    bool MonsterRepel(const std::shared_ptr<StatusComponent>&, std::int32_t param) override {
        Note("Repel(" + std::to_string(param) + ")");
        return true;
    }
    void MonsterLockCurrentPosition(const std::shared_ptr<StatusComponent>&) override { Note("LockCurrent"); }
};

class MonsterAttackFake final : public FakeUtility<IMonsterAttackUtility> {
public:
    using FakeUtility::FakeUtility;
    bool HasMonsterAttack(const std::shared_ptr<StatusComponent>&) override { return hasAttack; }
    // Two separate line names let a test check both the switch and the order in which it was
    // turned on and off.
    void SetNeuroVirus(const std::shared_ptr<StatusComponent>&, bool on) override {
        Note(on ? "NeuroVirusOn" : "NeuroVirusOff");
    }
    // Clear it to play a target that has no attack part.
    bool hasAttack = true;
};

class MaterialFake final : public FakeUtility<IMaterialUtility> {
public:
    using FakeUtility::FakeUtility;
    // A tint of 1, 0.5, 0, 1 reads "Tint(1,0.5,0,1)". The material is not part of the line, so it
    // cannot show which one was tinted.
    void ChangeColor(const std::shared_ptr<MaterialComponent>&, float r, float g, float b, float a) override {
        Note("Tint(" + F(r) + "," + F(g) + "," + F(b) + "," + F(a) + ")");
    }
    void RecoverColor(const std::shared_ptr<MaterialComponent>&) override { Note("Untint"); }
};

class EffectWorldTest : public entitytest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        RegisterEffectParts();
        // Works on real attribute tables, so tests can check the sums that effects leave behind
        // and not just the calls.
        WorldParts::SetUtility<UtilitySlot::AttributeUtility, AttributeUtility>();
        // Each call names the journal to write to and the handle through which a test reaches its
        // fake. Building the world fills the handle, so a fake can be set up only after MakeWorld.
        entitytest::PlaceFake<UtilitySlot::StatusUtility, StatusFake>(&journal, &status);
        entitytest::PlaceFake<UtilitySlot::DamageCalculatorUtility, DamageFake>(&journal, &damage);
        entitytest::PlaceFake<UtilitySlot::CharacterUtility, CharacterFake>(&journal, &character);
        entitytest::PlaceFake<UtilitySlot::GunUtility, GunFake>(&journal, &guns);
        entitytest::PlaceFake<UtilitySlot::EquipmentUtility, EquipmentFake>(&journal, &equipment);
        entitytest::PlaceFake<UtilitySlot::MonsterUtility, MonsterFake>(&journal, &monster);
        entitytest::PlaceFake<UtilitySlot::MonsterMoveUtility, MonsterMoveFake>(&journal, &monsterMove);
        entitytest::PlaceFake<UtilitySlot::MonsterAttackUtility, MonsterAttackFake>(&journal, &monsterAttack);
        entitytest::PlaceFake<UtilitySlot::MaterialUtility, MaterialFake>(&journal, &material);
    }
    void TearDown() override {
        // The check covers a test that ends before it built a world. Shutdown runs while the world
        // still exists, and both steps come before the base teardown.
        if (world) world->Shutdown();
        world.reset();
        EntityTest::TearDown();
    }

    // Builds the world (after the test placed any further parts) in game.
    void MakeWorld() {
        world = std::make_shared<EntityWorld>();
        world->Init();
        // Has to come first: the lookups below and SetGameStatus all go through it.
        registry = world->utilitiesGather();
        effects = registry->EffectUtility();
        logic = registry->EffectLogiceUtility();
        attributes = registry->AttributeUtility();
        // Durations run down only in Start and InGame, so without this a step would leave the
        // effects standing still.
        SetGameStatus(EGameStatus::InGame);
        // Throws away what the fakes noted during start-up, so that a test's expected lines begin
        // with its own first action.
        journal.Take();
    }
    void SetGameStatus(EGameStatus s) { registry->GameUtility()->SetcurrentGameStatus(s); }

    // Spawn data as the utility makes it (the attack attributes left empty).
    SpawnEffectData Data(const std::shared_ptr<StatusComponent>& target,
                         const std::shared_ptr<StatusComponent>& attacker = nullptr,
                         EDamageType type = EDamageType::Normal) {
        // Mind the order: this helper takes the target first, while CreateSpawnEffectData takes
        // the attacker first.
        return effects->CreateSpawnEffectData(attacker, target, nullptr, EKillType::Normal, type, 0);
    }
    // A fighter with an attribute table.
    std::shared_ptr<StatusComponent> Fighter() {
        // Both components are added before the entity's Init, and the status is linked to its
        // table by hand. Without that link `attribute` would give Cell and the attribute effects
        // no table to work on.
        auto entity = world->CreateEntity();
        auto fighter = entity->AddEntityComponent<StatusComponent>();
        fighter->attribute = entity->AddEntityComponent<AttributeComponent>();
        entity->Init();
        return fighter;
    }

public:
    // Public and static so that free helpers such as DefenceBonus can use it without a fixture
    // object. The duration is in milliseconds, and the default 0 makes an instant effect that is
    // never filed on the target.
    static std::shared_ptr<EffectInfo> Record(int id, EEffectType type, int duration = 0) {
        auto r = std::make_shared<EffectInfo>();
        r->id = id;
        r->type = type;
        r->duration = duration;
        // Effects stack freely by default, so a test meets a limit or a replacement only when it
        // sets another relation.
        r->relationType = EEffectRelationType::Coexist;
        return r;
    }
    // The store and the caller share one record, so a field changed afterwards shows at the next
    // spawn by id. The key is the id at the time of the call; changing `id` later does not move
    // the entry.
    static std::shared_ptr<EffectInfo> Store(std::shared_ptr<EffectInfo> r) {
        DataManager::Instance()->RetrieveDataDict<EffectInfo>().Put(r->id, r);
        return r;
    }
    template <class T>
    static void StoreRecord(std::shared_ptr<T> r) {
        // Does the same for other record types; T needs an `id` field that can serve as the key.
        DataManager::Instance()->RetrieveDataDict<T>().Put(r->id, r);
    }

protected:

    // Reads a single value kind of one attribute, so a test can tell an absolute bonus from a
    // percent bonus on the same attribute.
    float Cell(const std::shared_ptr<AttributeComponent>& a, EAttributeType t, EAttributeValueType v) {
        return attributes->GetAttribute(a, t, v);
    }
    void Step(int count = 1) {
        // Each update is 20 ms, so 50 steps make up one second before float rounding.
        for (int i = 0; i < count; ++i) world->Update(20);
    }

    // Declared ahead of the handles on purpose of lifetime: members are destroyed in reverse
    // order, so the handles to the fakes are released before the journal whose address the fakes
    // were given.
    Journal journal;
    std::shared_ptr<StatusFake> status;
    std::shared_ptr<DamageFake> damage;
    std::shared_ptr<CharacterFake> character;
    std::shared_ptr<GunFake> guns;
    std::shared_ptr<EquipmentFake> equipment;
    std::shared_ptr<MonsterFake> monster;
    std::shared_ptr<MonsterMoveFake> monsterMove;
    std::shared_ptr<MonsterAttackFake> monsterAttack;
    std::shared_ptr<MaterialFake> material;
    std::shared_ptr<EntityWorld> world;
    std::shared_ptr<IUtilitiesGather> registry;
    std::shared_ptr<IEffectUtility> effects;
    std::shared_ptr<IEffectLogiceUtility> logic;
    std::shared_ptr<IAttributeUtility> attributes;
};

}  // namespace effecttest
