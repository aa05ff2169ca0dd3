/*
 * Exercises the shared random source and the separately seeded RandomGenerator. Most tests follow
 * one pattern: put the global state in a known position, by seed or by scripting the next draws,
 * then compare results or the draw count. Scripted draws are used up first, and after them values
 * come from the seeded generator. Since script, seed and count are global, the fixture resets all
 * three around each test.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::uint32_t kMaxRaw = 0xFFFFFFFFu;

// The global generator is shared; every test starts from a known state and leaves
// no script behind.
class RandomTest : public ::testing::Test {
protected:
    // A leftover script would be consumed ahead of the seeded sequence, so it is cleared as well
    // as the seed being set.
    void SetUp() override {
        Random::ClearScript();
        Random::InitState(12345);
        Random::ResetDrawCount();
    }
    void TearDown() override {
        Random::ClearScript();
        Random::InitState(0);
        Random::ResetDrawCount();
    }
};

// The replay tests compare the generator with itself and would pass for any deterministic
// algorithm; these fixed outputs are what notices a changed one.
TEST_F(RandomTest, GeneratorMatchesItsReferenceOutput) {
    // Published first outputs of PCG32 (XSH-RR) for initial state 42, stream 54.
    Pcg32 g(42u, 54u);
    const std::uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (std::uint32_t e : expected) EXPECT_EQ(g.Next(), e);
}

TEST_F(RandomTest, SameSeedSameSequence) {
    // Mixes the three kinds of draw. Ints and floats both fit exactly in a double, so the vectors
    // can be compared with ==.
    auto sample = [] {
        std::vector<double> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(Random::Value());
            v.push_back(Random::Range(-5, 17));
            v.push_back(Random::Range(-1.0f, 3.0f));
        }
        return v;
    };
    Random::InitState(777);
    std::vector<double> a = sample();
    Random::InitState(777);
    EXPECT_EQ(sample(), a);
    EXPECT_EQ(Random::Seed(), 777u);
    Random::InitState(778);
    EXPECT_NE(sample(), a);
}

TEST_F(RandomTest, ExactlyOneDrawPerCallWhateverTheArguments) {
    struct Call {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        void (*run)();
        std::uint64_t draws;
    } calls[] = {
        {"Value", [] { Random::Value(); }, 1},
        {"Range(int)", [] { Random::Range(0, 10); }, 1},
        {"Range(int) empty", [] { Random::Range(5, 5); }, 1},
        {"Range(int) reversed", [] { Random::Range(5, 2); }, 1},
        {"Range(float)", [] { Random::Range(0.0f, 1.0f); }, 1},
        {"Range(float) equal", [] { Random::Range(2.0f, 2.0f); }, 1},
        {"Range(float) NaN", [] { Random::Range(std::numeric_limits<float>::quiet_NaN(), 1.0f); }, 1},
        {"PointInUnitSphere", [] { Random::PointInUnitSphere(); }, 3},
        {"OnUnitSphere", [] { Random::OnUnitSphere(); }, 2},
    };
    for (const Call& c : calls) {
        Random::ResetDrawCount();
        c.run();
        EXPECT_EQ(Random::DrawCount(), c.draws) << c.name;
    }
    // Consumed draws are real: a skipped draw would shift the rest of the sequence.
    Random::InitState(5);
    // The empty range must use up one draw just as Value() does below, so that the value after it
    // is the same in both runs.
    Random::Range(3, 3);
    float afterEmpty = Random::Value();
    Random::InitState(5);
    Random::Value();
    EXPECT_EQ(Random::Value(), afterEmpty);
}

TEST_F(RandomTest, BothEndsOfValueAndFloatRangeAreReachable) {
    // Each pair of calls below takes raw 0 and then the top raw value, hitting first one end and
    // then the other.
    Random::ScriptRaw({0, kMaxRaw, 0, kMaxRaw, 0, kMaxRaw});
    EXPECT_EQ(Random::Value(), 0.0f);
    EXPECT_EQ(Random::Value(), 1.0f);
    // The ends are exact, also for bounds where a + (b - a) would round off.
    EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.1f);
    EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.7f);
    // Float bounds given in reverse are not rejected: the lowest draw gives the first argument and
    // the highest the second. The int form instead returns its first argument.
    EXPECT_EQ(Random::Range(5.0f, -3.0f), 5.0f);
    EXPECT_EQ(Random::Range(5.0f, -3.0f), -3.0f);
    EXPECT_EQ(Random::ScriptedRemaining(), 0u);
}

TEST_F(RandomTest, IntRangeExcludesTheTop) {
    Random::ScriptRaw({0, kMaxRaw, kMaxRaw, 0});
    EXPECT_EQ(Random::Range(3, 7), 3);
    EXPECT_EQ(Random::Range(3, 7), 6);
    // The full int span does not overflow.
    EXPECT_EQ(Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
              std::numeric_limits<int>::max() - 1);
    // The span is 4294967295, more than an int can hold, so the offset cannot be worked out in
    // int.
    EXPECT_EQ(Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
              std::numeric_limits<int>::min());
    // Over many draws every value in [0, 10) appears and 10 never does.
    std::set<int> seen;
    // The fixture's fixed seed makes these 2000 draws the same on each run, so the coverage check
    // cannot fail by chance.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(RandomTest, IntRangeWithTopNotAboveBottomGivesBottom) {
    for (auto [a, b] : {std::pair{5, 5}, std::pair{5, 4}, std::pair{0, -10}, std::pair{-3, -3}}) {
        // One scripted draw serves the first call only; the second falls through to the seeded
        // generator.
        Random::ScriptRaw({kMaxRaw});
        EXPECT_EQ(Random::Range(a, b), a);
        EXPECT_EQ(Random::Range(a, b), a);  // from the generator
    }
}

TEST_F(RandomTest, ScriptedValuesMapAsDocumented) {
    // Consumed in order by the calls below. In [0, 10), 0.3 gives 3 and 1.0 gives 9, because the
    // top is excluded; 0.999 in [0, 1000) gives 999.
    Random::ScriptValues({0.35, 0.3, 0.7, 1.0, 0.0, 0.999, 0.5, 2.0, -1.0});
    EXPECT_NEAR(Random::Value(), 0.35f, 1e-7);
    // Decimal values land on the integer they name, not just below it.
    EXPECT_EQ(Random::Range(0, 10), 3);
    EXPECT_EQ(Random::Range(0, 10), 7);
    EXPECT_EQ(Random::Range(0, 10), 9);
    EXPECT_EQ(Random::Range(0, 10), 0);
    EXPECT_EQ(Random::Range(0, 1000), 999);
    EXPECT_NEAR(Random::Range(10.0f, 20.0f), 15.0f, 1e-5);
    EXPECT_EQ(Random::Value(), 1.0f);  // clamped
    EXPECT_EQ(Random::Value(), 0.0f);
}

TEST_F(RandomTest, ScriptedDrawsDoNotAdvanceTheGenerator) {
    Random::InitState(99);
    float first = Random::Value(), second = Random::Value();
    Random::InitState(99);
    Random::ScriptRaw({123, 456});
    Random::Value();
    Random::Value();
    EXPECT_EQ(Random::Value(), first);
    EXPECT_EQ(Random::Value(), second);
    Random::ScriptRaw({1, 2, 3});
    Random::ClearScript();
    EXPECT_EQ(Random::ScriptedRemaining(), 0u);
}

TEST_F(RandomTest, SpherePoints) {
    for (int i = 0; i < 500; ++i) {
        EXPECT_LE(Random::PointInUnitSphere().Magnitude(), 1.0f + 1e-6f);
        EXPECT_NEAR(Random::OnUnitSphere().Magnitude(), 1.0f, 1e-6f);
    }
    // Draw order: height, angle, radius. Top of the sphere at full radius.
    Random::ScriptRaw({kMaxRaw, 0, kMaxRaw});
    // Height runs along z: the top raw value gives z = 1, and x and y shrink to 0 whatever the
    // angle.
    Vector3 top = Random::PointInUnitSphere();
    EXPECT_NEAR(top.y, 0, 1e-6);
    EXPECT_NEAR(top.z, 1, 1e-6);
    // Radius draw 0: the centre.
    Random::ScriptRaw({kMaxRaw / 3, kMaxRaw / 5, 0});
    EXPECT_EQ(Random::PointInUnitSphere().Magnitude(), 0);
    // Height draw in the middle, angle 0: on the equator along +X.
    Random::ScriptValues({0.5, 0.0});
    // Two values suffice because a point on the surface needs no radius draw.
    Vector3 eq = Random::OnUnitSphere();
    EXPECT_NEAR(eq.x, 1, 1e-5);
    EXPECT_NEAR(eq.z, 0, 1e-5);
}

TEST_F(RandomTest, MixedArgumentTypesPickTheRightForm) {
    // decltype does not evaluate the call, so these checks use up no draws.
    static_assert(std::is_same_v<decltype(Random::Range(0, 1.5f)), float>);
    static_assert(std::is_same_v<decltype(Random::Range(0.5, 2.0)), float>);
    static_assert(std::is_same_v<decltype(Random::Range(0, 3)), int>);
    static_assert(std::is_same_v<decltype(Random::Range(0u, 3L)), int>);
    Random::ScriptRaw({kMaxRaw});
    // Were the int form chosen, 1.5f would be cut to 1 and the result would be 0.
    EXPECT_EQ(Random::Range(0, 1.5f), 1.5f);
}

TEST_F(RandomTest, InitFromClockLogsTheSeed) {
    // The capture has to exist before the seeding call, which writes the log line.
    LogCapture cap;
    std::uint64_t seed = Random::InitFromClock();
    EXPECT_EQ(Random::Seed(), seed);
    EXPECT_TRUE(cap.Contains("Random seed: " + std::to_string(seed)));
    float v = Random::Value();
    Random::InitState(seed);
    EXPECT_EQ(Random::Value(), v);  // the logged seed replays the run
}

TEST_F(RandomTest, PerCallGeneratorsReplayFromTheGlobalSeed) {
    // Neither generator is given a seed, so both derive theirs from the global state; InitState
    // must therefore come before they are constructed.
    auto run = [](std::uint64_t seed) {
        Random::InitState(seed);
        RandomGenerator first, second;
        std::vector<int> v;
        for (int i = 0; i < 20; ++i) v.push_back(first.Next(0, 1000));
        for (int i = 0; i < 20; ++i) v.push_back(second.Next(0, 1000));
        return v;
    };
    std::vector<int> a = run(2024);
    EXPECT_EQ(run(2024), a);
    EXPECT_NE(run(2025), a);
    // Two generators of one run differ from each other.
    EXPECT_NE(std::vector<int>(a.begin(), a.begin() + 20), std::vector<int>(a.begin() + 20, a.end()));
    // They do not consume global draws.
    Random::ResetDrawCount();
    // Constructed after the reset, so a global draw made by the constructor would be counted too.
    RandomGenerator g;
    g.Next(10);
    EXPECT_EQ(Random::DrawCount(), 0u);
}

TEST_F(RandomTest, PerCallGeneratorRanges) {
    RandomGenerator a(7), b(7);
    EXPECT_EQ(a.Seed(), 7u);
    for (int i = 0; i < 200; ++i) {
        int n = a.Next(3, 9);
        EXPECT_EQ(n, b.Next(3, 9));
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 9);
        double d = a.NextDouble();
        // Each call on a is mirrored on b; leaving one out would shift b's sequence and break the
        // comparison of n in the next round.
        b.NextDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
        int big = a.Next();
        b.Next();
        EXPECT_GE(big, 0);
        EXPECT_LT(big, std::numeric_limits<int>::max());
    }
    EXPECT_EQ(a.Next(0), 0);
    EXPECT_EQ(a.Next(-5), 0);
    EXPECT_EQ(a.Next(4, 4), 4);
    EXPECT_EQ(a.Next(4, 1), 4);
}

}  // namespace
}  // namespace engine
