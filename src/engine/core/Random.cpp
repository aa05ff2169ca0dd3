/*
 * Produces random numbers from a PCG generator, either through one shared state behind a mutex or
 * through separate RandomGenerator objects. Shared draws go through Raw, which uses up queued
 * scripted values before it touches the generator, and the FromRaw functions then map the 32 bits
 * to a float or an int. InitState also restarts the creation index that feeds default generator
 * seeds, so the same seed and the same order of creation repeat the same streams.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kDefaultStream = 721347520444481703ULL;

// Scrambles seeds so that nearby seeds give unrelated streams.
std::uint64_t Mix64(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

struct GlobalState {
    std::mutex mutex;
    std::uint64_t seed = 0;
    Pcg32 rng{0};
    std::deque<std::uint32_t> script;
    std::uint64_t draws = 0;
};

GlobalState& Global() {
    // Built on first use, so static initialisers elsewhere can draw numbers too.
    static GlobalState state;
    return state;
}

std::atomic<std::uint64_t> g_creationIndex{0};

constexpr double kTwoPi = 6.283185307179586476925;

}  // namespace

void Pcg32::Seed(std::uint64_t initState, std::uint64_t stream) {
    // The increment has to be odd for the generator to run through its full period.
    increment_ = (stream << 1) | 1u;
    state_ = 0;
    Next();
    state_ += initState;
    Next();
}

void Pcg32::Reset(std::uint64_t seed) { Seed(Mix64(seed), kDefaultStream); }

std::uint32_t Pcg32::Next() {
    std::uint64_t old = state_;
    state_ = old * kMultiplier + increment_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    auto rot = static_cast<std::uint32_t>(old >> 59);
    // The mask turns a left shift of 32, which is undefined, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

void Random::InitState(std::uint64_t seed) {
    GlobalState& g = Global();
    std::lock_guard lock(g.mutex);
    // Queued scripted values and the draw count are not touched by reseeding.
    g.seed = seed;
    g.rng.Reset(seed);
    g_creationIndex.store(0);
}

std::uint64_t Random::Seed() {
    GlobalState& g = Global();
    std::lock_guard lock(g.mutex);
    return g.seed;
}

std::uint64_t Random::InitFromClock() {
    auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    auto mono = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t seed = Mix64(wall ^ Mix64(mono));
    // InitState takes the mutex itself, so it must not be held here.
    InitState(seed);
    Log::Info("Random seed: {0}", seed);
    return seed;
}

std::uint32_t Random::Raw() {
    GlobalState& g = Global();
    std::lock_guard lock(g.mutex);
    // Scripted draws are counted as well.
    ++g.draws;
    if (!g.script.empty()) {
        std::uint32_t r = g.script.front();
        g.script.pop_front();
        return r;
    }
    return g.rng.Next();
}

float Random::ValueFromRaw(std::uint32_t raw) {
    // The 24 bits that remain fit a float exactly, and dividing by their largest value makes both
    // 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(raw >> 8) / 16777215.0);
}

int Random::RangeFromRaw(std::uint32_t raw, int a, int b) {
    if (b <= a) return a;
    // The subtraction is done in 64 bits because b - a can overflow an int.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);  // 1 .. 2^32 - 1
    // Scales the draw by the span and keeps the upper half: raw 0x80000000 with a span of 10 gives
    // 5.
    auto offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(raw) * span) >> 32);  // [0, span)
    return static_cast<int>(a + offset);
}

std::uint32_t Random::RawForValue(double v) {
    // The negated test sends NaN to 0 as well.
    if (!(v > 0.0)) return 0;
    if (v >= 1.0) return 0xFFFFFFFFu;
    // Rounding up keeps the draw from falling just short of v. For 0.3 and a span of 10 it makes
    // RangeFromRaw give 3, where rounding down would give 2.
    return CeilTo<std::uint32_t>(v * 4294967296.0);  // saturates at the largest draw
}

float Random::Value() { return ValueFromRaw(Raw()); }

float Random::Range(float a, float b) {
    float v = Value();
    // In float arithmetic a + (b - a) can miss b, so the far end is returned directly.
    if (v == 1.0f) return b;
    float r = a + (b - a) * v;
    // Keep rounding from stepping past the far end.
    float lo = std::min(a, b), hi = std::max(a, b);
    if (r < lo) r = lo;
    if (r > hi) r = hi;
    return r;
}

int Random::Range(int a, int b) { return RangeFromRaw(Raw(), a, b); }

Vector3 Random::PointInUnitSphere() {
    // Equal steps in z cover equal areas of a sphere, so a uniform z and angle give an even
    // spread. Separate statements fix the draw order as z, angle, radius, which scripted values
    // depend on.
    double z = 2.0 * ValueFromRaw(Raw()) - 1.0;
    double angle = kTwoPi * ValueFromRaw(Raw());
    // Volume grows with the cube of the radius, so without the root points would crowd the centre;
    // a draw of 0.125 gives radius 0.5.
    double radius = std::cbrt(static_cast<double>(ValueFromRaw(Raw())));
    double ring = std::sqrt(std::max(0.0, 1.0 - z * z));
    return {static_cast<float>(radius * ring * std::cos(angle)), static_cast<float>(radius * ring * std::sin(angle)),
            static_cast<float>(radius * z)};
}

Vector3 Random::OnUnitSphere() {
    double z = 2.0 * ValueFromRaw(Raw()) - 1.0;
    double angle = kTwoPi * ValueFromRaw(Raw());
    double ring = std::sqrt(std::max(0.0, 1.0 - z * z));
    return {static_cast<float>(ring * std::cos(angle)), static_cast<float>(ring * std::sin(angle)),
            static_cast<float>(z)};
}

void Random::ScriptRaw(const std::vector<std::uint32_t>& raws) {
    GlobalState& g = Global();
    std::lock_guard lock(g.mutex);
    g.script.insert(g.script.end(), raws.begin(), raws.end());
}

void Random::ScriptValues(const std::vector<double>& values) {
    std::vector<std::uint32_t> raws;
    raws.reserve(values.size());
    for (double v : values) raws.push_back(RawForValue(v));
    // The whole batch is added under one lock, so values from another thread cannot land in the
    // middle.
    ScriptRaw(raws);
}

void Random::ClearScript() {
    GlobalState& g = Global();
    std::lock_guard lock(g.mutex);
    g.script.clear();
}

std::size_t Random::ScriptedRemaining() {
    GlobalState& g = Global();
    std::lock_guard lock(g.mutex);
    return g.script.size();
}

std::uint64_t Random::DrawCount() {
    GlobalState& g = Global();
    std::lock_guard lock(g.mutex);
    return g.draws;
}

void Random::ResetDrawCount() {
    GlobalState& g = Global();
    std::lock_guard lock(g.mutex);
    g.draws = 0;
}

// The creation index gives generators made under one global seed different streams. rng_ reads
// seed_, so seed_ has to be declared before it in the class.
RandomGenerator::RandomGenerator()
    : seed_(Mix64(Random::Seed() ^ Mix64(0xC0FFEEULL + g_creationIndex.fetch_add(1)))), rng_(seed_) {}

RandomGenerator::RandomGenerator(std::uint64_t seed) : seed_(seed), rng_(seed) {}

// The upper bound is exclusive, so the largest int is never returned.
int RandomGenerator::Next() { return Random::RangeFromRaw(rng_.Next(), 0, std::numeric_limits<int>::max()); }

int RandomGenerator::Next(int maxExclusive) { return Random::RangeFromRaw(rng_.Next(), 0, maxExclusive); }

int RandomGenerator::Next(int minInclusive, int maxExclusive) {
    return Random::RangeFromRaw(rng_.Next(), minInclusive, maxExclusive);
}

// Dividing by 2^32 keeps the result below 1, unlike Random::Value, which can return 1.
double RandomGenerator::NextDouble() { return static_cast<double>(rng_.Next()) / 4294967296.0; }

}  // namespace engine
