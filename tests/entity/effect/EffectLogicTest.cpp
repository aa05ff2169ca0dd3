// What each effect type does when applied and when it ends, and the attribute changes.

#include <gtest/gtest.h>

#include "entity/effect/EffectTestSupport.h"
#include "engine/core/Log.h"

namespace effecttest {
namespace {

using Value = EAttributeValueType;

// These tests mostly call the effect logic directly with spawn data and a record, and then read
// attribute cells or the journal of calls to the fake utilities. Tests about timing spawn a whole
// effect and step the world instead.
class EffectLogicTest : public EffectWorldTest {
protected:
    // Spawn data with an application ledger, as a lasting effect keeps it.
    SpawnEffectData Lasting(const std::shared_ptr<StatusComponent>& target) {
        SpawnEffectData d = Data(target);
        // The ledger collects what each application adds, so the end can take back the sum. It is
        // held by shared pointer, so the same spawn data has to be passed to the start and to the
        // end.
        d.ledger = std::make_shared<EffectApplicationLedger>();
        return d;
    }
    // Gives a fighter its starting HP and maximum. Percent heals are computed from the maximum and
    // not from the current HP.
    void SetHpMax(const std::shared_ptr<StatusComponent>& s, float hp, float maxHp) {
        attributes->SetAttribute(s->attribute, EAttributeType::Hp, hp);
        attributes->SetAttribute(s->attribute, EAttributeType::MaxHp, maxHp);
    }
};

// ---- each type's start and end ----

struct TypeCase {
    // Also serves as the test's name suffix, so it must be unique in its list and made of letters,
    // digits or underscores. The two lists below hold the expected journal lines in exact order;
    // an empty list means that no recorded call may happen.
    const char* name;
    EEffectType type;
    std::vector<std::string> onAdd;
    std::vector<std::string> onRemove;
};
class EffectTypeTest : public EffectLogicTest, public ::testing::WithParamInterface<TypeCase> {};

// One record is filled with values for all the types, and each type picks out what it needs: param
// 9 leads to the colour or to the force, percentFactor 0.25 is the head area, and the duration of
// 1500 is passed on with the force.
TEST_P(EffectTypeTest, StartsAndEndsThroughTheRightParts) {
    const TypeCase& c = GetParam();
    MakeWorld();
    auto color = std::make_shared<ColorInfo>();
    color->id = 9;
    color->r = 1.0f;
    color->g = 0.5f;
    color->b = 0.25f;
    color->a = 1.0f;
    StoreRecord(color);
    auto force = std::make_shared<RelativeForceInfo>();
    force->id = 9;
    StoreRecord(force);
    auto attacker = Fighter();
    auto target = Fighter();
    damage->damage = 6;
    auto r = Record(40, c.type, 1500);
    r->param = 9;
    r->percentFactor = 0.25f;
    r->attributeType = EAttributeType::Defence;
    r->absoluteFactor = 2;
    // The damage type selects the formula, so continuing damage has to go through the collider
    // calculator here, which answers with the 6 set above.
    const SpawnEffectData data = Data(target, attacker, EDamageType::Collider);
    logic->AddEffectLogice(data, r);
    // Take also empties the journal, so the comparison after the end sees only the calls made by
    // the end.
    EXPECT_EQ(journal.Take(), c.onAdd);
    logic->RemoveEffectLogice(data, r);
    EXPECT_EQ(journal.Take(), c.onRemove);
}

// Damage and ShootMoment expect no recorded call at either point. Continuing damage hits at once
// when applied and has nothing to undo. The head area goes back to 0, and the end of NeuroVirus
// locks the current movement before it switches the attack state and the tint off.
INSTANTIATE_TEST_SUITE_P(
    Types, EffectTypeTest,
    ::testing::Values(
        TypeCase{"Damage", EEffectType::Damage, {}, {}},
        TypeCase{"ShootMoment", EEffectType::ShootMoment, {}, {}},
        TypeCase{"ContinueDamage", EEffectType::ContinueDamage,
                 {"DamageCalculatorUtility.Collider", "StatusUtility.DecHp(6)"}, {}},
        TypeCase{"MonsterRepel", EEffectType::MonsterRepel, {"MonsterMoveUtility.Repel(9)"}, {}},
        TypeCase{"MonsterHeadArea", EEffectType::MonsterHeadArea, {"MonsterUtility.HeadArea(0.25)"},
                 {"MonsterUtility.HeadArea(0)"}},
        TypeCase{"NeuroVirus", EEffectType::NeuroVirus,
                 {"MonsterAttackUtility.NeuroVirusOn", "MaterialUtility.Tint(1,0.5,0.25,1)"},
                 {"MonsterMoveUtility.LockCurrent", "MonsterAttackUtility.NeuroVirusOff", "MaterialUtility.Untint"}},
        TypeCase{"MonsterRelativeForce", EEffectType::MonsterRelativeForce, {"MonsterUtility.AddForce(9,1500)"},
                 {"MonsterUtility.RemoveForce"}}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// The types that act on the target's own state.
struct StateCase {
    // The expected values are the absolute column of Defence after the start and after the end,
    // plus the invincible flag after the start. The flag must be off after the end for every type.
    const char* name;
    EEffectType type;
    float defenceAbsoluteAfterAdd;
    float defenceAbsoluteAfterRemove;
    bool invincibleAfterAdd;
};
class EffectStateTest : public EffectLogicTest, public ::testing::WithParamInterface<StateCase> {};

// Each record carries Defence +4, whatever its type. The Invincible row therefore also shows that
// this type ignores the attribute fields, as its cell stays at 0.
TEST_P(EffectStateTest, ChangesAndRestoresTheTarget) {
    const StateCase& c = GetParam();
    MakeWorld();
    auto target = Fighter();
    auto r = Record(41, c.type, 1000);
    r->attributeType = EAttributeType::Defence;
    r->absoluteFactor = 4;
    const SpawnEffectData data = Lasting(target);
    logic->AddEffectLogice(data, r);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Defence, Value::AttributeAbsolute), c.defenceAbsoluteAfterAdd);
    EXPECT_EQ(target->effectData.isInvincible, c.invincibleAfterAdd);
    logic->RemoveEffectLogice(data, r);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Defence, Value::AttributeAbsolute),
                    c.defenceAbsoluteAfterRemove);
    EXPECT_FALSE(target->effectData.isInvincible);
}

// IncAttribute goes from 0 to 4 and back to 0. IncFixedAttribute keeps its 4 after the end, even
// though the spawn data has a ledger.
INSTANTIATE_TEST_SUITE_P(States, EffectStateTest,
                         ::testing::Values(StateCase{"Invincible", EEffectType::Invincible, 0, 0, true},
                                           StateCase{"IncAttribute", EEffectType::IncAttribute, 4, 0, false},
                                           StateCase{"IncFixedAttributeStays", EEffectType::IncFixedAttribute, 4, 4,
                                                     false}),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// A target without an attack part, a missing colour and a missing force record must each be passed
// over quietly. With NeuroVirus not even the movement lock at the end may happen, so the journal
// stays empty through all three calls.
TEST_F(EffectLogicTest, MonsterTypesDoNothingOnATargetWithoutTheirParts) {
    MakeWorld();
    monsterAttack->hasAttack = false;
    auto target = Fighter();
    auto r = Record(42, EEffectType::NeuroVirus, 1000);
    r->param = 9;  // no ColorInfo either
    logic->AddEffectLogice(Data(target), r);
    logic->RemoveEffectLogice(Data(target), r);
    r->type = EEffectType::MonsterRelativeForce;  // no RelativeForceInfo 9
    logic->AddEffectLogice(Data(target), r);
    EXPECT_TRUE(journal.Take().empty());
}

// The effect is spawned by id, with a target but no attacker. It runs past its whole second, since
// 60 steps of 0.02 s are 1.2 s, so its triggers at 200 ms intervals fall due and must neither
// reach a damage formula nor take HP.
TEST_F(EffectLogicTest, ContinueDamageWithoutAttackerDealsNothingAtItsTriggers) {
    MakeWorld();
    auto target = Fighter();
    auto r = Store(Record(43, EEffectType::ContinueDamage, 1000));
    r->intervalDuration = 200;
    auto effect = effects->SpawnEffect(target, 43);
    ASSERT_TRUE(effect);
    Step(60);
    EXPECT_TRUE(journal.lines.empty()) << "no attacker: no hit, no formula";
}

TEST_F(EffectLogicTest, ContinueDamageHitsAtEveryTrigger) {
    MakeWorld();
    auto attacker = Fighter();
    auto target = Fighter();
    auto r = Record(44, EEffectType::ContinueDamage, 1000);
    r->intervalDuration = 250;
    damage->damage = 2;
    // The attacker has to be in the spawn data, because without one the triggers deal nothing. The
    // fake formula answers 2 for each hit, so the number of DecHp(2) lines is the number of
    // triggers.
    auto effect = effects->SpawnEffect(Data(target, attacker, EDamageType::MonsterAttack), r);
    ASSERT_TRUE(effect);
    Step(60);
    // At the spawn, then every 13 steps of 0.02 s (0.25 s leaves a float rest after 12):
    // steps 13, 26 and 39; the fourth period would end at step 52, after the end at 51.
    EXPECT_EQ(journal.Count("StatusUtility.DecHp(2)"), 4);
}

// ---- attribute changes ----

struct HealCase {
    // Starting HP out of a maximum of 100, the two parts of the heal, and the HP expected after a
    // single application.
    float hp;
    float percent;
    int absolute;
    float expected;
};
class EffectHealTest : public EffectLogicTest, public ::testing::WithParamInterface<HealCase> {};

// The heal is 100 * percent + absolute, added to the HP and capped at the maximum. The HP display
// is refreshed once per application, not once for each part.
TEST_P(EffectHealTest, HealsInPercentOfMaxHpPlusAnAmountNeverAboveMaxHp) {
    MakeWorld();
    auto target = Fighter();
    SetHpMax(target, GetParam().hp, 100.0f);
    auto r = Record(50, EEffectType::IncAttribute);
    r->attributeType = EAttributeType::Hp;
    r->percentFactor = GetParam().percent;
    r->absoluteFactor = GetParam().absolute;
    logic->AddEffectLogice(Data(target), r);
    EXPECT_FLOAT_EQ(attributes->GetHp(target->attribute), GetParam().expected);
    EXPECT_EQ(journal.Count("StatusUtility.UpdateCharacterHp"), 1);
}
// 50 + 30 + 10 gives 90, while 80 + 30 + 10 = 120 is capped at 100. A negative percentage counts
// as 0: with -0.5 the result is 50 + 5 = 55, where using it would take 50 HP away.
INSTANTIATE_TEST_SUITE_P(Heals, EffectHealTest,
                         ::testing::Values(HealCase{50, 0.3f, 10, 50.0f + 100.0f * 0.3f + 10.0f},
                                           HealCase{80, 0.3f, 10, 100}, HealCase{50, 0.0f, 5, 55},
                                           HealCase{50, -0.5f, 5, 55}));

// A lasting effect on HP, spawned at HP 50 of 100 and applied at once (then every
// `interval` ms while it lasts); `hit` HP are lost after the first application. Its end
// takes no healing back.
struct HealEndCase {
    const char* name;
    float percent;
    int absolute;
    int interval;
    // HP taken off directly after the first application, so that taking the healing back at the
    // end would show, or even leave no HP at all.
    float hit;
    float hpBeforeEnd;
};
// GoogleTest finds this function by argument lookup, so it has to stay in the namespace of
// HealEndCase. Without it, the parameter would be printed as raw bytes.
void PrintTo(const HealEndCase& c, std::ostream* os) { *os << c.name; }
class EffectHealEndTest : public EffectLogicTest, public ::testing::WithParamInterface<HealEndCase> {};

// Healing changes HP for good, unlike other attributes, whose bonus is taken back at the end. HP
// is compared just before and just after the end of the effect and has to be the same.
TEST_P(EffectHealEndTest, TheEndOfALastingHealTakesNothingBack) {
    const HealEndCase& c = GetParam();
    MakeWorld();
    auto target = Fighter();
    SetHpMax(target, 50, 100);
    auto r = Record(55, EEffectType::IncAttribute, 1000);
    r->attributeType = EAttributeType::Hp;
    r->percentFactor = c.percent;
    r->absoluteFactor = c.absolute;
    r->intervalDuration = c.interval;
    auto effect = effects->SpawnEffect(Data(target), r);
    ASSERT_TRUE(effect);
    attributes->SetHp(target->attribute, attributes->GetHp(target->attribute) - c.hit);
    // 49 steps of 0.02 s are 0.98 s, just short of the 1000 ms duration, so the effect must still
    // be alive. The three further steps reach 1.04 s, and by then it has ended.
    Step(49);
    ASSERT_TRUE(effect->EntityPtr()->CheckStatusType(EEntityStatusType::Alive));
    EXPECT_FLOAT_EQ(attributes->GetHp(target->attribute), c.hpBeforeEnd);
    Step(3);
    ASSERT_TRUE(target->effectComponents.empty()) << "the effect has ended and is gone";
    EXPECT_FLOAT_EQ(attributes->GetHp(target->attribute), c.hpBeforeEnd);
    EXPECT_TRUE(target->isAlive());
    EXPECT_EQ(journal.Count("StatusUtility.Kill"), 0);
    // The healing must not be left in the modifier columns of HP either, where it would keep
    // changing the final value.
    for (Value column : {Value::AttributeAbsolute, Value::AttributePercent}) {
        EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Hp, column), 0.0f);
    }
}
// The first row takes five applications of 10 to get from 50 to 100. In the second, 50 + 50 - 70 =
// 30, and taking back 50 would kill the fighter. The last goes 50 + 10 - 45 = 15 and then gains 10
// at two more triggers, which makes 35; taking back all 30 would leave 5.
INSTANTIATE_TEST_SUITE_P(
    Heals, EffectHealEndTest,
    ::testing::Values(HealEndCase{"HealOverTimeUpToMaxHp", 0.0f, 10, 200, 0, 100},
                      HealEndCase{"HealThenAHitOfSeventy", 0.0f, 50, 0, 70, 30},
                      HealEndCase{"PercentAndAbsoluteHeal", 0.3f, 10, 0, 0, 90},
                      HealEndCase{"PercentHealOverTimeAfterAHit", 0.1f, 0, 400, 45, 35}),
    [](const ::testing::TestParamInfo<HealEndCase>& info) { return std::string(info.param.name); });

// Lowering HP through the attribute path must not leave a fighter alive at 0 HP. The decrease
// itself has to notice this, log a warning and call the kill path once.
TEST_F(EffectLogicTest, AnHpDecreaseThatLeavesNoHpTakesTheDeathPath) {
    MakeWorld();
    auto target = Fighter();
    SetHpMax(target, 5, 100);
    auto r = Record(56, EEffectType::IncAttribute);
    r->attributeType = EAttributeType::Hp;
    r->absoluteFactor = 10;
    engine::LogCapture log;
    logic->EffectDecAttribute(target->attribute, r, EAttributeType::Hp);
    EXPECT_FLOAT_EQ(attributes->GetHp(target->attribute), 0) << "the final value of 5 - 10 reads as 0";
    EXPECT_TRUE(log.Contains("left a fighter without HP", engine::LogLevel::Warning));
    EXPECT_EQ(journal.Count("StatusUtility.Kill"), 1);
    EXPECT_FALSE(target->isAlive());

    // The same record takes 10 from a fighter with 50, leaving 40. The journal is not emptied in
    // between, so the count of 1 is still the first fighter's death.
    auto survivor = Fighter();
    SetHpMax(survivor, 50, 100);
    logic->EffectDecAttribute(survivor->attribute, r, EAttributeType::Hp);
    EXPECT_FLOAT_EQ(attributes->GetHp(survivor->attribute), 40);
    EXPECT_EQ(journal.Count("StatusUtility.Kill"), 1) << "a fighter left with HP lives on";
}

// A bonus of 20 to the maximum adds the same 20 to the current HP, 50 to 70. The end lowers only
// the maximum, 120 to 100, so the fighter keeps the 20 HP it gained.
TEST_F(EffectLogicTest, AMaxHpBonusRaisesHpAndItsEndLeavesHp) {
    MakeWorld();
    auto target = Fighter();
    SetHpMax(target, 50, 100);
    auto r = Record(51, EEffectType::IncAttribute, 1000);
    r->attributeType = EAttributeType::MaxHp;
    r->absoluteFactor = 20;
    const SpawnEffectData data = Lasting(target);
    logic->AddEffectLogice(data, r);
    EXPECT_FLOAT_EQ(attributes->GetMaxHp(target->attribute), 120);
    EXPECT_FLOAT_EQ(attributes->GetHp(target->attribute), 70);
    logic->RemoveEffectLogice(data, r);
    EXPECT_FLOAT_EQ(attributes->GetMaxHp(target->attribute), 100);
    EXPECT_FLOAT_EQ(attributes->GetHp(target->attribute), 70);
}

// The pickup rate scales the amount and the result is rounded up: 10 * 1.25 = 12.5 becomes 13. It
// is added to the absolute column, so the percent column of the currency must stay at 0.
TEST_F(EffectLogicTest, ACurrencyPickupAppliesThePickupModifiersWithCeiling) {
    MakeWorld();
    auto target = Fighter();
    attributes->SetAttribute(target->attribute, EAttributeType::PickUpDollarRate, 0.25f, Value::AttributePercent);
    auto r = Record(52, EEffectType::IncAttribute);
    r->attributeType = EAttributeType::Currency;
    r->absoluteFactor = 10;
    r->percentFactor = 3.0f;  // not used for currency
    logic->AddEffectLogice(Data(target), r);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Currency, Value::AttributeAbsolute), 13);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Currency, Value::AttributePercent), 0);
}

// The guns are reached through the character whose bike is the target of the effect. Only guns of
// the record's type take the bonus, and the bike's own Damage cell must not change.
TEST_F(EffectLogicTest, AGunBonusReachesEveryGunOfTheFilteredTypeAndEndsExactly) {
    MakeWorld();
    auto bike = Fighter();
    character->bike = bike;
    // Two rifles with another type between them show that the search goes on after its first
    // match. Each gun has its own attribute table, so a bonus given to one cannot show up in
    // another.
    for (EGunType t : {EGunType::Rifle, EGunType::Submachine, EGunType::Rifle, EGunType::Scatter}) {
        auto gun = std::make_shared<GunComponent>();
        gun->gunInfo = std::make_shared<GunInfo>();
        gun->gunInfo->defaultInfo = std::make_shared<DefaultGunInfo>();
        gun->gunInfo->defaultInfo->type = t;
        gun->attribute = std::make_shared<AttributeComponent>();
        character->guns.push_back(gun);
    }
    auto r = Record(53, EEffectType::IncAttribute, 1000);
    r->attributeType = EAttributeType::Damage;
    r->percentFactor = 0.5f;
    r->attributeTargetType = EAttributeTarget::Gun;
    r->attributeGunType = EGunType::Rifle;
    const SpawnEffectData data = Lasting(bike);
    logic->AddEffectLogice(data, r);
    std::vector<float> percents;
    for (const auto& g : character->guns) percents.push_back(Cell(g->attribute, EAttributeType::Damage, Value::AttributePercent));
    EXPECT_EQ(percents, (std::vector<float>{0.5f, 0.0f, 0.5f, 0.0f}));
    EXPECT_FLOAT_EQ(Cell(bike->attribute, EAttributeType::Damage, Value::AttributePercent), 0.0f);
    logic->RemoveEffectLogice(data, r);
    for (const auto& g : character->guns) EXPECT_FLOAT_EQ(Cell(g->attribute, EAttributeType::Damage, Value::AttributePercent), 0.0f);

    // This value turns the type filter off. The cells are back at 0 by now, so 0.5 in every gun is
    // the bonus of this one call.
    r->attributeGunType = EGunType::Noraml;  // every gun
    logic->EffectIncAttribute(data, r, EAttributeType::Damage);
    for (const auto& g : character->guns) EXPECT_FLOAT_EQ(Cell(g->attribute, EAttributeType::Damage, Value::AttributePercent), 0.5f);
}

// With a ledger, one end undoes all applications: three times 3 makes 9, and a single removal
// brings it back to 0. The ledger is then used up, so a second removal changes nothing and does
// not push the cell to -9.
TEST_F(EffectLogicTest, APeriodicBonusIsTakenBackWholeAndAPermanentOneByItsAmounts) {
    MakeWorld();
    auto target = Fighter();
    auto r = Record(54, EEffectType::IncAttribute, 1000);
    r->attributeType = EAttributeType::ShootTime;
    r->percentFactor = 0.1f;
    r->absoluteFactor = 3;
    const SpawnEffectData data = Lasting(target);
    for (int i = 0; i < 3; ++i) logic->AddEffectLogice(data, r);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::ShootTime, Value::AttributeAbsolute), 9);
    logic->RemoveEffectLogice(data, r);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::ShootTime, Value::AttributeAbsolute), 0);
    // Adding 0.1 three times in float may leave a tiny rest, hence a tolerance here where the
    // whole-number column is compared directly.
    EXPECT_NEAR(Cell(target->attribute, EAttributeType::ShootTime, Value::AttributePercent), 0.0f, 1e-6f);
    logic->RemoveEffectLogice(data, r);  // nothing left to take back
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::ShootTime, Value::AttributeAbsolute), 0);

    // The form that takes an attribute table has no ledger, so each decrease takes back the
    // amounts of the record just once: 3 + 3 - 3 = 3.
    logic->EffectIncAttribute(target->attribute, r, EAttributeType::ShootTime);
    logic->EffectIncAttribute(target->attribute, r, EAttributeType::ShootTime);
    logic->EffectDecAttribute(target->attribute, r, EAttributeType::ShootTime);
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::ShootTime, Value::AttributeAbsolute), 3);
}

// One value lies below the table and one beyond it. Going through the rows from 1 up shows that
// the +5 was not written to some other row by mistake.
TEST_F(EffectLogicTest, AttributeTypesOutsideTheTableAreRefused) {
    MakeWorld();
    auto target = Fighter();
    auto r = Record(55, EEffectType::IncAttribute);
    r->attributeType = static_cast<EAttributeType>(-2);
    r->absoluteFactor = 5;
    logic->AddEffectLogice(Data(target), r);
    r->attributeType = static_cast<EAttributeType>(30);
    logic->AddEffectLogice(Data(target), r);
    for (int row = 1; row < kAttributeRowCount; ++row) {
        EXPECT_FLOAT_EQ(Cell(target->attribute, static_cast<EAttributeType>(row), Value::AttributeAbsolute), 0.0f);
    }
}

// ---- speed-up ----

class CameraFake final : public FakeUtility<ICameraUtility> {
public:
    using FakeUtility::FakeUtility;
    // Answering null stands for a camera that has not been created, which the speed-up has to cope
    // with.
    std::shared_ptr<CameraComponent> mainCamera() const override { return nullptr; }
    void SetMainCamera(std::shared_ptr<CameraComponent>) override {}
    bool CheckIsShootMoment() override { return false; }
    void StartEntryCamera(std::shared_ptr<CameraComponent>) override {}
    void StartInGameCamera(std::shared_ptr<CameraComponent>) override {}
    void SetMainCameraEnabled(bool) override {}
    // The only method here that leaves a note. If the speed-up called it in spite of the missing
    // camera, the extra line would break the exact journal comparison in the test.
    void SpeedUpStartCamera(std::shared_ptr<CameraComponent>) override { Note("SpeedUpStart"); }
};

// A speed-up changes the attribute of any target, 10 * 1.5 = 15, but the head effect and the
// camera belong to the main bike. The head effect is shown with the duration of the record, 2000.
TEST_F(EffectLogicTest, ASpeedUpOnTheMainBikeShowsItsHeadEffectAndSkipsAMissingCamera) {
    entitytest::PlaceFake<UtilitySlot::CameraUtility, CameraFake>(&journal);
    MakeWorld();
    auto bike = Fighter();
    status->main = bike;
    attributes->SetAttribute(bike->attribute, EAttributeType::Speed, 10.0f);
    auto speed = std::make_shared<SpeedInfo>();
    speed->id = 3;
    // Both extras are switched on in the record, so a missing camera call comes from the missing
    // camera and not from the settings.
    speed->isShowHeadEffect = true;
    speed->isStartCamera = true;
    StoreRecord(speed);
    auto r = Record(60, EEffectType::SpeedUp, 2000);
    r->param = 3;
    r->percentFactor = 0.5f;
    const SpawnEffectData data = Lasting(bike);
    logic->AddEffectLogice(data, r);
    EXPECT_FLOAT_EQ(attributes->GetSpeed(bike->attribute), 15.0f);
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{"CharacterUtility.SpeedUpEffect(2000)"}))
        << "the camera rig does not exist yet";
    logic->RemoveEffectLogice(data, r);
    EXPECT_FLOAT_EQ(attributes->GetSpeed(bike->attribute), 10.0f);

    auto monsterStatus = Fighter();  // not the main bike: only its attribute changes
    // The same record on another fighter, with a ledger of its own, must leave the journal empty.
    logic->AddEffectLogice(Lasting(monsterStatus), r);
    EXPECT_TRUE(journal.Take().empty());
}

// With only a status there is no spawn data and so no ledger to say how much to take back.
// Invincible needs neither, as its end just clears a flag; other types are logged as not handled
// and change nothing.
TEST_F(EffectLogicTest, TheStatusFormOfTheEndHandlesInvincibleOnly) {
    MakeWorld();
    auto target = Fighter();
    // Set by hand in place of an earlier speed-up, so that an attempt to take the bonus back would
    // show in the last check.
    attributes->SetAttribute(target->attribute, EAttributeType::Speed, 10.0f, Value::AttributePercent);
    target->effectData.isInvincible = true;
    logic->RemoveEffectLogice(target, Record(61, EEffectType::Invincible));
    EXPECT_FALSE(target->effectData.isInvincible);
    engine::LogCapture log;
    logic->RemoveEffectLogice(target, Record(62, EEffectType::SpeedUp));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "  未处理:SpeedUp");
    EXPECT_FLOAT_EQ(Cell(target->attribute, EAttributeType::Speed, Value::AttributePercent), 10.0f);
}

// The start can do without an attacker or a ledger for a type like Invincible, which only sets a
// flag on the target.
TEST_F(EffectLogicTest, TheStatusFormOfTheStartAppliesWithEmptySpawnData) {
    MakeWorld();
    auto target = Fighter();
    logic->AddEffectLogice(target, Record(63, EEffectType::Invincible));
    EXPECT_TRUE(target->effectData.isInvincible);
}

}  // namespace
}  // namespace effecttest
