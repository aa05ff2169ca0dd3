// The damage formulas with scripted random draws: shots (spread, defence floor, magazine
// cycle, head shots, criticals), collisions, monster blows, prop hits, the critical
// chance, skill chance rolls, rounding ties and the guards.

#include "entity/attribute/DamageCalculatorUtility.h"

#include <cmath>

#include "AttributeTestSupport.h"
#include "engine/core/Random.h"

namespace {

using attributetest::Attr;
using ZanGame::EAttributeType;
using ZanGame::EAttributeValueType;
using ZanGame::EDamageNumberType;
using ZanGame::EKillType;
using Status = std::shared_ptr<ZanGame::StatusComponent>;

// The calculator under test works on one gun table and one target fighter, and its random draws
// come from a script, so each result is an exact integer that can be worked out by hand. The test
// keeps its own pointer to the record installed as the global tuning, so changing a field of
// tuning changes the next calculation without building the world again.
class DamageCalculatorTest : public attributetest::AttributeWorldTest {
protected:
    void SetUp() override {
        AttributeWorldTest::SetUp();
        tuning = std::make_shared<ZanGame::GameConstInfo>();
        // A factor of 0.1 sets the floor of a shot at a tenth of its own hit: 10 against a defence
        // of 50 gives max(10 - 50, 10 * 0.1) = 1. The 0.1 values for collisions and monster blows
        // below play the same part there, and the factors of 1 leave results unscaled until a test
        // changes one.
        tuning->shootMomentDamageFactor = 0.1f;
        tuning->damageFactor7 = 1.0f;
        tuning->damageFactor2 = 1.0f;
        tuning->colliderDamageFactor = 0.1f;
        tuning->damageFactor9 = 1.0f;
        tuning->monsterAttackDamageFactor = 0.1f;
        tuning->damageFactor8 = 1.0f;
        // Every test installs a fresh record here, so a factor changed, or a record removed, by
        // one test does not carry over into the next.
        ZanGame::GameConst::gameConstInfo = tuning;
        MakeWorld();
        damage = world->utilitiesGather()->DamageCalculatorUtility();
        gun = MakeAttribute();
        target = MakeFighter();
        // Counting starts after the set-up, which lets a test assert a total of 0 draws without
        // subtracting anything.
        engine::Random::ResetDrawCount();
    }
    // Writes a single cell of the table, chosen by row and column. A final value is built from the
    // columns together, base * (1 + percent) + absolute in the simple cases here, so leaving out
    // the column sets the plain starting value.
    void Set(const Attr& a, EAttributeType row, float value,
             EAttributeValueType column = EAttributeValueType::AttributeBase) {
        attributes->SetAttribute(a, row, value, column);
    }
    // A gun whose magazine cycle averages exactly one second per shot.
    void NeutralGun(float hit) {
        // A charge of 0 ms plus 10 shots of 1000 ms makes 10 s for 10 shots. The cycle factor is
        // therefore 1, and the shot deals its hit less the defence.
        Set(gun, EAttributeType::Damage, hit);
        Set(gun, EAttributeType::MagazineCapacity, 10);
        Set(gun, EAttributeType::ChargeTime, 0);
        Set(gun, EAttributeType::ShootTime, 1000);
    }

    std::shared_ptr<ZanGame::GameConstInfo> tuning;
    std::shared_ptr<ZanGame::IDamageCalculatorUtility> damage;
    Attr gun;
    Status target;
};

// One row of the shot table. The times are in milliseconds; headshot and criticalDamage are
// multipliers, while criticalRate and oppose are weights from which the critical chance is
// computed.
struct ShotCase {
    const char* name;
    float hit, magazine, chargeMs, shootMs;
    float headshot, criticalRate, criticalDamage;
    float defence, oppose;
    EKillType kill;
    // The number of targets that share the damage: 90 over 3 gives 30 for each. A count of 0 means
    // no sharing and must not end up as a divisor.
    int hitCount;
    // The one random value the shot consumes. It makes a critical only when it is strictly below
    // the chance.
    double draw;
    int expected;
    EDamageNumberType shown;
};

// The rows expect the hit less defence, not below the floor, times the average seconds per shot,
// which is (charge + magazine * shoot time) / magazine. With 30 shots of 100 ms and a charge of
// 2000 ms that is 5 s / 30, so a hit of 60 deals 10. Head shot and critical multiply each other,
// 50 * 2 * 1.5 = 150, and exact halves round to the even neighbour.
TEST_F(DamageCalculatorTest, ShotFormula) {
    constexpr auto N = EDamageNumberType::Normal;
    constexpr auto C = EDamageNumberType::Critical;
    constexpr auto H = EDamageNumberType::HeadShot;
    // The critical chance is criticalRate / (criticalRate + oppose). Weights of 1 and 1 give 0.5,
    // so a draw of 0.5 misses and 0.49 hits. Weights of 0 and 0 give NaN, and no draw compares
    // below that, so even a draw of 0 is no critical. The number type is still set when the damage
    // comes out as 0, as the last two rows show.
    const ShotCase cases[] = {
        {"spread over three targets", 90, 10, 0, 1000, 2, 0, 2, 0, 1, EKillType::Shoot, 3, 0.0, 30, N},
        {"no spread for a hit count of 0", 90, 10, 0, 1000, 2, 0, 2, 0, 1, EKillType::Shoot, 0, 0.0, 90, N},
        {"defence subtracted", 100, 10, 0, 1000, 2, 0, 2, 30, 1, EKillType::Shoot, 0, 0.0, 70, N},
        {"defence floor", 10, 10, 0, 1000, 2, 0, 2, 50, 1, EKillType::Shoot, 0, 0.0, 1, N},
        {"magazine cycle of 5 s over 30 shots", 60, 30, 2000, 100, 2, 0, 2, 0, 1, EKillType::Shoot, 0, 0.0, 10, N},
        {"head shot", 50, 10, 0, 1000, 2, 0, 3, 0, 1, EKillType::HeadShot, 0, 0.0, 100, H},
        {"critical", 50, 10, 0, 1000, 2, 1, 1.5f, 0, 0, EKillType::Shoot, 0, 0.5, 75, C},
        {"critical chance just missed", 50, 10, 0, 1000, 2, 1, 1.5f, 0, 1, EKillType::Shoot, 0, 0.5, 50, N},
        {"critical chance just met", 50, 10, 0, 1000, 2, 1, 1.5f, 0, 1, EKillType::Shoot, 0, 0.49, 75, C},
        {"a draw of 1 never beats a chance of 1", 50, 10, 0, 1000, 2, 1, 1.5f, 0, 0, EKillType::Shoot, 0, 1.0, 50, N},
        {"no rates: no critical even on a draw of 0", 50, 10, 0, 1000, 2, 0, 1.5f, 0, 0, EKillType::Shoot, 0, 0.0, 50, N},
        {"head shot and critical stay a head shot", 50, 10, 0, 1000, 2, 1, 1.5f, 0, 0, EKillType::HeadShot, 0, 0.0, 150, H},
        {"half rounds to even, down", 5, 10, 0, 1000, 2, 0, 2, 0, 1, EKillType::Shoot, 2, 0.0, 2, N},
        {"half rounds to even, up", 7, 10, 0, 1000, 2, 0, 2, 0, 1, EKillType::Shoot, 2, 0.0, 4, N},
        {"no magazine deals nothing", 50, 0, 2000, 100, 2, 1, 2, 0, 0, EKillType::Shoot, 0, 0.0, 0, C},
        {"no cycle time deals nothing", 50, 10, 0, 0, 2, 0, 2, 0, 1, EKillType::HeadShot, 0, 0.0, 0, H},
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.name);
        Set(gun, EAttributeType::Damage, c.hit);
        Set(gun, EAttributeType::MagazineCapacity, c.magazine);
        Set(gun, EAttributeType::ChargeTime, c.chargeMs);
        Set(gun, EAttributeType::ShootTime, c.shootMs);
        Set(gun, EAttributeType::HeadshotDamage, c.headshot);
        Set(gun, EAttributeType::CriticalRate, c.criticalRate);
        Set(gun, EAttributeType::CriticalDamage, c.criticalDamage);
        Set(target->attribute, EAttributeType::Defence, c.defence);
        Set(target->attribute, EAttributeType::OpposeRate, c.oppose);
        // Exactly one value is scripted per case. Together with the two checks at the end of the
        // loop this shows that the shot takes its draw from the script, including for head shots
        // and for shots that deal nothing.
        engine::Random::ScriptValues({c.draw});
        engine::Random::ResetDrawCount();
        // A value the formula must overwrite.
        EDamageNumberType shown = c.shown == C ? H : C;
        EXPECT_EQ(damage->ShootDamageCalculator(nullptr, gun, target, c.kill, c.hitCount, shown), c.expected);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(engine::Random::DrawCount(), 1u) << "exactly one draw per shot";
        EXPECT_EQ(engine::Random::ScriptedRemaining(), 0u);
    }
}

// Damage and defence are read with their modifiers, but magazine size, charge and shoot time only
// from the base column.
TEST_F(DamageCalculatorTest, ShotReadsFinalValuesButTheBaseMagazineCycle) {
    NeutralGun(40);
    Set(gun, EAttributeType::Damage, 0.5f, EAttributeValueType::AttributePercent);  // final 60
    // Modifiers of the cycle cells are not part of the formula.
    Set(gun, EAttributeType::MagazineCapacity, 20, EAttributeValueType::AttributeAbsolute);
    // Taken into account, this would bring the shoot time to 0, and with no charge time the whole
    // cycle would be 0 and the shot would deal nothing.
    Set(gun, EAttributeType::ShootTime, -1, EAttributeValueType::AttributePercent);
    Set(target->attribute, EAttributeType::Defence, 5);
    Set(target->attribute, EAttributeType::Defence, 5, EAttributeValueType::AttributeAbsolute);
    engine::Random::ScriptValues({0.0});
    EDamageNumberType shown = EDamageNumberType::Normal;
    // 40 * 1.5 = 60, less a defence of 5 + 5 = 10, leaves 50.
    EXPECT_EQ(damage->ShootDamageCalculator(nullptr, gun, target, EKillType::Shoot, 0, shown), 50);

    // The factor scales what is left after defence: (60 - 10) * 0.5 = 25. Applied to the hit alone
    // it would give 30 - 10 = 20.
    tuning->damageFactor7 = 0.5f;
    engine::Random::ScriptValues({0.0});
    EXPECT_EQ(damage->ShootDamageCalculator(nullptr, gun, target, EKillType::Shoot, 0, shown), 25);
}

// An invalid party must end the calculation before anything is drawn or written. A draw made for a
// refused hit would shift the random sequence for every later one.
TEST_F(DamageCalculatorTest, GuardsAnswerZeroWithoutADrawAndKeepTheNumberType) {
    NeutralGun(50);
    auto bare = std::shared_ptr<ZanGame::StatusComponent>(MakeFighter());
    bare->attribute.reset();
    // Torn-down parties keep (here: get back) a filled table, so only the guard stops them.
    auto destroyed = MakeFighter();
    // The table pointer is saved before the status change and put back afterwards, so the
    // destroyed fighter differs from a valid one in its status and not in a missing table.
    const Attr destroyedAttribute = destroyed->attribute;
    destroyed->ChangeStatusType(ZanGame::EEntityStatusType::Destroyed);
    destroyed->attribute = destroyedAttribute;
    destroyedAttribute->attributes = std::make_unique<ZanGame::AttributeComponent::Table>();
    attributes->SetMaxHp(destroyedAttribute, 100);
    auto disabled = MakeFighter();
    disabled->attribute->SetEnabled(false);
    attributes->SetMaxHp(disabled->attribute, 100);
    auto destroyedGun = MakeAttribute();
    destroyedGun->ChangeStatusType(ZanGame::EEntityStatusType::Destroyed);
    destroyedGun->attributes = std::make_unique<ZanGame::AttributeComponent::Table>();
    *destroyedGun->attributes = *gun->attributes;
    // Both guns get the same collision damage and blow interval. An interval of 1000 ms is one
    // second, so a blow at the valid target deals the full 50, and a 0 for the destroyed gun can
    // only come from its status.
    attributes->SetColliderDamage(gun, 50);
    attributes->SetDamageSpeed(gun, 1000);
    attributes->SetColliderDamage(destroyedGun, 50);
    attributes->SetDamageSpeed(destroyedGun, 1000);

    const struct {
        const char* name;
        Attr attack;
        Status target;
    } cases[] = {
        {"no attack attributes", nullptr, target},
        {"no target", gun, nullptr},
        {"target without attributes", gun, bare},
        {"destroyed target", gun, destroyed},
        {"disabled target attributes", gun, disabled},
        {"destroyed attack attributes", destroyedGun, target},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Random::ResetDrawCount();
        // A head shot that got past the guard would replace this with HeadShot, so finding
        // Critical afterwards shows that the output was left alone.
        EDamageNumberType shown = EDamageNumberType::Critical;
        EXPECT_EQ(damage->ShootDamageCalculator(nullptr, c.attack, c.target, EKillType::HeadShot, 0, shown), 0);
        EXPECT_EQ(shown, EDamageNumberType::Critical);
        EXPECT_EQ(damage->ColliderDamageCalculator(c.attack, c.target), 0);
        EXPECT_EQ(damage->MonsterAttackDamageCalculator(c.attack, c.target), 0);
        EXPECT_EQ(engine::Random::DrawCount(), 0u);
    }
    EXPECT_EQ(damage->PropsAttackDamageCalculator(0.5f, nullptr), 0);
    EXPECT_EQ(damage->PropsAttackDamageCalculator(0.5f, bare), 0);
    EXPECT_EQ(damage->PropsAttackDamageCalculator(0.5f, destroyed), 0);
    EXPECT_EQ(damage->PropsAttackDamageCalculator(0.5f, disabled), 0);
    // The same parties, valid, do deal damage.
    attributes->SetMaxHp(target->attribute, 100);
    EXPECT_EQ(damage->PropsAttackDamageCalculator(0.5f, target), 50);
    EXPECT_EQ(damage->ColliderDamageCalculator(gun, target), 50);
    EXPECT_EQ(damage->MonsterAttackDamageCalculator(gun, target), 50);
}

// Dead is not treated like Destroyed: the guards let a dead fighter through, and both the shot and
// the prop hit give their usual 50.
TEST_F(DamageCalculatorTest, DeadTargetsStillCompute) {
    NeutralGun(50);
    target->ChangeStatusType(ZanGame::EEntityStatusType::Dead);
    engine::Random::ScriptValues({0.9});
    EDamageNumberType shown = EDamageNumberType::Critical;
    EXPECT_EQ(damage->ShootDamageCalculator(nullptr, gun, target, EKillType::Shoot, 0, shown), 50);
    attributes->SetMaxHp(target->attribute, 100);
    EXPECT_EQ(damage->PropsAttackDamageCalculator(0.5f, target), 50);
}

// A collision row; factor goes into damageFactor9, which scales the result after the defence and
// the floor.
struct BlowCase {
    const char* name;
    float hit, defence, factor;
    int expected;
};

// The result is max(hit - defence, hit * 0.1) * factor, rounded half to even, without any random
// draw. A negative hit shows that the floor is taken from the hit itself and is no fixed minimum
// of 1.
TEST_F(DamageCalculatorTest, CollisionFormula) {
    const BlowCase cases[] = {
        {"defence subtracted", 50, 20, 1, 30},
        {"defence floor", 10, 50, 1, 1},
        {"scaled, half to even up", 5, 0, 1.5f, 8},   // 7.5
        {"scaled, half to even down", 5, 0, 0.5f, 2},  // 2.5
        {"a half below 0 rounds to 0", -5, 0, 1, 0},  // max(-5, -0.5) = -0.5
    };
    for (const BlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        attributes->SetColliderDamage(gun, c.hit);
        attributes->SetDefence(target->attribute, c.defence);
        tuning->damageFactor9 = c.factor;
        EXPECT_EQ(damage->ColliderDamageCalculator(gun, target), c.expected);
    }
    EXPECT_EQ(engine::Random::DrawCount(), 0u);
}

// A monster row. intervalMs is the time between blows, and percent and absolute are the target's
// own reductions, where negative values lower the damage.
struct MonsterCase {
    const char* name;
    float hit, intervalMs, defence, percent, absolute;
    int expected;
};

// The blow is scaled by the interval, so 20 against 5 at 2000 ms is 15 / 2 = 7.5, rounded to 8.
// The reductions come afterwards and are rounded up: 9 * 0.5 = 4.5 becomes 5, where half to even
// would give 4. A result below 0, such as 9 - 20, is held at 0.
TEST_F(DamageCalculatorTest, MonsterBlowFormula) {
    const MonsterCase cases[] = {
        {"per second of the interval", 20, 2000, 5, 0, 0, 8},  // 15 / 2 = 7.5 -> 8
        {"no interval counts as one second", 20, 0, 5, 0, 0, 15},
        {"a negative interval too", 20, -300, 5, 0, 0, 15},
        {"defence floor", 10, 1000, 50, 0, 0, 1},
        {"reduction halves 9 to 4.5, taken up", 9, 1000, 0, -0.5f, 0, 5},
        {"reduction below 0 gives 0", 9, 1000, 0, 0, -20, 0},
        {"reduction by an absolute amount", 9, 1000, 0, 0, -3, 6},
    };
    for (const MonsterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each row keeps the attacker free of earlier values. The target is
        // shared, which is why both reduction cells are written every time, even when they are 0.
        auto monster = MakeAttribute();
        attributes->SetDamage(monster, c.hit);
        attributes->SetDamageSpeed(monster, c.intervalMs);
        attributes->SetDefence(target->attribute, c.defence);
        Set(target->attribute, EAttributeType::ReductionMonsterDamageFactor, c.percent,
            EAttributeValueType::AttributePercent);
        Set(target->attribute, EAttributeType::ReductionMonsterDamageFactor, c.absolute,
            EAttributeValueType::AttributeAbsolute);
        EXPECT_EQ(damage->MonsterAttackDamageCalculator(monster, target), c.expected);
    }
    tuning->damageFactor8 = 2.0f;
    auto monster = MakeAttribute();
    attributes->SetDamage(monster, 20);
    attributes->SetDamageSpeed(monster, 1000);
    attributes->SetDefence(target->attribute, 0);
    // The last row left an absolute reduction of -3 on the target; cleared, the expected value is
    // just 20 * 2 = 40.
    Set(target->attribute, EAttributeType::ReductionMonsterDamageFactor, 0, EAttributeValueType::AttributePercent);
    Set(target->attribute, EAttributeType::ReductionMonsterDamageFactor, 0, EAttributeValueType::AttributeAbsolute);
    EXPECT_EQ(damage->MonsterAttackDamageCalculator(monster, target), 40);
}

// The share of maximum HP is rounded before the reduction applies: 200 * 0.0125 = 2.5 becomes 2,
// and half of that is 1.
TEST_F(DamageCalculatorTest, PropHitIsAShareOfTheMaximumAfterReductions) {
    const struct {
        float maxHp, factor, percent;
        int expected;
    } cases[] = {
        {200, 0.1f, 0, 20},
        {200, 0.1f, -0.5f, 10},
        {200, 0.0125f, 0, 2},   // 2.5 rounds to 2
        {200, 0.0175f, 0, 4},   // 3.5 rounds to 4
        {200, 0.0125f, -0.5f, 1},  // R(2.5) = 2, halved
        {0, 0.5f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxHp << " x " << c.factor << " pct " << c.percent);
        attributes->SetMaxHp(target->attribute, c.maxHp);
        Set(target->attribute, EAttributeType::ReductionPropsDamageFactor, c.percent,
            EAttributeValueType::AttributePercent);
        EXPECT_EQ(damage->PropsAttackDamageCalculator(c.factor, target), c.expected);
    }
    // Monster reductions do not apply to props.
    attributes->SetMaxHp(target->attribute, 200);
    Set(target->attribute, EAttributeType::ReductionPropsDamageFactor, 0, EAttributeValueType::AttributePercent);
    // A monster reduction of -1 would cancel a monster's blow entirely, so the unchanged 20 shows
    // that the two reductions are kept apart.
    Set(target->attribute, EAttributeType::ReductionMonsterDamageFactor, -1, EAttributeValueType::AttributePercent);
    EXPECT_EQ(damage->PropsAttackDamageCalculator(0.1f, target), 20);
}

// The chance is rate / (rate + oppose) * damageFactor2, so 3 and 1 give 0.75, or 0.375 with a
// factor of 0.5. These are exact binary fractions, which is why plain equality works. With both at
// 0 the result is NaN and not 0, so callers have to compare in a way that treats NaN as a miss.
TEST_F(DamageCalculatorTest, CriticalChance) {
    EXPECT_EQ(damage->CriticalRate(3, 1), 0.75f);
    EXPECT_EQ(damage->CriticalRate(1, 0), 1.0f);
    EXPECT_TRUE(std::isnan(damage->CriticalRate(0, 0)));
    tuning->damageFactor2 = 0.5f;
    EXPECT_EQ(damage->CriticalRate(3, 1), 0.375f);
    EXPECT_EQ(engine::Random::DrawCount(), 0u);
}

// The roll succeeds when the draw is strictly below the rate. It draws even for a rate of 0 or -1,
// where the outcome is already certain, so the number of draws never depends on the rate.
TEST_F(DamageCalculatorTest, HitRateDrawsOnceAndCompares) {
    const struct {
        float rate;
        double draw;
        bool expected;
    } cases[] = {
        {1, 0.999, true}, {1, 1.0, false}, {0, 0.0, false}, {0.5f, 0.49, true}, {0.5f, 0.5, false}, {-1, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " draw " << c.draw);
        engine::Random::ScriptValues({c.draw});
        engine::Random::ResetDrawCount();
        EXPECT_EQ(damage->HitRate(c.rate), c.expected);
        EXPECT_EQ(engine::Random::DrawCount(), 1u);
    }
}

// Without the global record the factors count as 0 and scale each result to 0, and the calls still
// return normally. The fixture's tuning pointer keeps the old record alive, but the calculator
// does not see it.
TEST_F(DamageCalculatorTest, WithoutATuningRecordEveryFactorIsZero) {
    ZanGame::GameConst::gameConstInfo.reset();
    NeutralGun(50);
    attributes->SetColliderDamage(gun, 50);
    engine::Random::ScriptValues({0.0});
    EDamageNumberType shown = EDamageNumberType::Normal;
    EXPECT_EQ(damage->ShootDamageCalculator(nullptr, gun, target, EKillType::Shoot, 0, shown), 0);
    EXPECT_EQ(damage->ColliderDamageCalculator(gun, target), 0);
}

}  // namespace
