/*
 * Holds the longer scalar routines, the damped springs for floats and Vector3, and the text output
 * of the vector types. The angle functions all reduce their input through DeltaAngle, then reuse
 * the plain linear versions, so their results may lie outside 0 to 360. PingPong builds on Repeat
 * in the same way. The ToString methods share detail::FixedText, and bad component indices are
 * reported through the log.
 */
#include "engine/core/Mathf.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

float Mathf::Min(std::initializer_list<float> values) {
    if (values.size() == 0) return 0.0f;
    // Seeding with the first element rather than 0 matters: Min of {3, 5} must be 3.
    float r = *values.begin();
    for (float v : values) r = Min(r, v);
    return r;
}

float Mathf::Max(std::initializer_list<float> values) {
    if (values.size() == 0) return 0.0f;
    float r = *values.begin();
    for (float v : values) r = Max(r, v);
    return r;
}

float Mathf::Repeat(float t, float length) {
    // fmod is exact; doing the wrap in double keeps small negative inputs from
    // rounding up to `length` itself.
    double r = std::fmod(static_cast<double>(t), static_cast<double>(length));
    // fmod keeps the sign of t, so Repeat(-1, 360) gets -1 here and becomes 359.
    if (r < 0.0) r += length;
    float f = static_cast<float>(r);
    // Narrowing can still round up: 359.999999999 becomes 360 as a float, which must wrap to 0.
    if (f >= length) f = 0.0f;
    return f + 0.0f;  // turns -0 into +0
}

float Mathf::PingPong(float t, float length) {
    float r = Repeat(t, length * 2.0f);
    // With length 3 and t 4, Repeat over 6 gives 4, and 3 - |4 - 3| is 2, on the way back down.
    return length - std::fabs(r - length);
}

float Mathf::DeltaAngle(float current, float target) {
    double r = std::fmod(static_cast<double>(target) - static_cast<double>(current), 360.0);
    // From 350 to 10 the remainder is -340, which becomes 20. From 10 to 350 it is 340, which the
    // next line turns into -20.
    if (r < 0.0) r += 360.0;
    if (r > 180.0) r -= 360.0;
    float f = static_cast<float>(r);
    // Rounding to float may land on -180, which lies outside (-180, 180].
    if (f <= -180.0f) f = 180.0f;
    return f + 0.0f;
}

float Mathf::LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Angles a full turn apart count as arrived, so 370 toward 10 returns 10 even when maxDelta is
    // negative.
    if (delta == 0.0f) return target;
    if (std::fabs(delta) <= maxDelta) return target;
    // Steps toward current + delta, not target, to go the short way: 350 toward 10 with maxDelta 5
    // aims at 370 and gives 355.
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Written as a negation so that NaN is caught as well as zero and negative steps.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Max(0.0001f, smoothTime);
    // Critically damped spring, integrated with a rational approximation of exp(-x).
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    // The clamp below replaces target, but the overshoot test needs the real one.
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Caps speed by shortening the distance the spring sees. With maxSpeed 10 and smoothTime 0.5
    // the limit is 5, so going from 0 to 100 uses a working target of 5.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        // Velocity is cleared with the snap, or the next call would carry on past the target.
        // Sitting still on the target also lands here.
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    // Unwraps target to within half a turn of current: from 350, a target of 10 becomes 370.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::GammaToLinearSpace(float value) {
    // The linear piece also takes zero and negative input, where pow of a negative base would give
    // NaN.
    if (value <= 0.04045f) return value / 12.92f;
    return static_cast<float>(std::pow((double(value) + 0.055) / 1.055, 2.4));
}

float Mathf::LinearToGammaSpace(float value) {
    if (value <= 0.0031308f) return value * 12.92f;
    return static_cast<float>(1.055 * std::pow(double(value), 1.0 / 2.4) - 0.055);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    Vector3 originalTarget = target;
    // Limits the length of the whole vector, not each component, so the direction of travel is
    // kept.
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    target = current - change;
    Vector3 temp = (currentVelocity + change * omega) * deltaTime;
    currentVelocity = (currentVelocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;
    // A positive dot product means output lies beyond the target along the direction of travel:
    // going from 0 to 10 on x, an output of 11 gives 10 * 1.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = Zero();
    }
    return output;
}

namespace detail {

std::string FixedText(float value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    // The largest float has 39 integer digits; with sign, point and nine decimals that is 50
    // characters, so to_chars always has room.
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminator, so the length comes from the returned pointer.
    std::string s(buf, r.ptr);
    // "-0.00" reads as zero; drop the sign.
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
    return s;
}

void ReportBadIndex(const char* type, int index) {
    Log::Error("{0} index {1} is out of range", type, index);
}

}  // namespace detail

std::string Vector2::ToString() const {
    return "(" + detail::FixedText(x, 2) + ", " + detail::FixedText(y, 2) + ")";
}

std::string Vector3::ToString() const {
    return "(" + detail::FixedText(x, 2) + ", " + detail::FixedText(y, 2) + ", " + detail::FixedText(z, 2) + ")";
}

std::string Vector4::ToString() const {
    return "(" + detail::FixedText(x, 2) + ", " + detail::FixedText(y, 2) + ", " + detail::FixedText(z, 2) +
           ", " + detail::FixedText(w, 2) + ")";
}

}  // namespace engine
