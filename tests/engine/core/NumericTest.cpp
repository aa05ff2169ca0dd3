/*
 * Checks the conversions from double to integer types. A table of inputs drives one parameterised
 * test, which sends each value through the four int conversions and SaturatingCast<int>; plain
 * tests then repeat the edge cases for 64-bit, unsigned and narrow types. The shared expectations
 * are that results outside the target range clamp to the nearest limit and that NaN becomes 0. The
 * last test checks the NaN comparison behaviour itself.
 */
#include "engine/core/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

namespace engine {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct RoundingCase {
    double value;
    int round, floor, ceil, trunc;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundingCase; without it a failing parameter would be shown as raw bytes.
void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.value; }

class RoundingTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundingTest, EveryKind) {
    const RoundingCase& c = GetParam();
    // The stream prints six significant digits, so neighbouring rows such as 2147483647.5 and
    // 2147483648.0 both read 2.14748e+09 in a failure message.
    EXPECT_EQ(RoundToInt(c.value), c.round) << "round " << c.value;
    EXPECT_EQ(FloorToInt(c.value), c.floor) << "floor " << c.value;
    EXPECT_EQ(CeilToInt(c.value), c.ceil) << "ceil " << c.value;
    EXPECT_EQ(TruncToInt(c.value), c.trunc) << "trunc " << c.value;
    // The cast drops the fraction toward zero, so it shares the trunc column: -2.7 gives -2.
    EXPECT_EQ(SaturatingCast<int>(c.value), c.trunc) << "cast " << c.value;
}

// 0.49999999999999994 is the largest double below 0.5; adding 0.5 and flooring would wrongly give
// 1. At -2147483647.5 the columns split: the tie goes to the even -2147483648, which is also the
// floor, while ceil and trunc give -2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundingTest,
    ::testing::Values(
        // value            round  floor  ceil  trunc
        RoundingCase{0.0, 0, 0, 0, 0}, RoundingCase{-0.0, 0, 0, 0, 0},
        // ties go to the even neighbour
        RoundingCase{0.5, 0, 0, 1, 0}, RoundingCase{1.5, 2, 1, 2, 1}, RoundingCase{2.5, 2, 2, 3, 2},
        RoundingCase{3.5, 4, 3, 4, 3}, RoundingCase{-0.5, 0, -1, 0, 0}, RoundingCase{-1.5, -2, -2, -1, -1},
        RoundingCase{-2.5, -2, -3, -2, -2},
        // not ties
        RoundingCase{0.49999999999999994, 0, 0, 1, 0}, RoundingCase{2.5000001, 3, 2, 3, 2},
        RoundingCase{-2.7, -3, -3, -2, -2}, RoundingCase{1.0 / 3.0, 0, 0, 1, 0},
        // a float value taken exactly: 0.1f is a little above 0.1
        RoundingCase{static_cast<double>(0.1f) * 5.0, 1, 0, 1, 0},
        // NaN and infinities
        RoundingCase{kNaN, 0, 0, 0, 0}, RoundingCase{kInf, kMax, kMax, kMax, kMax},
        RoundingCase{-kInf, kMin, kMin, kMin, kMin},
        // at and beyond the int range
        RoundingCase{2147483647.0, kMax, kMax, kMax, kMax}, RoundingCase{2147483647.4, kMax, kMax, kMax, kMax},
        RoundingCase{2147483647.5, kMax, kMax, kMax, kMax}, RoundingCase{2147483648.0, kMax, kMax, kMax, kMax},
        RoundingCase{3e9, kMax, kMax, kMax, kMax}, RoundingCase{1e300, kMax, kMax, kMax, kMax},
        RoundingCase{-2147483648.0, kMin, kMin, kMin, kMin}, RoundingCase{-2147483648.5, kMin, kMin, kMin, kMin},
        RoundingCase{-2147483647.5, kMin, kMin, -2147483647, -2147483647},
        RoundingCase{-3e9, kMin, kMin, kMin, kMin},
        // the largest float below 2^31 converts exactly
        RoundingCase{static_cast<double>(2147483520.0f), 2147483520, 2147483520, 2147483520, 2147483520}));

TEST(SaturatingCastTest, SixtyFourBitForFixedPoint) {
    constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
    // 16.16 fixed point of 1.5 and of a large value that does not fit in 32 bits.
    EXPECT_EQ(SaturatingCast<std::int64_t>(1.5 * 65536.0), 98304);
    // 100000 * 65536 + 16384 = 6553616384, which the double holds exactly; a detour through a
    // 32-bit type would clamp it.
    EXPECT_EQ(SaturatingCast<std::int64_t>(100000.25 * 65536.0), 6553616384LL);
    EXPECT_EQ(SaturatingCast<std::int64_t>(-100000.25 * 65536.0), -6553616384LL);
    // 2^63 is the first double above the range; the largest double below it is exact.
    EXPECT_EQ(SaturatingCast<std::int64_t>(9223372036854775808.0), kMax64);
    // Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024.
    EXPECT_EQ(SaturatingCast<std::int64_t>(9223372036854774784.0), 9223372036854774784LL);
    EXPECT_EQ(SaturatingCast<std::int64_t>(-9223372036854775808.0), kMin64);
    EXPECT_EQ(SaturatingCast<std::int64_t>(-1e19), kMin64);
    EXPECT_EQ(SaturatingCast<std::int64_t>(kInf), kMax64);
    EXPECT_EQ(SaturatingCast<std::int64_t>(-kInf), kMin64);
    EXPECT_EQ(SaturatingCast<std::int64_t>(kNaN), 0);
    EXPECT_EQ(RoundTo<std::int64_t>(2.5), 2);
    EXPECT_EQ(FloorTo<std::int64_t>(-0.25), -1);
    EXPECT_EQ(CeilTo<std::int64_t>(1e30), kMax64);
}

TEST(SaturatingCastTest, UnsignedAndNarrowTypes) {
    EXPECT_EQ(SaturatingCast<std::uint8_t>(300.0), 255);
    EXPECT_EQ(SaturatingCast<std::uint8_t>(255.9), 255);
    EXPECT_EQ(SaturatingCast<std::uint8_t>(-1.0), 0);
    // Truncation comes before the range matters: -0.5 becomes 0, which fits, whereas -1.0 above is
    // clamped to 0.
    EXPECT_EQ(SaturatingCast<std::uint32_t>(-0.5), 0u);
    EXPECT_EQ(SaturatingCast<std::uint32_t>(4294967295.0), 4294967295u);
    EXPECT_EQ(SaturatingCast<std::uint32_t>(4294967296.0), 4294967295u);
    // This is 2^64. The type's maximum, 2^64 - 1, has no exact double.
    EXPECT_EQ(SaturatingCast<std::uint64_t>(18446744073709551616.0), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(SaturatingCast<std::int8_t>(-128.9), -128);
    EXPECT_EQ(SaturatingCast<std::int8_t>(-129.0), -128);
    EXPECT_EQ(SaturatingCast<std::int16_t>(kNaN), 0);
    static_assert(SaturatingCast<int>(7.9) == 7, "usable in constant expressions");
}

// The game's arithmetic relies on IEEE NaN comparisons (a build with fast-math
// would break them): a NaN ratio compares false against everything.
TEST(SaturatingCastTest, NaNComparesFalse) {
    // The volatile read keeps the division at run time, where 0/0 yields NaN.
    volatile float zero = 0.0f;
    float nan = zero / zero;
    EXPECT_FALSE(nan > 0.0f);
    EXPECT_FALSE(nan < 1.0f);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(RoundToInt(nan), 0);
}

}  // namespace
}  // namespace engine
