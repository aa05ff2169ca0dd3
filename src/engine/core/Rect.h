#pragma once
// An axis-aligned 2D rectangle given by its minimum corner (x, y) and its size.
// The width or height may be negative (the "maximum" edge then lies below the
// minimum); Contains and Overlaps can allow that.

#include <string>
#include <utility>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect Zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Position() const { return {x, y}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Min() const { return {XMin(), YMin()}; }
    constexpr Vector2 Max() const { return {XMax(), YMax()}; }
    constexpr Vector2 Center() const { return {x + width / 2.0f, y + height / 2.0f}; }

    // Moving an edge keeps the opposite edge in place.
    void SetXMin(float v) { width += x - v; x = v; }
    void SetYMin(float v) { height += y - v; y = v; }
    void SetXMax(float v) { width = v - x; }
    void SetYMax(float v) { height = v - y; }
    void SetMin(Vector2 v) { SetXMin(v.x); SetYMin(v.y); }
    void SetMax(Vector2 v) { SetXMax(v.x); SetYMax(v.y); }
    // Keeps the size.
    void SetCenter(Vector2 c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
    void SetPosition(Vector2 p) { x = p.x; y = p.y; }
    void SetSize(Vector2 s) { width = s.x; height = s.y; }

    // Min edges inclusive, max edges exclusive. With allowInverse a rectangle of
    // negative width or height is treated as its normalised equivalent.
    bool Contains(Vector2 point, bool allowInverse = false) const {
        float x0 = x, x1 = x + width, y0 = y, y1 = y + height;
        if (allowInverse) {
            if (x1 < x0) std::swap(x0, x1);
            if (y1 < y0) std::swap(y0, y1);
        }
        return point.x >= x0 && point.x < x1 && point.y >= y0 && point.y < y1;
    }
    // Uses point.x and point.y.
    bool Contains(Vector3 point, bool allowInverse = false) const {
        return Contains(Vector2{point.x, point.y}, allowInverse);
    }
    // True when the interiors intersect (touching edges do not overlap).
    bool Overlaps(const Rect& other, bool allowInverse = false) const {
        Rect a = *this, b = other;
        if (allowInverse) {
            a = a.Normalized();
            b = b.Normalized();
        }
        return b.XMax() > a.XMin() && b.XMin() < a.XMax() && b.YMax() > a.YMin() && b.YMin() < a.YMax();
    }
    // Same area with non-negative width and height.
    Rect Normalized() const {
        Rect r = *this;
        if (r.width < 0) { r.x += r.width; r.width = -r.width; }
        if (r.height < 0) { r.y += r.height; r.height = -r.height; }
        return r;
    }

    // "(x:.., y:.., width:.., height:..)" with two decimals.
    std::string ToString() const {
        return "(x:" + detail::FixedText(x, 2) + ", y:" + detail::FixedText(y, 2) + ", width:" +
               detail::FixedText(width, 2) + ", height:" + detail::FixedText(height, 2) + ")";
    }

    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

}  // namespace engine
