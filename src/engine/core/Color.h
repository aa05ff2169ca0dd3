/*
 * Provides two colour value types, one for arithmetic and one for compact storage. Color maths
 * runs on all four channels without clamping, so values outside 0..1 survive until a conversion to
 * Color32 clamps and rounds them. Conversions between the two are explicit because going to bytes
 * loses precision. Interpolation, gamma conversion and rounding rely on the shared maths helpers.
 */
#pragma once
// RGBA colours: Color with float channels (nominally 0..1, not clamped) and
// Color32 with byte channels.
//
// == and != compare channels exactly.

#include <cstdint>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/core/Vector4.h"

namespace engine {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    // Alpha defaults to 1 here but to 0 in the default constructor: Color(0, 0, 0) is opaque
    // black, while Color() equals Clear().
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    // Not the pure {1, 1, 0}: as bytes this is 255, 235, 4.
    static constexpr Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color Cyan() { return {0, 1, 1, 1}; }
    static constexpr Color Magenta() { return {1, 0, 1, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color Grey() { return Gray(); }

    // Passes t on as given, alpha included; Lerp is the variant that limits it first.
    static Color LerpUnclamped(Color x, Color y, float t) {
        return {Mathf::LerpUnclamped(x.r, y.r, t), Mathf::LerpUnclamped(x.g, y.g, t),
                Mathf::LerpUnclamped(x.b, y.b, t), Mathf::LerpUnclamped(x.a, y.a, t)};
    }
    // t clamped to [0, 1].
    static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

    // sRGB -> linear for r, g, b (alpha unchanged).
    Color Linear() const {
        return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
    }
    // Linear -> sRGB for r, g, b (alpha unchanged).
    Color Gamma() const {
        return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
    }
    // Perceived brightness (Rec. 601 weights).
    float Grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    // Alpha is left out, so opaque black gives 0, not 1.
    float MaxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    // Index 0..3 = r, g, b, a; any other index is logged and reads/writes r.
    float& operator[](int i) {
        if (i == 1) return g;
        if (i == 2) return b;
        if (i == 3) return a;
        if (i != 0) detail::ReportBadIndex("Color", i);
        return r;
    }
    // Reuses the non-const overload to keep the index check in one place. The cast does not let
    // callers modify a const colour, since the channel is returned by value.
    float operator[](int i) const { return const_cast<Color&>(*this)[i]; }

    // "RGBA(r, g, b, a)" with three decimals.
    std::string ToString() const {
        return "RGBA(" + detail::FixedText(r, 3) + ", " + detail::FixedText(g, 3) + ", " + detail::FixedText(b, 3) +
               ", " + detail::FixedText(a, 3) + ")";
    }

    // Alpha is added like the other channels, so the sum of two opaque colours has alpha 2 until
    // something clamps it.
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Channel-wise product (tinting).
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha as well: opaque white times 0.5 is {0.5, 0.5, 0.5, 0.5}, not an opaque grey.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    Color& operator+=(Color o) { return *this = *this + o; }
    Color& operator-=(Color o) { return *this = *this - o; }
    Color& operator*=(Color o) { return *this = *this * o; }
    Color& operator*=(float s) { return *this = *this * s; }
    Color& operator/=(float s) { return *this = *this / s; }
    // A colour with a NaN channel is unequal even to itself.
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

constexpr Color operator*(float s, Color c) { return c * s; }

// Unlike Color, the channel constructor has no default alpha, so callers must state it; a
// default-constructed value is fully transparent black.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Each channel clamped to [0, 1], scaled to 255 and rounded (NaN -> 0).
    explicit Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    // Channels divided by 255.
    explicit operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    static Color32 Lerp(Color32 x, Color32 y, float t) {
        t = Mathf::Clamp01(t);
        auto ch = [t](std::uint8_t p, std::uint8_t q) {
            // The bytes are promoted to int before subtracting, so a falling channel works: 200 to
            // 100 at t = 0.5 gives 200 - 50 = 150. With t already clamped the result lies between
            // p and q and fits a byte.
            return static_cast<std::uint8_t>(SaturatingCast<int>(p + (q - p) * t));
        };
        return {ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b), ch(x.a, y.a)};
    }

    // "RGBA(r, g, b, a)" with byte values.
    std::string ToString() const {
        // std::to_string prints the promoted integer; appending the byte itself would insert a
        // character.
        return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
               std::to_string(a) + ")";
    }

    constexpr bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

private:
    // Clamping comes before scaling so that the result fits a byte: 0.2 gives 51, while 1.5
    // becomes 1 and gives 255.
    static std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(RoundTo<int>(Mathf::Clamp01(v) * 255.0f)); }
};

}  // namespace engine
