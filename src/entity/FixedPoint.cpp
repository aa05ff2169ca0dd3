/*
 * Converts between floats and raw fixed-point integers one component at a time. The vector and
 * quaternion forms all go through FromFloat_UNSAFE or AsFloat, so rounding and range behave alike
 * in each.
 */
#include "entity/FixedPoint.h"

#include "engine/core/Numeric.h"

namespace ZanGame {

std::int64_t FPExtension::FromFloat_UNSAFE(float v) {
    // The scaling itself loses nothing in double, so only the cast rounds: 0.1f becomes 6553.6 and
    // then 6553, and -0.1f becomes -6553.
    return engine::SaturatingCast<std::int64_t>(static_cast<double>(v) * 65536.0);
}

// The factor is a power of two, so the loss comes from the cast: raw 16777217 turns into 16777216
// and reads as 256.0.
float FPExtension::AsFloat(std::int64_t raw) { return static_cast<float>(raw) * INV_FP; }

engine::Vector2 FPExtension::AsVector2(std::int64_t x, std::int64_t y) { return engine::Vector2(AsFloat(x), AsFloat(y)); }

engine::Vector3 FPExtension::AsVector3(std::int64_t x, std::int64_t y, std::int64_t z) {
    return engine::Vector3(AsFloat(x), AsFloat(y), AsFloat(z));
}

engine::Quaternion FPExtension::AsQuaternion(std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w) {
    return engine::Quaternion(AsFloat(x), AsFloat(y), AsFloat(z), AsFloat(w));
}

FPVector2 FPExtension::ToFPVector(engine::Vector2 v) { return FPVector2(FromFloat_UNSAFE(v.x), FromFloat_UNSAFE(v.y)); }

FPVector3 FPExtension::ToFPVector(engine::Vector3 v) {
    return FPVector3(FromFloat_UNSAFE(v.x), FromFloat_UNSAFE(v.y), FromFloat_UNSAFE(v.z));
}

FPQuaternion FPExtension::ToFPQuaternion(engine::Quaternion q) {
    return FPQuaternion(FromFloat_UNSAFE(q.x), FromFloat_UNSAFE(q.y), FromFloat_UNSAFE(q.z), FromFloat_UNSAFE(q.w));
}

engine::Vector2 FPExtension::ToVector2(const FPVector2& v) { return AsVector2(v.x, v.y); }

engine::Vector3 FPExtension::ToVector3(const FPVector3& v) { return AsVector3(v.x, v.y, v.z); }

engine::Quaternion FPExtension::ToQuaternion(const FPQuaternion& q) { return AsQuaternion(q.x, q.y, q.z, q.w); }

}  // namespace ZanGame
