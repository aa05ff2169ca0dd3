#pragma once
// Random numbers: one global, seedable generator (engine::Random) and
// independent per-call generators (engine::RandomGenerator).
//
// Contract that callers and tests rely on:
// - Every call of Value, Range (either form) makes exactly ONE raw draw, whatever
//   its arguments (an empty int range, NaN bounds, ...). PointInUnitSphere makes
//   exactly three, OnUnitSphere exactly two.
// - The values are mapped from the raw 32-bit draws by our own formulas (below),
//   not by std distributions, so a seed gives the same sequence on every platform.
// - Both ends of Value() are reachable: raw draws are mapped onto the 2^24 evenly
//   spaced values k / (2^24 - 1), k = raw >> 8, so 0 and 1 each come up with
//   probability 2^-24.
//
// The global generator starts with seed 0. The runner seeds it from its --seed
// option (InitState) or from the clock (InitFromClock, which logs the seed so the
// run can be replayed). It is meant for the main thread but is safe to call from
// any thread.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Vector3.h"

namespace engine {

// A small, fast generator with 64-bit state and 32-bit output (the permuted
// congruential generator "PCG32", XSH-RR variant).
class Pcg32 {
public:
    // Our seeding: the seed is scrambled first, so nearby seeds give unrelated
    // sequences; one fixed stream.
    explicit Pcg32(std::uint64_t seed = 0) { Reset(seed); }
    // The generator's reference seeding (initial state and stream selector as
    // given), for checks against its published output.
    Pcg32(std::uint64_t initState, std::uint64_t stream) { Seed(initState, stream); }

    void Reset(std::uint64_t seed);
    std::uint32_t Next();

private:
    void Seed(std::uint64_t initState, std::uint64_t stream);

    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 1;
};

class Random {
public:
    // Restarts the global sequence from seed. Also restarts the creation index used
    // by default-constructed RandomGenerators. The script queue and the draw count
    // are left alone.
    static void InitState(std::uint64_t seed);
    // The seed last given to InitState / InitFromClock (0 at start).
    static std::uint64_t Seed();
    // Seeds from the clock, logs "Random seed: <seed>" and returns the seed.
    static std::uint64_t InitFromClock();

    // [0, 1], both ends included. One draw.
    static float Value();
    // [min(a, b), max(a, b)] between a and b, both ends included: a for a raw
    // value of 0, b for the largest. One draw.
    static float Range(float a, float b);
    // [a, b) when b > a; a when b <= a. One draw.
    static int Range(int a, int b);
    // Mixed or other arithmetic argument types: the int form when both are
    // integers, the float form otherwise (as Range(0, 1.5f) means floats).
    template <class A, class B>
        requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && !std::is_same_v<A, bool> &&
                 !std::is_same_v<B, bool>)
    static auto Range(A a, B b) {
        if constexpr (std::is_integral_v<A> && std::is_integral_v<B>) {
            return Range(SaturatingCast<int>(static_cast<double>(a)), SaturatingCast<int>(static_cast<double>(b)));
        } else {
            return Range(static_cast<float>(a), static_cast<float>(b));
        }
    }
    // A point in the unit ball (surface included), uniformly distributed. Exactly
    // three draws, used in this order: height z = 2u - 1, angle about z = 2 pi v,
    // radius = cbrt(w).
    static Vector3 PointInUnitSphere();
    // A point on the unit sphere. Exactly two draws (z = 2u - 1, angle = 2 pi v).
    static Vector3 OnUnitSphere();

    // One raw 32-bit draw (scripted or from the generator); counted.
    static std::uint32_t Raw();

    // Mappings from a raw draw, shared with RandomGenerator and usable by tests.
    static float ValueFromRaw(std::uint32_t raw);
    // [a, b) for b > a, else a.
    static int RangeFromRaw(std::uint32_t raw, int a, int b);
    // A raw draw standing for v in [0, 1] (clamped; NaN -> 0): ceil(v * 2^32),
    // capped at the largest draw. Value() then gives v within 1e-7 (0 and 1
    // exactly), and Range(int a, b) gives a + floor(v * (b - a)) capped at b - 1,
    // reading v as written (a scripted 0.3 gives Range(0, 10) == 3).
    static std::uint32_t RawForValue(double v);

    // --- test hooks ---
    // Queues raw draws that are used, in order, before the generator is consulted
    // again. Scripted draws do not advance the generator.
    static void ScriptRaw(const std::vector<std::uint32_t>& raws);
    // Queues RawForValue(v) for each v (see there for what the calls then return).
    static void ScriptValues(const std::vector<double>& values);
    static void ClearScript();
    static std::size_t ScriptedRemaining();
    // Raw draws made since start or ResetDrawCount (scripted ones included).
    static std::uint64_t DrawCount();
    static void ResetDrawCount();
};

// An independent generator, like a per-call System.Random. Not synchronised: use
// one per thread. Each Next*/NextDouble call makes exactly one draw.
class RandomGenerator {
public:
    // Seed derived from the global seed and a creation index (the count of
    // default-constructed generators since the last Random::InitState), so a run
    // seeded the same way creates the same generators.
    RandomGenerator();
    explicit RandomGenerator(std::uint64_t seed);

    // [0, 2147483647).
    int Next();
    // [0, maxExclusive); 0 when maxExclusive <= 0.
    int Next(int maxExclusive);
    // [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int Next(int minInclusive, int maxExclusive);
    // [0, 1).
    double NextDouble();

    std::uint64_t Seed() const { return seed_; }

private:
    std::uint64_t seed_;
    Pcg32 rng_;
};

}  // namespace engine
