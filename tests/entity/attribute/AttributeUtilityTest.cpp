// The attribute table: the final-value formula and its outside-base form, refused rows and
// columns, the per-attribute accessors, the set-up from records, ammunition and currency.

#include "entity/attribute/AttributeUtility.h"

#include <cmath>
#include <limits>

#include "AttributeTestSupport.h"
#include "config/RecordsCharacter.h"
#include "config/RecordsGun.h"
#include "config/RecordsMonster.h"
#include "entity/GameplayService.h"

namespace {

using attributetest::Attr;
using attributetest::AttributeWorldTest;
using ZanGame::EAttributeType;
using ZanGame::EAttributeValueType;
using ZanGame::IAttributeUtility;

// Short names for the three columns of a row, at indexes 0, 1 and 2 in this order. The cell lists
// given to OnlyCellsSet use the bare numbers.
constexpr auto kBase = EAttributeValueType::AttributeBase;
constexpr auto kAbsolute = EAttributeValueType::AttributeAbsolute;
constexpr auto kPercent = EAttributeValueType::AttributePercent;

// Gives each test a fresh world and one empty table. Writes go through the utility, while checks
// often read the cells directly, so that an error in a getter cannot hide one in a setter.
class AttributeUtilityTest : public AttributeWorldTest {
protected:
    void SetUp() override {
        AttributeWorldTest::SetUp();
        MakeWorld();
        a = MakeAttribute();
    }
    // Overwrites all three columns, so a loop can reuse one table without anything left from the
    // case before.
    void SetRow(EAttributeType row, float base, float absolute, float percent) {
        attributes->SetAttribute(a, row, base, kBase);
        attributes->SetAttribute(a, row, absolute, kAbsolute);
        attributes->SetAttribute(a, row, percent, kPercent);
    }
    Attr a;
};

// ---- the final value ----

struct FinalCase {
    float base, absolute, percent, expected;
};

// The final value is absolute + (1 + percent) x base, with percent held at -1 or above. A negative
// result becomes 0 when the base is positive: 10 with -20 gives 0, but -2 with -5 gives -7.
// Penalties therefore cannot push an ordinary attribute below zero, while rows with no base may
// hold a negative modifier.
TEST_F(AttributeUtilityTest, FinalValueCombinesTheColumns) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The 1.1 x 7 case spells out its expected value as a float expression, because the comparison
    // is exact and a decimal literal could differ in the last bit.
    const FinalCase cases[] = {
        {10, 0, 0, 10},
        {10, 5, 0.5f, 20},                 // 5 + 1.5 x 10
        {10, 4, -1.5f, 4},                 // a percent below -1 counts as -1: only the absolute stays
        {10, 2, -1, 2},
        {10, -20, 0, 0},                   // negative with a positive base: 0
        {3, -3, 0, 0},
        {0, -1, 0, -1},                    // a zero base does not clamp
        {-2, -5, 0, -7},                   // nor a negative one
        {-2, 0, 1, -4},
        {7, 0, 0.1f, (1.0f + 0.1f) * 7.0f},  // 32-bit arithmetic
        {10, nan, 0, nan},
        {10, 0, nan, nan},
    };
    for (const FinalCase& c : cases) {
        SetRow(EAttributeType::Damage, c.base, c.absolute, c.percent);
        const float got = attributes->GetCurrentAttribute(a, EAttributeType::Damage);
        SCOPED_TRACE(testing::Message() << "base " << c.base << " abs " << c.absolute << " pct " << c.percent);
        EXPECT_EQ(attributes->GetAttribute(a, EAttributeType::Damage), c.base) << "GetAttribute reads the Base cell";
        // NaN is not equal to itself, so it needs its own check, and the exact comparisons below
        // are skipped for it.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got));
            continue;
        }
        EXPECT_EQ(got, c.expected);
        // The named getter has to follow the same formula as the general one.
        EXPECT_EQ(attributes->GetDamage(a), got);
        // These two return the cells as stored. A percent of -1.5 is read back as -1.5, although
        // the formula counts it as -1.
        EXPECT_EQ(attributes->GetCurrentAttributeFormAbsolute(a, EAttributeType::Damage), c.absolute);
        EXPECT_EQ(attributes->GetCurrentAttributeFormPercent(a, EAttributeType::Damage), c.percent);
    }
}

// The base comes from the caller here and not from the table. Both the float result and the
// rounded-up integer are listed, since a caller can ask for either.
struct OutsideCase {
    float absolute, percent, outside;
    float expectedFloat;
    int expectedInt;
};

// The same formula as the final value, with the outside number as base. The integer form then
// rounds up: 2.1 gives 3, 4.5 gives 5 and -0.5 gives 0.
TEST_F(AttributeUtilityTest, OutsideBaseTakesTheRowModifiersAndTheCeiling) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The product must be rounded to 32 bits before the ceiling is taken. As a float, 1 - 0.2 lies
    // slightly above 0.8, so at higher precision ten times it would be just over 8 and round up to
    // 9. Rounded to a float it is exactly 8.
    const OutsideCase cases[] = {
        {0, 0.1f, 7, (1.0f + 0.1f) * 7.0f, 8},  // 7.7 -> 8
        {0, 0, 2.1f, 2.1f, 3},
        {-0.5f, 0, 0, -0.5f, 0},  // -0.5 -> 0 (a zero base does not clamp)
        {0, -0.2f, 10, (1.0f - 0.2f) * 10.0f, 8},  // a fifth off
        {-3, 0, 10, 7, 7},
        {-20, 0, 10, 0, 0},
        {0, -0.5f, 9, 4.5f, 5},
        {0, -2, 9, 0, 0},
        {0, nan, 10, nan, 0},  // not a number converts to 0
        {1e20f, 0, 1, 1e20f, std::numeric_limits<int>::max()},  // saturates
    };
    for (const OutsideCase& c : cases) {
        // The Base cell of the row is ignored by the outside form.
        SetRow(EAttributeType::ReductionMonsterDamageFactor, 1000, c.absolute, c.percent);
        SCOPED_TRACE(testing::Message() << "abs " << c.absolute << " pct " << c.percent << " outside " << c.outside);
        const float f = attributes->CalculateAttributeByType(a, c.outside, EAttributeType::ReductionMonsterDamageFactor);
        if (std::isnan(c.expectedFloat)) {
            EXPECT_TRUE(std::isnan(f));
        } else {
            EXPECT_EQ(f, c.expectedFloat);
        }
        // Converting NaN or 1e20 straight to int is undefined in C++, so both must be dealt with
        // before the cast. The expected answers are 0 and the largest int.
        EXPECT_EQ(attributes->CalculateAttribute(a, c.outside, EAttributeType::ReductionMonsterDamageFactor), c.expectedInt);
        EXPECT_EQ(attributes->GetReductionMonsterDamageFactor(a, c.outside), c.expectedInt);
    }
}

TEST_F(AttributeUtilityTest, IncAndDecChangeOnlyTheirCell) {
    // A fresh table for each column, because the check below covers the whole table and would trip
    // over the cell of an earlier round.
    for (auto column : {kBase, kAbsolute, kPercent}) {
        SCOPED_TRACE(static_cast<int>(column));
        auto fresh = MakeAttribute();
        attributes->IncAttribute(fresh, EAttributeType::Currency, 3.0f, column);
        attributes->IncAttribute(fresh, EAttributeType::Currency, 1.5f, column);
        attributes->DecAttribute(fresh, EAttributeType::Currency, 2.0f, column);
        // 3 + 1.5 - 2 = 2.5, and all of these are exact in binary.
        EXPECT_EQ(attributes->GetAttribute(fresh, EAttributeType::Currency, column), 2.5f);
        EXPECT_TRUE(OnlyCellsSet(fresh, {{static_cast<int>(EAttributeType::Currency), static_cast<int>(column)}}));
    }
}

// ---- refusals ----

TEST_F(AttributeUtilityTest, RowsOutsideOneToTwentyNineAndColumnsOutsideZeroToTwoAreRefused) {
    // Row 0 is inside the table and is refused all the same, 30 is the first number past the valid
    // range, and the int limits would overflow careless index arithmetic.
    const int badRows[] = {-1, 0, 30, 31, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (int row : badRows) {
        SCOPED_TRACE(row);
        const auto type = static_cast<EAttributeType>(row);
        // The row can be given as a plain int or as the enum. Both overloads have to refuse it, so
        // both are called.
        attributes->SetAttribute(a, row, 5.0f);
        attributes->SetAttribute(a, type, 5.0f);
        for (auto column : {kBase, kAbsolute, kPercent}) {
            attributes->SetAttribute(a, type, 5.0f, column);
            attributes->IncAttribute(a, type, 5.0f, column);
            attributes->DecAttribute(a, type, 5.0f, column);
            EXPECT_EQ(attributes->GetAttribute(a, type, column), 0.0f);
        }
        // Looks through the whole table, because a bad row that slipped through might land in a
        // neighbouring cell and not in the one asked for.
        EXPECT_TRUE(OnlyCellsSet(a)) << "nothing written";
        EXPECT_EQ(attributes->GetAttribute(a, type), 0.0f);
        EXPECT_EQ(attributes->GetCurrentAttribute(a, type), 0.0f);
        // An outside base of 10 is not handed back unchanged. A caller that gets 0 here cannot
        // tell a refused row from a real result of 0.
        EXPECT_EQ(attributes->CalculateAttributeByType(a, 10.0f, type), 0.0f) << "no modifiers to apply: 0, not the base";
        EXPECT_EQ(attributes->CalculateAttribute(a, 10.0f, type), 0);
        EXPECT_EQ(attributes->GetCurrentAttributeFormAbsolute(a, type), 0.0f);
        EXPECT_EQ(attributes->GetCurrentAttributeFormPercent(a, type), 0.0f);
    }
    // -1 and 3 lie directly beside the valid columns. With rows stored one after another, an
    // unchecked 3 could reach into the next row.
    const int badColumns[] = {-1, 3, 4, std::numeric_limits<int>::min()};
    for (int column : badColumns) {
        SCOPED_TRACE(column);
        const auto valueType = static_cast<EAttributeValueType>(column);
        attributes->SetAttribute(a, EAttributeType::Hp, 5.0f, valueType);
        attributes->IncAttribute(a, EAttributeType::Hp, 5.0f, valueType);
        attributes->DecAttribute(a, EAttributeType::Hp, 5.0f, valueType);
        EXPECT_EQ(attributes->GetAttribute(a, EAttributeType::Hp, valueType), 0.0f);
        EXPECT_TRUE(OnlyCellsSet(a)) << "nothing written";
    }
    // The edges of the valid range are accepted.
    attributes->SetAttribute(a, 1, 3.0f);
    // Row 29 is DollarReduceConsume and row 1 is Hp, so the checks below also show that the int
    // and the enum lead to the same cells.
    attributes->SetAttribute(a, 29, 4.0f);
    attributes->IncAttribute(a, EAttributeType::DollarReduceConsume, 2.0f, kPercent);
    EXPECT_EQ(attributes->GetHp(a), 3.0f);
    EXPECT_EQ(attributes->GetAttribute(a, EAttributeType::DollarReduceConsume), 4.0f);
    EXPECT_EQ(attributes->GetAttribute(a, EAttributeType::DollarReduceConsume, kPercent), 2.0f);
}

// Two separate conditions are covered: no component at all, and a component whose table is gone.
// Code that tests the pointer alone would still fail on the second.
TEST_F(AttributeUtilityTest, MissingComponentOrDroppedTableReadsZeroAndIgnoresWrites) {
    auto dropped = MakeAttribute();
    attributes->SetHp(dropped, 50.0f);
    attributes->SetCurrency(dropped, 5.0f);
    // Drops the table while the component object lives on, which is what a holder of an old
    // pointer sees after teardown.
    dropped->ComponentDeInit();
    EXPECT_FALSE(dropped->attributes);
    // SetCurrency above reported its value, so the list is emptied and anything found later must
    // come from a refused write.
    settlement->currencies.clear();
    for (const Attr& target : {Attr(), dropped}) {
        attributes->SetHp(target, 10.0f);
        attributes->SetAttribute(target, EAttributeType::Hp, 10.0f, kAbsolute);
        attributes->IncAttribute(target, EAttributeType::Bullet, 10.0f, kAbsolute);
        attributes->DecAttribute(target, EAttributeType::Bullet, 10.0f, kAbsolute);
        attributes->SetCurrency(target, 9.0f);
        EXPECT_EQ(attributes->GetHp(target), 0.0f);
        EXPECT_EQ(attributes->GetAttribute(target, EAttributeType::Hp, kAbsolute), 0.0f);
        EXPECT_EQ(attributes->CalculateAttributeByType(target, 10.0f, EAttributeType::PickUpDollarRate), 0.0f);
        EXPECT_EQ(attributes->GetPickUpDollarRate(target, 10.0f), 0);
        EXPECT_EQ(attributes->GetHpPercent(target), 0.0f);
        // Without a table there is no ammunition, so the shot is refused and nothing is reported
        // to the run counters.
        EXPECT_FALSE(attributes->CheckBullet(target));
        EXPECT_FALSE(attributes->DecBullet(target));
    }
    EXPECT_TRUE(settlement->currencies.empty()) << "a refused write reports nothing";
    EXPECT_TRUE(settlement->bullets.empty());
}

// ---- accessors ----

struct Accessor {
    // Shown in the failure trace, because the member pointers themselves print nothing useful.
    const char* name;
    EAttributeType row;
    // Pointers to interface members, so a call through them still reaches the implementation
    // behind the interface.
    float (IAttributeUtility::*get)(const Attr&);
    void (IAttributeUtility::*set)(const Attr&, float);
};

// Builds name, row, getter and setter from one word, so a table entry cannot pair them wrongly.
// ZAN_ACCESSOR(Hp) becomes {"Hp", EAttributeType::Hp, &IAttributeUtility::GetHp,
// &IAttributeUtility::SetHp}.
#define ZAN_ACCESSOR(X) {#X, EAttributeType::X, &IAttributeUtility::Get##X, &IAttributeUtility::Set##X}

TEST_F(AttributeUtilityTest, EachAccessorReadsTheFinalValueAndWritesTheBaseOfItsOwnRow) {
    const Accessor accessors[] = {
        ZAN_ACCESSOR(Hp),           ZAN_ACCESSOR(MaxHp),         ZAN_ACCESSOR(Damage),
        ZAN_ACCESSOR(ColliderDamage), ZAN_ACCESSOR(Defence),     ZAN_ACCESSOR(Bullet),
        ZAN_ACCESSOR(Currency),     ZAN_ACCESSOR(Speed),         ZAN_ACCESSOR(SwingSpeed),
        ZAN_ACCESSOR(MagazineCapacity), ZAN_ACCESSOR(ChargeTime), ZAN_ACCESSOR(ShootTime),
        ZAN_ACCESSOR(HeadshotDamage), ZAN_ACCESSOR(CriticalDamage), ZAN_ACCESSOR(CriticalRate),
        ZAN_ACCESSOR(OpposeRate),   ZAN_ACCESSOR(RecoilAngle),   ZAN_ACCESSOR(TurnAngleTime),
        ZAN_ACCESSOR(ShootDistance), ZAN_ACCESSOR(HitAngle),     ZAN_ACCESSOR(HitCount),
        ZAN_ACCESSOR(HitRate),      ZAN_ACCESSOR(DodgeRate),     ZAN_ACCESSOR(DamageSpeed),
        ZAN_ACCESSOR(ItemExplodeRate),
    };
    for (const Accessor& acc : accessors) {
        SCOPED_TRACE(acc.name);
        // Each accessor gets an empty table, so a setter that writes to another accessor's row
        // shows up as a stray cell.
        auto fresh = MakeAttribute();
        (attributes.get()->*acc.set)(fresh, 7.0f);
        const int row = static_cast<int>(acc.row);
        EXPECT_TRUE(OnlyCellsSet(fresh, {{row, 0}})) << "only the Base cell of its row";
        EXPECT_EQ(Cell(fresh, acc.row, kBase), 7.0f);
        attributes->SetAttribute(fresh, acc.row, 2.0f, kAbsolute);
        attributes->SetAttribute(fresh, acc.row, 0.5f, kPercent);
        // 2 + 1.5 x 7 = 12.5. The setter took 7 as the base, but the getter returns the final
        // value, so writing back what was read would apply the modifiers twice.
        EXPECT_EQ((attributes.get()->*acc.get)(fresh), 12.5f);
    }
}

TEST_F(AttributeUtilityTest, BaseGettersReadTheBaseCellOnly) {
    const struct {
        EAttributeType row;
        float (IAttributeUtility::*base)(const Attr&);
        float (IAttributeUtility::*final)(const Attr&);
    } cases[] = {
        {EAttributeType::Speed, &IAttributeUtility::GetBaseSpeed, &IAttributeUtility::GetSpeed},
        {EAttributeType::MagazineCapacity, &IAttributeUtility::GetBaseMagazineCapacity, &IAttributeUtility::GetMagazineCapacity},
        {EAttributeType::ChargeTime, &IAttributeUtility::GetBaseChargeTime, &IAttributeUtility::GetChargeTime},
        {EAttributeType::ShootTime, &IAttributeUtility::GetBaseShootTime, &IAttributeUtility::GetShootTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.row));
        // The final value is 6 + 2 x 30 = 66, far enough from the base of 30 that mixing up the
        // two getters would show.
        SetRow(c.row, 30, 6, 1);
        EXPECT_EQ((attributes.get()->*c.base)(a), 30.0f);
        EXPECT_EQ((attributes.get()->*c.final)(a), 66.0f);
    }
}

TEST_F(AttributeUtilityTest, OutsideBaseAccessorsUseOnlyTheirOwnRow) {
    const struct {
        EAttributeType row;
        int (IAttributeUtility::*get)(const Attr&, float);
    } cases[] = {
        {EAttributeType::ReductionPropsDamageFactor, &IAttributeUtility::GetReductionPropsDamageFactor},
        {EAttributeType::PickUpDollarRate, &IAttributeUtility::GetPickUpDollarRate},
        {EAttributeType::ReductionMonsterDamageFactor, &IAttributeUtility::GetReductionMonsterDamageFactor},
        {EAttributeType::DollarReduceConsume, &IAttributeUtility::GetDollarReduceConsume},
    };
    // Gives one row its modifiers and then asks all four getters. The other three must return 10
    // as it came in, which proves that they do not read the changed row.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.row));
        auto fresh = MakeAttribute();
        attributes->SetAttribute(fresh, c.row, -3.0f, kAbsolute);
        attributes->SetAttribute(fresh, c.row, 1.0f, kPercent);
        EXPECT_EQ((attributes.get()->*c.get)(fresh, 10.0f), 17);  // -3 + 2 x 10
        for (const auto& other : cases) {
            if (other.row != c.row) {
                EXPECT_EQ((attributes.get()->*other.get)(fresh, 10.0f), 10) << "untouched row";
            }
        }
    }
}

// Uses final values and not bare bases. 30 of 120 is 0.25, and once the absolute cell raises the
// maximum to 200, the same 30 is 0.15.
TEST_F(AttributeUtilityTest, HpPercentIsTheShareOfThePositiveMaximum) {
    attributes->SetHp(a, 30.0f);
    attributes->SetMaxHp(a, 120.0f);
    EXPECT_EQ(attributes->GetHpPercent(a), 0.25f);
    attributes->SetAttribute(a, EAttributeType::MaxHp, 80.0f, kAbsolute);  // final 200
    EXPECT_EQ(attributes->GetHpPercent(a), 0.15f);
    // Without a positive maximum there is no share (and no division by 0).
    SetRow(EAttributeType::MaxHp, 0, 0, 0);
    EXPECT_EQ(attributes->GetHpPercent(a), 0.0f);
    // A base of 0 does not clamp, so the final maximum really is -5 here. Testing for "not zero"
    // would let it through and give a negative share, so the maximum has to be above 0.
    SetRow(EAttributeType::MaxHp, 0, -5, 0);
    EXPECT_EQ(attributes->GetHpPercent(a), 0.0f);
}

// ---- ammunition and currency ----

struct BulletCase {
    // canShoot is the expected answer of both CheckBullet and DecBullet, and absoluteAfter is what
    // the Absolute cell should hold afterwards.
    float base, absolute;
    bool canShoot;
    float absoluteAfter;
};

// Whether a shot is left depends on the truncated final value, but the cost is taken from the
// Absolute cell even when the rounds come from the base. With base 5 and absolute -1 the final
// value is 4, and after the shot the absolute is -2, the base still 5 and the final value 3.
TEST_F(AttributeUtilityTest, DecBulletSpendsOneWholeShotFromTheAbsoluteCell) {
    const BulletCase cases[] = {
        {0, 3, true, 2},
        {0, 1, true, 0},
        {0, 1.5f, true, 0.5f},  // truncated to 1: one shot left
        {0, 0.9f, false, 0.9f},  // truncated to 0: nothing changes
        {0, 0, false, 0},
        {0, -2, false, -2},
        {5, -1, true, -2},  // final 4
    };
    for (const BulletCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " abs " << c.absolute);
        // The percent is 0, so the final value is simply base plus absolute, and the count worked
        // out below can rely on that.
        SetRow(EAttributeType::Bullet, c.base, c.absolute, 0);
        settlement->bullets.clear();
        // Works out the expected count without the utility. For 1.5 it is 1, so one shot is
        // allowed and 0 is reported, although half a round stays in the cell.
        const int before = static_cast<int>(std::trunc(c.base + c.absolute));
        // Asked before DecBullet, because spending the shot changes the answer. Looking must not
        // use anything up, or the cell checked below would be one lower.
        EXPECT_EQ(attributes->CheckBullet(a), c.canShoot);
        EXPECT_EQ(attributes->DecBullet(a), c.canShoot);
        EXPECT_EQ(Cell(a, EAttributeType::Bullet, kAbsolute), c.absoluteAfter);
        EXPECT_EQ(Cell(a, EAttributeType::Bullet, kBase), c.base);
        if (c.canShoot) {
            EXPECT_EQ(settlement->bullets, std::vector<std::int32_t>{before - 1}) << "the shots left are reported";
        } else {
            EXPECT_TRUE(settlement->bullets.empty());
        }
    }
}

TEST_F(AttributeUtilityTest, SetCurrencyWritesTheBaseAndReportsTheTruncatedFinalValue) {
    // Writing the cell through SetAttribute does not report. There are four writes in this test,
    // but just the two SetCurrency calls appear in the list at the end.
    attributes->SetAttribute(a, EAttributeType::Currency, 2.9f, kAbsolute);
    // The final value is 2.9 + 3.5 = 6.4, which is reported as 6. The report covers the modifiers
    // too and is cut off, not rounded.
    attributes->SetCurrency(a, 3.5f);
    EXPECT_EQ(Cell(a, EAttributeType::Currency, kBase), 3.5f);
    attributes->SetAttribute(a, EAttributeType::Currency, -0.5f, kPercent);  // 2.9 + 0.5 x 3.5 = 4.65
    attributes->SetCurrency(a, 3.5f);
    EXPECT_EQ(settlement->currencies, (std::vector<std::int32_t>{6, 4}));
}

// ---- set-up from records ----

TEST_F(AttributeUtilityTest, GunRecordFillsTheBaseCells) {
    // Every field gets a different number, so two swapped fields cannot cancel out.
    auto gun = std::make_shared<ZanGame::GunInfo>();
    gun->damage = 11;
    gun->magazineCapacity = 12;
    gun->chargeTime = 13;
    gun->shootTime = 14.5f;
    gun->headshotDamage = 15.5f;
    gun->criticalDamage = 16.5f;
    gun->criticalRate = 17.5f;
    gun->recoilAngle = 18.5f;
    gun->turnAngleTime = 19;
    gun->shootDistance = 20.5f;
    gun->hitAngle = 21.5f;
    gun->hitCount = 22;
    // Puts a modifier on one of the rows that the record fills, to show that loading a gun
    // replaces bases and leaves modifiers alone.
    SetRow(EAttributeType::Damage, 0, 1, 0);  // other columns stay as they are
    attributes->SetGunAttribute(a, gun);
    const std::pair<EAttributeType, float> expected[] = {
        {EAttributeType::Damage, 11},         {EAttributeType::MagazineCapacity, 12},
        {EAttributeType::ChargeTime, 13},     {EAttributeType::ShootTime, 14.5f},
        {EAttributeType::HeadshotDamage, 15.5f}, {EAttributeType::CriticalDamage, 16.5f},
        {EAttributeType::CriticalRate, 17.5f}, {EAttributeType::RecoilAngle, 18.5f},
        {EAttributeType::TurnAngleTime, 19},  {EAttributeType::ShootDistance, 20.5f},
        {EAttributeType::HitAngle, 21.5f},    {EAttributeType::HitCount, 22},
    };
    // Starts with the Absolute cell of Damage set above, then collects the Base cells.
    // OnlyCellsSet proves that nothing else was written but does not look at the listed cells, so
    // their values are compared one by one.
    std::vector<std::pair<int, int>> written{{static_cast<int>(EAttributeType::Damage), 1}};
    for (const auto& [row, value] : expected) {
        EXPECT_EQ(Cell(a, row, kBase), value) << static_cast<int>(row);
        written.emplace_back(static_cast<int>(row), 0);
    }
    EXPECT_TRUE(OnlyCellsSet(a, written));
    EXPECT_EQ(Cell(a, EAttributeType::Damage, kAbsolute), 1.0f);

    auto untouched = MakeAttribute();
    // A missing record and a missing component are both ignored, with no partial write.
    attributes->SetGunAttribute(untouched, nullptr);
    attributes->SetGunAttribute(nullptr, gun);
    EXPECT_TRUE(OnlyCellsSet(untouched));
}

// Unlike the other fixtures it does not build the world itself. The monster fake has to be in its
// slot first, and one test takes it out again, so each test calls MakeWorld when its slots are
// ready.
class AttributeMonsterSetupTest : public AttributeWorldTest {
protected:
    void SetUp() override {
        AttributeWorldTest::SetUp();
        entitytest::PlaceFake<ZanGame::UtilitySlot::MonsterUtility, attributetest::FakeMonsters>(&journal, &monsters);
        grow = std::make_shared<ZanGame::MonsterGrowInfo>();
        grow->maxHp = 100;
        grow->damage = 20;
        grow->damageInterval = 1500;
        grow->defence = 5;
        grow->hitRate = 0.5f;
        grow->opposeRate = 0.25f;
    }
    std::shared_ptr<attributetest::FakeMonsters> monsters;
    std::shared_ptr<ZanGame::MonsterGrowInfo> grow;
};

// Each value from the grow record passes through the monster utility before it is stored as a
// base: maximum 100 x 2, damage 20 x 3 and defence 5 x 0.5. Types without a factor keep their
// value.
TEST_F(AttributeMonsterSetupTest, GrowRecordPassesTheMonsterKindsFactors) {
    MakeWorld();
    monsters->factors = {{EAttributeType::MaxHp, 2.0f}, {EAttributeType::Damage, 3.0f}, {EAttributeType::Defence, 0.5f}};
    auto a = MakeAttribute();
    attributes->SetMonsterAttribute(a, grow, std::make_shared<ZanGame::MonsterInfo>());
    EXPECT_EQ(attributes->GetHp(a), 200.0f) << "Hp takes the factor of MaxHp";
    EXPECT_EQ(attributes->GetMaxHp(a), 200.0f);
    EXPECT_EQ(attributes->GetDamage(a), 60.0f);
    EXPECT_EQ(attributes->GetDamageSpeed(a), 1500.0f);
    EXPECT_EQ(attributes->GetDefence(a), 2.5f);
    EXPECT_EQ(attributes->GetHitRate(a), 0.5f);
    EXPECT_EQ(attributes->GetOpposeRate(a), 0.25f);
    // MaxHp appears twice because current and maximum Hp each ask for it. Scaling both by one
    // factor lets a monster start at full health. The record's damageInterval is asked for as
    // DamageSpeed.
    EXPECT_EQ(monsters->asked,
              (std::vector<EAttributeType>{EAttributeType::MaxHp, EAttributeType::MaxHp, EAttributeType::Damage,
                                           EAttributeType::DamageSpeed, EAttributeType::Defence,
                                           EAttributeType::HitRate, EAttributeType::OpposeRate}));

    // The record and the component are checked before anything is calculated, so the monster
    // utility is not even asked when one of them is missing.
    monsters->asked.clear();
    auto untouched = MakeAttribute();
    attributes->SetMonsterAttribute(untouched, nullptr, std::make_shared<ZanGame::MonsterInfo>());
    attributes->SetMonsterAttribute(nullptr, grow, nullptr);
    EXPECT_TRUE(OnlyCellsSet(untouched));
    EXPECT_TRUE(monsters->asked.empty());
}

TEST_F(AttributeMonsterSetupTest, WithoutAMonsterUtilityTheGrowValuesStand) {
    // The slot is cleared before the world is built, so this world never has a monster utility.
    // The set-up then has to store the plain values and not call through a null pointer.
    ZanGame::WorldParts::ClearUtility(ZanGame::UtilitySlot::MonsterUtility);
    MakeWorld();
    auto a = MakeAttribute();
    attributes->SetMonsterAttribute(a, grow, nullptr);
    EXPECT_EQ(attributes->GetHp(a), 100.0f);
    EXPECT_EQ(attributes->GetDamage(a), 20.0f);
    EXPECT_EQ(attributes->GetDefence(a), 5.0f);
}

// Prepares two records that fill different cells: the role gives health, charge time and item
// explode rate, and the bike gives collider damage, defence and, through its linked default
// record, the two speeds.
class AttributeCharacterSetupTest : public AttributeWorldTest {
protected:
    void SetUp() override {
        AttributeWorldTest::SetUp();
        MakeWorld();
        role = std::make_shared<ZanGame::RoleInfo>();
        role->maxHp = 100;
        // This value ends up in the ChargeTime row, although the field has another name.
        role->magazineTime = 1200;
        role->itemExplodeRate = 0.3f;
        bike = std::make_shared<ZanGame::CharacterInfo>();
        bike->colliderDamage = 40;
        bike->defence = 6;
        bike->defaultInfo = std::make_shared<ZanGame::DefaultCharacterInfo>();
        bike->defaultInfo->speed = 25.0f;
        bike->defaultInfo->swingSpeed = 8.0f;
    }
    std::shared_ptr<ZanGame::RoleInfo> role;
    std::shared_ptr<ZanGame::CharacterInfo> bike;
};

// Health carried over from earlier is used when it is above 0 and is capped by the maximum. 40
// stays 40 and 150 becomes 100. 0 and -7 count as nothing carried over and give the full 100.
TEST_F(AttributeCharacterSetupTest, CarriedOverHpIsCappedByTheMaximum) {
    const struct {
        int carried, expectedHp;
    } cases[] = {{0, 100}, {-7, 100}, {150, 100}, {40, 40}, {100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carried);
        // The carried value is read from the combat host's run data and is not a parameter, so it
        // must be set before SetCharacterAttribute is called.
        ZanGame::GameplayService::Instance()->gameplayDataInfo.currentHp = c.carried;
        auto status = MakeFighter();
        attributes->SetCharacterAttribute(status->attribute, bike, role);
        EXPECT_EQ(attributes->GetHp(status->attribute), static_cast<float>(c.expectedHp));
        EXPECT_EQ(attributes->GetMaxHp(status->attribute), 100.0f);
        EXPECT_EQ(attributes->GetChargeTime(status->attribute), 1200.0f);
        EXPECT_EQ(attributes->GetItemExplodeRate(status->attribute), 0.3f);
        EXPECT_EQ(attributes->GetColliderDamage(status->attribute), 40.0f);
        EXPECT_EQ(attributes->GetDefence(status->attribute), 6.0f);
        EXPECT_EQ(attributes->GetSpeed(status->attribute), 25.0f);
        EXPECT_EQ(attributes->GetSwingSpeed(status->attribute), 8.0f);
        // Take hands over the lines and empties the journal, so each round must produce exactly
        // one refresh of its own.
        EXPECT_EQ(journal.Take(), std::vector<std::string>{"StatusUtility.UpdateCharacterHp"});
    }
}

// Each record is optional by itself. The refresh depends on the component being there, not on
// whether any cell was written.
TEST_F(AttributeCharacterSetupTest, MissingRecordsLeaveTheirCellsAndStillRefreshTheHpDisplay) {
    auto status = MakeFighter();
    attributes->SetCharacterAttribute(status->attribute, nullptr, nullptr);
    EXPECT_TRUE(OnlyCellsSet(status->attribute));
    EXPECT_EQ(journal.Take(), std::vector<std::string>{"StatusUtility.UpdateCharacterHp"});

    bike->defaultInfo.reset();  // not linked: the speeds stay
    attributes->SetCharacterAttribute(status->attribute, bike, nullptr);
    EXPECT_EQ(attributes->GetDefence(status->attribute), 6.0f);
    EXPECT_EQ(attributes->GetSpeed(status->attribute), 0.0f);
    // The role was left out, so neither health cell is filled and the value stays at 0.
    EXPECT_EQ(attributes->GetHp(status->attribute), 0.0f);
    // Discards the refresh of the call above, so that the last check sees just what the call
    // without a component does.
    journal.Take();

    attributes->SetCharacterAttribute(nullptr, bike, role);
    EXPECT_TRUE(journal.Take().empty()) << "nothing at all without a component";
}

}  // namespace
