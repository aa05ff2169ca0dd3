#pragma once
// Fixed-point values for the script boundary: signed 64-bit raw values with 16 fraction
// bits (real value = raw / 65536). Simulation stays in floating point; these carry
// positions, rotations and scales to and from the scripts.
//
//     std::int64_t raw = FPExtension::FromFloat_UNSAFE(1.5f);     // 98304
//     float v = FPExtension::AsFloat(raw);                         // 1.5
//
// Float to raw widens to double, multiplies by 65536 and truncates toward zero; values
// beyond the int64 range saturate and NaN gives 0. Raw to float rounds the integer to the
// nearest float first, so raw values beyond 2^24 (real values beyond 256) lose low bits.

#include <cstdint>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace ZanGame {

struct FP {
    std::int64_t rawValue = 0;
};

struct FPVector2 {
    std::int64_t x = 0;
    std::int64_t y = 0;
    FPVector2() = default;
    FPVector2(std::int64_t x, std::int64_t y) : x(x), y(y) {}
    bool operator==(const FPVector2&) const = default;
};

struct FPVector3 {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;
    FPVector3() = default;
    FPVector3(std::int64_t x, std::int64_t y, std::int64_t z) : x(x), y(y), z(z) {}
    bool operator==(const FPVector3&) const = default;
};

struct FPQuaternion {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;
    std::int64_t w = 0;
    FPQuaternion() = default;
    FPQuaternion(std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w) : x(x), y(y), z(z), w(w) {}
    bool operator==(const FPQuaternion&) const = default;
};

// An axis-aligned area on the ground plane: centre and half sizes.
struct FPBounds2 {
    FPVector2 center;
    FPVector2 extends;
    FPBounds2() = default;
    FPBounds2(std::int64_t centerX, std::int64_t centerY, std::int64_t extendX, std::int64_t extendY)
        : center(centerX, centerY), extends(extendX, extendY) {}
    bool operator==(const FPBounds2&) const = default;
};

class FPExtension {
public:
    FPExtension() = delete;

    static constexpr float INV_FP = 1.0f / 65536.0f;

    static std::int64_t FromFloat_UNSAFE(float v);
    static float AsFloat(std::int64_t raw);
    static engine::Vector2 AsVector2(std::int64_t x, std::int64_t y);
    static engine::Vector3 AsVector3(std::int64_t x, std::int64_t y, std::int64_t z);
    // The four components as they are (callers normalise before use as a rotation).
    static engine::Quaternion AsQuaternion(std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w);

    static FPVector2 ToFPVector(engine::Vector2 v);
    static FPVector3 ToFPVector(engine::Vector3 v);
    static FPQuaternion ToFPQuaternion(engine::Quaternion q);
    static engine::Vector2 ToVector2(const FPVector2& v);
    static engine::Vector3 ToVector3(const FPVector3& v);
    static engine::Quaternion ToQuaternion(const FPQuaternion& q);
};

}  // namespace ZanGame
