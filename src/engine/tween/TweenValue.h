#pragma once
// How a tween blends its start and end values. The fraction comes from an ease and
// may lie outside [0, 1] (back and elastic curves), so every blend is unclamped.
// Rotations take the shortest way round.
//
// A type becomes tweenable by specialising TweenValue with a static
// Lerp(start, end, fraction).

#include <concepts>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

template <class V>
struct TweenValue;

template <>
struct TweenValue<float> {
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
};

template <>
struct TweenValue<Vector2> {
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return Vector2::LerpUnclamped(a, b, t); }
};

template <>
struct TweenValue<Vector3> {
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }
};

template <>
struct TweenValue<Vector4> {
    static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return Vector4::LerpUnclamped(a, b, t); }
};

template <>
struct TweenValue<Color> {
    static Color Lerp(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }
};

template <>
struct TweenValue<Quaternion> {
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Quaternion::SlerpUnclamped(a, b, t); }
};

template <class V>
concept Tweenable = std::copyable<V> && requires(const V& a, float t) {
    { TweenValue<V>::Lerp(a, a, t) } -> std::convertible_to<V>;
};

}  // namespace engine
